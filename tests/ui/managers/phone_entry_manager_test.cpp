// The Phone Entry Manager over a started application: registering the
// entries seen this run, changing and deleting registrations, the modes that
// follow the focus, and entries that appear while it is open.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>

#include "model/call_types.h"
#include "store/general_settings.h"
#include "support/ui_fixture.h"
#include "ui/managers/call_type_list.h"
#include "ui/managers/phone_entry_manager_dlg.h"
#include "ui/widgets/colour_button.h"

namespace tollwick {
namespace {

namespace names = entry_manager_controls;
using Mode = CPhoneEntryManagerDlg::Mode;

// Works the window that gives phone entries their call types, by clicking in its lists of
// unregistered entries, registered entries and call types. Focus in one of the two entry lists
// sets the mode, and a click in the call-type list then acts on the entry selected there: it
// registers a new one or changes a registered one. The tests bring up unregistered entries by
// dialling them through the fixture, and compare lists, store and message boxes after the clicks.
// SetShowMsg decides whether a change is confirmed first.
class PhoneEntryManagerTest : public test::UiFixture {
protected:
    std::unique_ptr<CPhoneEntryManagerDlg> Open() { return OpenDialog<CPhoneEntryManagerDlg>(); }
    static CCallTypeList& List(QWidget& dialog, const char* name) {
        return *Control<CCallTypeList>(dialog, name);
    }
    static std::vector<std::string> Listed(QWidget& dialog, const char* name) {
        return List(dialog, name).Model().Names();
    }
    // A click on a row, as the user makes it: the list takes the focus first.
    static void ClickRow(QWidget& dialog, const char* list, int row) {
        CCallTypeList& view = List(dialog, list);
        // The mode depends on the focus, so the focus change and its events are finished before
        // the click arrives.
        view.setFocus();
        QCoreApplication::processEvents();
        // visualRect gives viewport coordinates, which is why the click goes to the viewport and
        // not to the list itself.
        const QRect rect = view.visualRect(view.Model().index(row));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
        QCoreApplication::processEvents();
    }
    static int Row(QWidget& dialog, const char* list, const std::string& name) {
        // Gives -1 for a name that is not listed, so callers test for >= 0. Letter case is
        // ignored.
        return List(dialog, list).Model().FindExact(QString::fromStdString(name));
    }
    // Entries seen connecting while not registered.
    void Seen(std::initializer_list<const char*> entries) {
        // Raised before each use, so the first call is 101, clear of the handles such as 50 and 51
        // that a test dials itself.
        RemoteHandle handle = 100;
        for (const char* entry : entries) Dial(++handle, entry);
    }
};

TEST_F(PhoneEntryManagerTest, OpensOnTheUnregisteredEntriesWithTheCallTypesListed) {
    SetPhoneEntryCallType(Store(), "Work", "Local Call");
    const int slot = AddOtherCallType(Store(), "Mobile");
    // Stored by slot key, unlike the standard type above, which is stored by its name.
    SetPhoneEntryCallType(Store(), "Phone", OtherCallTypeKey(slot));
    Seen({"Zeta", "Alpha"});
    auto dialog = Open();
    // Stays attached to the end of the test, so later changes to the registered list's model are
    // checked as well.
    QAbstractItemModelTester tester(&List(*dialog, names::kRegistered).Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(dialog->windowTitle(), "Phone Entry Manager");
    // Zeta was dialled first, so this order shows that the list is sorted.
    EXPECT_EQ(Listed(*dialog, names::kUnregistered), (std::vector<std::string>{"Alpha", "Zeta"}));
    EXPECT_EQ(Listed(*dialog, names::kRegistered), (std::vector<std::string>{"Phone", "Work"}));
    EXPECT_EQ(Listed(*dialog, names::kCallTypes),
              (std::vector<std::string>{"(unassigned)", "National Call", "Local Call", "Low Call",
                                        "Free Call", "Mobile"}));
    EXPECT_EQ(dialog->CurrentMode(), Mode::Unregistered);
    EXPECT_EQ(List(*dialog, names::kUnregistered).SelectedName(), "Alpha");
    // Row 0 is "(unassigned)", the state of an entry that has no registration yet.
    EXPECT_EQ(List(*dialog, names::kCallTypes).SelectedRow(), 0);
    // Only one of the two entry lists has a selection at a time. Delete acts on registrations, so
    // it is off in this mode.
    EXPECT_EQ(List(*dialog, names::kRegistered).SelectedRow(), -1);
    EXPECT_FALSE(Control(*dialog, names::kDelete)->isEnabled());
    ExpectEveryControlNamed(*dialog);
    GrabPng(*dialog, "phone_entry_manager");

    // The Registered list takes the focus: its entry's call type is shown.
    ClickRow(*dialog, names::kRegistered, Row(*dialog, names::kRegistered, "Phone"));
    EXPECT_EQ(dialog->CurrentMode(), Mode::Registered);
    EXPECT_EQ(List(*dialog, names::kUnregistered).SelectedRow(), -1);
    // The stored slot key must be turned back into its name for the row to be found.
    EXPECT_EQ(List(*dialog, names::kCallTypes).SelectedName(), "Mobile");
    EXPECT_TRUE(Control(*dialog, names::kDelete)->isEnabled());
}

TEST_F(PhoneEntryManagerTest, ChoosingACallTypeRegistersWithAndWithoutConfirmation) {
    struct Case {
        const char* name;
        int showMsg;
        MessageAnswer answer;
        bool registered;
    };
    const Case cases[] = {
        {"no confirmation asked", 0, MessageAnswer::Yes, true},
        {"confirmed", 1, MessageAnswer::Yes, true},
        {"declined", 1, MessageAnswer::No, false},
    };
    RemoteHandle handle = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetShowMsg(c.showMsg);
        // The name uses the handle before it is raised: the first pass dials "Entry 10" as call
        // 11. A fresh entry for each case keeps earlier registrations out of the way.
        const std::string entry = std::string("Entry ") + std::to_string(handle);
        Dial(++handle, entry);
        // Drops the boxes of earlier passes, so that the count below belongs to this case alone.
        boxes_.ClearShown();
        PresetAnswers({c.answer});
        auto dialog = Open();
        ClickRow(*dialog, names::kUnregistered, Row(*dialog, names::kUnregistered, entry));
        ClickRow(*dialog, names::kCallTypes, 2); // Local Call
        EXPECT_EQ(Boxes().size(), c.showMsg ? 1u : 0u);
        if (c.showMsg) {
            EXPECT_EQ(Boxes()[0].caption, "Please confirm...");
            EXPECT_EQ(Boxes()[0].text,
                      QString::fromStdString("Confirm new phone entry details:\n\nPhone Entry:\t" +
                                             entry + "\nCall Type:\t\tLocal Call"));
        }
        // An empty call type means that the entry is not registered, which is what a declined box
        // must leave.
        EXPECT_EQ(GetPhoneEntryCallType(Store(), entry), c.registered ? "Local Call" : "");
        EXPECT_EQ(Row(*dialog, names::kRegistered, entry) >= 0, c.registered);
        EXPECT_EQ(Row(*dialog, names::kUnregistered, entry) >= 0, !c.registered);
        // The application's own set must agree with the list, or the entry would be wrong the next
        // time the window opens.
        EXPECT_EQ(app_->GetUnregisteredEntries().contains(entry), !c.registered);
        if (!c.registered) {
            // After a refusal the call-type list must not go on showing the type that was turned
            // down.
            EXPECT_EQ(List(*dialog, names::kCallTypes).SelectedRow(), 0);
        }
        // The mode stays: the new registration is selected, nothing else moves.
        EXPECT_EQ(dialog->CurrentMode(), Mode::Unregistered);
    }
}

TEST_F(PhoneEntryManagerTest, TheLastRegistrationClearsTheMessagesAndAnOtherTypeStoresItsSlotKey) {
    SetShowMsg(0);
    AddOtherCallType(Store(), "Mobile");
    AddOtherCallType(Store(), "Premium");
    // The third type gets slot 3, so the store should hold "Other Call 3" and not "Internet".
    const int slot = AddOtherCallType(Store(), "Internet");
    Seen({"Dialup"});
    // The message has to be showing first, or the "(NONE)" at the end would prove nothing.
    window_->ShowNewEntriesMessage();
    auto dialog = Open();
    // No entry is clicked first: Dialup is the only unregistered one and is selected on opening.
    ClickRow(*dialog, names::kCallTypes, Row(*dialog, names::kCallTypes, "Internet"));
    EXPECT_EQ(GetPhoneEntryCallType(Store(), "Dialup"), "Other Call 3");
    EXPECT_EQ(slot, 3);
    EXPECT_TRUE(Listed(*dialog, names::kUnregistered).empty());
    EXPECT_EQ(Text(MainWindow(), "messages"), "Messages:\n(NONE)");
}

TEST_F(PhoneEntryManagerTest, ARegisteredEntryChangesTypeButIsNeverUnassigned) {
    SetShowMsg(1);
    SetPhoneEntryCallType(Store(), "Work", "Local Call");
    auto dialog = Open();
    ClickRow(*dialog, names::kRegistered, 0);
    ASSERT_EQ(dialog->CurrentMode(), Mode::Registered);

    // "(unassigned)" jumps back; the type it has asks and writes nothing.
    ClickRow(*dialog, names::kCallTypes, 0);
    EXPECT_EQ(List(*dialog, names::kCallTypes).SelectedName(), "Local Call");
    // Row 2 is Local Call, the type that Work already has.
    ClickRow(*dialog, names::kCallTypes, 2);
    EXPECT_TRUE(Boxes().empty());

    // Declined: the selection goes back; confirmed: stored.
    PresetAnswers({MessageAnswer::No, MessageAnswer::Yes});
    // National Call in row 1 meets the No, and Free Call in row 4 then gets the Yes.
    ClickRow(*dialog, names::kCallTypes, 1);
    EXPECT_EQ(List(*dialog, names::kCallTypes).SelectedName(), "Local Call");
    EXPECT_EQ(GetPhoneEntryCallType(Store(), "Work"), "Local Call");
    ClickRow(*dialog, names::kCallTypes, 4);
    EXPECT_EQ(GetPhoneEntryCallType(Store(), "Work"), "Free Call");
    // Exactly two boxes in all, so the first two clicks stayed silent to the end.
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(PhoneEntryManagerTest, DeleteIsRefusedForAConnectedEntryAndMovesTheSelection) {
    SetShowMsg(0);
    for (const char* entry : {"A", "B", "C"}) SetPhoneEntryCallType(Store(), entry, "Low Call");
    FoundUp(7, "B");
    auto dialog = Open();
    // The rows are A, B and C in that order, so row 1 is the connected entry and row 2 the one
    // that may be deleted.
    ClickRow(*dialog, names::kRegistered, 1);
    EXPECT_FALSE(Control(*dialog, names::kDelete)->isEnabled()) << "B is connected";
    ClickRow(*dialog, names::kRegistered, 2);
    ASSERT_TRUE(Control(*dialog, names::kDelete)->isEnabled());
    Click(*dialog, names::kDelete);
    EXPECT_FALSE(IsPhoneEntryRegistered(Store(), "C"));
    // Deleting row 2 leaves nothing at that position, so the selection falls back to row 1.
    EXPECT_EQ(Listed(*dialog, names::kRegistered), (std::vector<std::string>{"A", "B"}));
    // The last was deleted: the new last (connected B) is selected and kept.
    EXPECT_EQ(List(*dialog, names::kRegistered).SelectedName(), "B");
    EXPECT_FALSE(Control(*dialog, names::kDelete)->isEnabled());
    EXPECT_TRUE(Listed(*dialog, names::kUnregistered).empty())
        << "a deleted entry is not unregistered";
}

TEST_F(PhoneEntryManagerTest, AnEntrySeenWhileOpenAppearsAtOnceWithoutADuplicate) {
    Seen({"Beta"});
    auto dialog = Open();
    // Alpha sorts before Beta and pushes it from row 0 to row 1, so the selection has to follow
    // the entry and not the row number.
    Dial(50, "Alpha");
    // Beta is listed already, so a second call from it under another handle must not add a row.
    Dial(51, "Beta");
    EXPECT_EQ(Listed(*dialog, names::kUnregistered), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(List(*dialog, names::kUnregistered).SelectedName(), "Beta") << "selection stays";
    dialog->close();
    // The test still owns the closed window, so closing alone must make the application forget it.
    // An entry seen after that has no window to go to.
    Dial(52, "Gamma");
    EXPECT_EQ(app_->GetPhoneEntryManager(), nullptr);
}

} // namespace
} // namespace tollwick
