// The Phone Line Manager and the Undelete Phone Lines dialog over a started
// application: adding (with the restore question), deleting, renaming,
// setting the current line and undeleting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include "costing/rate_schedule.h"
#include "model/phone_lines.h"
#include "store/general_settings.h"
#include "store/store_operations.h"
#include "support/dark_palette.h"
#include "support/ui_fixture.h"
#include "ui/managers/call_type_list.h"
#include "ui/managers/input_dlg.h"
#include "ui/managers/phone_line_manager_dlg.h"

namespace tollwick {
namespace {

namespace names = line_manager_controls;

// Drives the manager dialog through its own controls and compares three views after a step: the
// names listed, the keys in the store and the buttons enabled. The list knows lines by name and
// the store knows them by slot number, so tests cross from one to the other. Prompts and message
// boxes are answered by the base fixture, which means an answer has to be set before the call that
// asks, and the boxes shown are read afterwards. The bill start day test at the end works with the
// same helpers.
class PhoneLineManagerTest : public test::UiFixture {
protected:
    std::unique_ptr<CPhoneLineManagerDlg> Open() { return OpenDialog<CPhoneLineManagerDlg>(); }
    static CCallTypeList& List(QWidget& dialog) {
        return *Control<CCallTypeList>(dialog, names::kList);
    }
    static std::vector<std::string> Listed(QWidget& dialog) { return List(dialog).Model().Names(); }
    // The answer goes in first, because OnAdd asks for the name while it runs.
    void Add(CPhoneLineManagerDlg& dialog, const QString& name) {
        AnswerPrompt(name);
        dialog.OnAdd();
    }
    // Finds the row in the model as it is now, so a row number must not be kept across an add or a
    // delete, which can move the rows.
    void Select(QWidget& dialog, const std::string& name) {
        List(dialog).SelectRow(List(dialog).Model().FindExact(QString::fromStdString(name)));
    }
    // Reads past the dialog, straight from the slot's own section. An empty string means that the
    // slot has no Status at all, which differs from "Deleted".
    std::string Status(int slot) { return Store().readString(PhoneLineKey(slot), "Status", ""); }
};

TEST_F(PhoneLineManagerTest, FirstStartListsTheOneLineWithItsButtons) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Phone Line Manager");
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"BT"}));
    EXPECT_EQ(List(*dialog).SelectedName(), "BT");
    // The current line: no Delete, no Set Current; nothing to undelete.
    EXPECT_FALSE(Enabled(*dialog, names::kDelete));
    EXPECT_FALSE(Enabled(*dialog, names::kSetCurrent));
    EXPECT_FALSE(Enabled(*dialog, names::kUndelete));
    EXPECT_TRUE(Enabled(*dialog, names::kAdd));
    EXPECT_TRUE(Enabled(*dialog, names::kRename));
    ExpectEveryControlNamed(*dialog);
    GrabPng(*dialog, "phone_line_manager");
}

TEST_F(PhoneLineManagerTest, AddRefusesAnyCaseOfAListedNameAndSetCurrentRebuildsTheTip) {
    // Done first because the tray's tooltip is checked further down.
    InitialiseMainWindow();
    auto dialog = Open();
    Add(*dialog, "Home");
    EXPECT_EQ(promptCaption_, "New Phone Line");
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"BT", "Home"}));
    EXPECT_EQ(List(*dialog).SelectedName(), "Home");
    // BT holds slot 1, so the first line added gets slot 2 and its section is PhoneLine2.
    EXPECT_EQ(GetPhoneLineName(Store(), 2), "Home");
    EXPECT_EQ(Status(2), "In Use");
    EXPECT_TRUE(Enabled(*dialog, names::kSetCurrent));

    // Names are compared without regard to case, so "bt" meets "BT". The message quotes the name
    // as typed, and the selection moves from Home to the line that already has the name.
    Add(*dialog, "bt");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Already Defined!");
    EXPECT_EQ(Boxes()[0].text, "Unable to add \"bt\" because \"bt\" is already defined!");
    EXPECT_EQ(List(*dialog).SelectedName(), "BT");

    Select(*dialog, "Home");
    // Home is now current, which turns its own Set Current off and frees BT to be deleted.
    Click(*dialog, names::kSetCurrent);
    EXPECT_EQ(GetCurrentPhoneLine(Store(), false), "PhoneLine2");
    EXPECT_EQ(window_->Tray().TooltipText(), "Tollwick (Home)");
    EXPECT_FALSE(Enabled(*dialog, names::kSetCurrent));

    // With a call up, no line may be deleted or made current.
    Select(*dialog, "BT");
    EXPECT_TRUE(Enabled(*dialog, names::kDelete));
    // BT could be deleted a moment ago, so the call alone accounts for both buttons going off. The
    // dialog is already open and is told to work its buttons out again.
    FoundUp(3, "Work");
    dialog->UpdateButtons();
    EXPECT_FALSE(Enabled(*dialog, names::kDelete));
    EXPECT_FALSE(Enabled(*dialog, names::kSetCurrent));
}

TEST_F(PhoneLineManagerTest, ADeletedLineAddedAgainIsRestoredOrStartsAfresh) {
    struct Case {
        const char* name;
        MessageAnswer answer;
        bool keepsSchedule;
    };
    for (const Case& c :
         {Case{"restored", MessageAnswer::Yes, true}, Case{"afresh", MessageAnswer::No, false}}) {
        SCOPED_TRACE(c.name);
        // With confirmations off, Delete asks nothing, so the only box counted below is the
        // restore question.
        SetShowMsg(0);
        auto dialog = Open();
        Add(*dialog, "Office");
        // Read while the new line is still selected. After the delete it is no longer listed, and
        // the slot is the only way to reach it.
        const int slot = List(*dialog).SelectedSlot();
        // The saved schedule serves as a marker: whether its section is still there at the end
        // tells a restored line from a fresh one.
        RateSchedule schedule;
        schedule.setRate(RateBand::Peak, 0.5f);
        schedule.SaveSchedule(Store(), PhoneLineKey(slot), "Local Call");
        Click(*dialog, names::kDelete);
        EXPECT_EQ(Status(slot), "Deleted");
        EXPECT_EQ(GetNumDeletedLines(Store()), 1);
        EXPECT_TRUE(Enabled(*dialog, names::kUndelete));

        boxes_.ClearShown();
        PresetAnswers({c.answer});
        // Capitals show that the match with a deleted line ignores case too. Whatever the answer,
        // the line returns in its old slot, under the spelling just typed, and the deleted count
        // drops from 1 to 0.
        Add(*dialog, "OFFICE");
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "Undelete previous version?");
        EXPECT_EQ(GetNumDeletedLines(Store()), 0);
        EXPECT_EQ(List(*dialog).SelectedSlot(), slot);
        EXPECT_EQ(GetPhoneLineName(Store(), slot), "OFFICE");
        EXPECT_EQ(Status(slot), "In Use");
        // The one check that depends on the answer: Yes keeps the schedule's section and No
        // removes it.
        EXPECT_EQ(Store().keyExists(AppFullPath(ScheduleSection(PhoneLineKey(slot), "Local Call"))),
                  c.keepsSchedule);

        // Cleared for the next case.
        Click(*dialog, names::kDelete);
        // Both passes share one store. A deleted Office left behind would make the first Add of
        // the next pass ask the restore question, and the count would not start from 0.
        DiscardDeletedLine(Store(), slot);
        Store().writeInt("", "NumDeletedLines", 0);
    }
}

TEST_F(PhoneLineManagerTest, RenameRefusesItsOwnNameAndADeletedLinesName) {
    InitialiseMainWindow();
    SetShowMsg(0);
    auto dialog = Open();
    // Leaves a deleted line named Old in the store, which the second rename below runs into.
    Add(*dialog, "Old");
    Click(*dialog, names::kDelete);
    Select(*dialog, "BT");

    // BT is selected, so this is its own name in another case, and that is refused as well.
    AnswerPrompt("bt");
    dialog->OnRename();
    // The prompt starts out with the line's present name.
    EXPECT_EQ(promptText_, "BT");
    AnswerPrompt("old");
    dialog->OnRename();
    // One box for each refusal, in the order of the two attempts. The stored name is still BT
    // after both.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "Unable to rename \"bt\" because \"bt\" is already defined!");
    EXPECT_EQ(Boxes()[1].text,
              "Unable to rename \"old\" because a deleted phone line with this name has been "
              "detected.");
    EXPECT_EQ(GetPhoneLineName(Store(), 1), "BT");

    AnswerPrompt("Zebra");
    dialog->OnRename();
    EXPECT_EQ(GetPhoneLineName(Store(), 1), "Zebra");
    EXPECT_EQ(List(*dialog).SelectedName(), "Zebra");
    // The renamed line is the current one, so the tooltip has to follow at once.
    EXPECT_EQ(window_->Tray().TooltipText(), "Tollwick (Zebra)");
}

TEST_F(PhoneLineManagerTest, DeletingTheLastItemSelectsTheNewLastOne) {
    // Confirmations are on here, so each Delete asks before it acts.
    SetShowMsg(1);
    auto dialog = Open();
    Add(*dialog, "Home");
    Add(*dialog, "Work");
    // The answers are used up in order: the first Delete gets No and leaves three lines, the
    // second gets Yes and leaves two. Work was added last and is still selected both times.
    PresetAnswers({MessageAnswer::No, MessageAnswer::Yes});
    Click(*dialog, names::kDelete);
    EXPECT_EQ(Listed(*dialog).size(), 3u) << "No keeps it";
    Click(*dialog, names::kDelete);
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"BT", "Home"}));
    EXPECT_EQ(List(*dialog).SelectedName(), "Home");
    EXPECT_EQ(Boxes()[0].text, "Are you sure?");
}

TEST_F(PhoneLineManagerTest, UndeleteRestoresTheSelectedLineAndCountsDown) {
    SetShowMsg(0);
    auto dialog = Open();
    for (const char* name : {"A", "B", "C"}) Add(*dialog, name);
    for (const char* name : {"A", "C"}) {
        Select(*dialog, name);
        Click(*dialog, names::kDelete);
    }
    // B is neither deleted nor restored, so it can show that the selection survives the undelete
    // dialog.
    Select(*dialog, "B");
    EXPECT_EQ(GetNumDeletedLines(Store()), 2);
    // OnUndelete does not return until its modal dialog closes, so the steps inside that dialog
    // are queued beforehand and run from its event loop.
    QTimer::singleShot(0, [&] {
        auto* undelete = qobject_cast<CUndeletePhoneLinesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(undelete, nullptr);
        EXPECT_EQ(undelete->windowTitle(), "Undelete Phone Lines");
        CCallTypeList& deleted = *Control<CCallTypeList>(*undelete, undelete_lines_controls::kList);
        EXPECT_EQ(deleted.Model().rowCount(), 2);
        EXPECT_EQ(deleted.SelectedName(), "A");
        GrabPng(*undelete, "undelete_phone_lines");
        Click(*undelete, undelete_lines_controls::kUndelete);
        // Restoring A takes it out of the deleted list and the selection passes to C, so a second
        // click needs no new choice.
        EXPECT_EQ(deleted.SelectedName(), "C");
        Click(*undelete, undelete_lines_controls::kUndelete);
        EXPECT_FALSE(Control(*undelete, undelete_lines_controls::kUndelete)->isEnabled());
        // Closes the modal dialog. Without this OnUndelete would keep waiting.
        Click(*undelete, undelete_lines_controls::kOk);
    });
    dialog->OnUndelete();
    // Restored lines return to their sorted places, with B ahead of BT.
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"A", "B", "BT", "C"}));
    EXPECT_EQ(List(*dialog).SelectedName(), "B");
    EXPECT_EQ(GetNumDeletedLines(Store()), 0);
    EXPECT_FALSE(Enabled(*dialog, names::kUndelete));
}

} // namespace
} // namespace tollwick

namespace tollwick {
namespace {

// Derived only to give the test a suite name of its own while keeping Open, Add and Select.
class BillStartDayTest : public PhoneLineManagerTest {};

// Each line keeps its own bill start day, written as soon as it is chosen.
TEST_F(BillStartDayTest, EachLineHasItsOwnDay) {
    auto dialog = Open();
    Add(*dialog, "Cable");
    auto* day = Control<QSpinBox>(*dialog, names::kBillDay);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->minimum(), 1);
    // Days up to 28 occur in every month, February included.
    EXPECT_EQ(day->maximum(), 28);
    Select(*dialog, "BT");
    EXPECT_EQ(day->value(), 1) << "the calendar month by default";
    // No button is pressed after this: the change itself writes the day to the section of the
    // selected line.
    day->setValue(15);
    EXPECT_EQ(Store().readInt("PhoneLine1", "BillStartDay", -1), 15);
    Select(*dialog, "Cable");
    EXPECT_EQ(day->value(), 1);
    // Selecting Cable moves the box from 15 back to 1, and that move must not be stored as if the
    // user had made it. The default of -1 tells a missing value from a stored one.
    EXPECT_EQ(Store().readInt("PhoneLine2", "BillStartDay", -1), -1) << "showing writes nothing";
    Select(*dialog, "BT");
    EXPECT_EQ(day->value(), 15);
    ExpectEveryControlNamed(*dialog);
    GrabPng(*dialog, "phone_line_manager_bill_day");
    dialog->setPalette(test::DarkPalette());
    GrabPng(*dialog, "phone_line_manager_bill_day_dark");
}

} // namespace
} // namespace tollwick
