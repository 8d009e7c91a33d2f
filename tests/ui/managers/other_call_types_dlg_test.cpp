// The Other Call Types dialog over a started application: adding, renaming
// and deleting other call types with the input prompt driven by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "store/general_settings.h"
#include "support/ui_fixture.h"
#include "ui/managers/call_type_list.h"
#include "ui/managers/input_dlg.h"
#include "ui/managers/other_call_types_dlg.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_units.h"

namespace tollwick {
namespace {

namespace names = other_types_controls;

// Works the dialog that adds, renames and deletes other call types, and compares its list with the
// store after the clicks. Each type lives in a numbered slot, and schedules and phone entries
// refer to it by the slot's key, not by its name. Add and Rename open a modal prompt inside the
// click, so its answer must be set with AnswerPrompt beforehand; answers to message boxes are set
// with PresetAnswers, and the boxes shown are read from Boxes. Where the test has to act while a
// modal window is open, a zero timer does it.
class OtherCallTypesDlgTest : public test::UiFixture {
protected:
    std::unique_ptr<COtherCallTypesDlg> Open() { return OpenDialog<COtherCallTypesDlg>(); }
    static CCallTypeList& List(QWidget& dialog) {
        return *Control<CCallTypeList>(dialog, names::kList);
    }
    static std::vector<std::string> Listed(QWidget& dialog) { return List(dialog).Model().Names(); }
    // Slots 1 to 3 named, through the store.
    void ThreeTypes() {
        for (const char* name : {"Mobile", "Premium", "Internet"}) AddOtherCallType(Store(), name);
    }
    // Reads the name from the store and not from the list, so a change that reached only the
    // screen is caught. Slot 3, for example, has the key "Other Call 3".
    std::string Slot(int slot) { return GetOtherCallTypeName(Store(), OtherCallTypeKey(slot)); }
};

TEST_F(OtherCallTypesDlgTest, ListsTheOtherTypesWithTheButtonsOfItsDesign) {
    ThreeTypes();
    auto dialog = Open();
    const DialogBaseUnits units = DialogBaseUnitsOf(dialog->font());
    EXPECT_EQ(dialog->windowTitle(), "Other Call Types");
    EXPECT_EQ(dialog->size(), DialogSizeToPixels(204, 173, units));
    EXPECT_EQ(List(*dialog).geometry(), DialogRectToPixels(7, 7, 120, 159, units));
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"Mobile", "Premium", "Internet"}));
    // Opening selects the first row. Delete and Rename need a selection, so this is also why they
    // are enabled in the loop below.
    EXPECT_EQ(List(*dialog).SelectedRow(), 0);

    struct Design {
        const char* name;
        const char* text;
        Rgb face, highlight, shadow, textColour;
    };
    const Rgb white{255, 255, 255};
    const Design designs[] = {
        {names::kOk, "OK", {204, 204, 204}, {51, 51, 51}, {51, 51, 51}, {0, 0, 0}},
        {names::kAdd, "Add", {255, 0, 0}, {0, 153, 153}, {51, 0, 0}, white},
        {names::kDelete, "Delete", {0, 153, 0}, {102, 51, 102}, {0, 51, 0}, white},
        {names::kRename, "Rename", {0, 0, 255}, {153, 153, 0}, {0, 0, 51}, white},
    };
    for (const Design& d : designs) {
        SCOPED_TRACE(d.name);
        auto* button = Control<CColourButton>(*dialog, d.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), d.text);
        EXPECT_EQ(button->shape(), CColourButton::EllipseArc);
        EXPECT_EQ(button->faceColour(), d.face);
        EXPECT_EQ(button->highlightStep(), d.highlight);
        EXPECT_EQ(button->shadowStep(), d.shadow);
        EXPECT_EQ(button->textColour(), d.textColour);
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_TRUE(Control<CColourButton>(*dialog, names::kOk)->isDefault());
    ExpectEveryControlNamed(*dialog);
    GrabPng(*dialog, "other_call_types_dialog");

    Click(*dialog, names::kOk);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The selection can still be asked for once the dialog has closed.
    EXPECT_EQ(dialog->LastSelection(), "Mobile");
}

TEST_F(OtherCallTypesDlgTest, AddReusesTheLowestFreeSlotInItsListPosition) {
    ThreeTypes();
    // Mobile keeps slot 1 and Internet slot 3, so row and slot numbers differ from here on.
    DeleteOtherCallType(Store(), 2);
    auto dialog = Open();
    ASSERT_EQ(Listed(*dialog), (std::vector<std::string>{"Mobile", "Internet"}));

    AnswerPrompt("Broadband");
    Click(*dialog, names::kAdd);
    EXPECT_EQ(promptCaption_, "New call type");
    EXPECT_EQ(promptText_, "");
    // Slot 2 is the lowest free one, so the new name lands between slots 1 and 3 and not at the
    // end of the list.
    EXPECT_EQ(Slot(2), "Broadband");
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"Mobile", "Broadband", "Internet"}));
    EXPECT_EQ(List(*dialog).SelectedName(), "Broadband");
    EXPECT_EQ(List(*dialog).SelectedSlot(), 2);

    AnswerPrompt("Local Call"); // a standard name does not count
    Click(*dialog, names::kAdd);
    // Slots 1 to 3 are now taken, so the next name opens slot 4. The clash check looks at the
    // listed types, and "Local Call" is not among them.
    EXPECT_EQ(Slot(4), "Local Call");
    EXPECT_EQ(GetNumOtherCallTypes(Store()), 4);
    EXPECT_EQ(Listed(*dialog).back(), "Local Call");

    AnswerPrompt("Anything", false);
    // The prompt is cancelled here, so its text must be dropped without a message.
    Click(*dialog, names::kAdd);
    EXPECT_EQ(GetNumOtherCallTypes(Store()), 4);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OtherCallTypesDlgTest, ANameAlreadyListedIsRefusedWhateverItsLetterCase) {
    ThreeTypes();
    auto dialog = Open();
    AnswerPrompt("INTERNET");
    Click(*dialog, names::kAdd);
    ASSERT_EQ(Boxes().size(), 1u);
    // Both quoted names are the text as typed, not the stored spelling "Internet".
    EXPECT_EQ(Boxes()[0].text,
              "Unable to add \"INTERNET\" because \"INTERNET\" is already defined!");
    EXPECT_EQ(Boxes()[0].caption, "Already Defined!");
    EXPECT_EQ(Boxes()[0].icon, MessageIcon::Warning);
    // The selection has moved from the first row to the type that already has the name.
    EXPECT_EQ(List(*dialog).SelectedName(), "Internet");
    EXPECT_EQ(GetNumOtherCallTypes(Store()), 3);
    EXPECT_EQ(Listed(*dialog).size(), 3u);
}

TEST_F(OtherCallTypesDlgTest, RenameReplacesInPlaceAndRefusesAChangeOfCaseOnly) {
    ThreeTypes();
    // The entry is registered under the key of slot 2, which lets the end of the test check that a
    // rename carries over to it.
    SetPhoneEntryCallType(Store(), "Work", OtherCallTypeKey(2));
    auto dialog = Open();
    List(*dialog).SelectRow(1);

    // The row being renamed takes part in the clash check itself, so "PREMIUM" is refused because
    // of "Premium".
    AnswerPrompt("PREMIUM");
    Click(*dialog, names::kRename);
    EXPECT_EQ(promptCaption_, "Rename call type");
    EXPECT_EQ(promptText_, "Premium");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "Unable to rename \"Premium\" because \"PREMIUM\" is already defined!");
    EXPECT_EQ(Boxes()[0].caption, "Already Defined!");
    EXPECT_EQ(Slot(2), "Premium");

    AnswerPrompt("Premium Rate");
    Click(*dialog, names::kRename);
    // The name changes within slot 2; no slot is freed or added.
    EXPECT_EQ(Slot(2), "Premium Rate");
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"Mobile", "Premium Rate", "Internet"}));
    EXPECT_EQ(List(*dialog).SelectedRow(), 1);
    // The registration is by slot: it follows the name.
    EXPECT_EQ(GetCallTypeDisplayName(Store(), GetPhoneEntryCallType(Store(), "Work")),
              "Premium Rate");
}

TEST_F(OtherCallTypesDlgTest, DeleteRemovesSchedulesOnEveryLineAndRegistrationsInAnyCase) {
    ThreeTypes();
    const std::string key = OtherCallTypeKey(1);
    // With three lines in the store, a delete that cleared only the first line's schedule would
    // fail below.
    Store().writeInt("", "NumPhoneLines", 3);
    for (const char* line : {"PhoneLine1", "PhoneLine2", "PhoneLine3"})
        Store().writeInt(ScheduleSection(line, key), "LimitType", kCostLimit);
    // Slot 3 gets a schedule here and an entry further down, as the control: neither may go when
    // slot 1 is deleted.
    Store().writeInt(ScheduleSection("PhoneLine1", OtherCallTypeKey(3)), "LimitType", kCostLimit);
    SetPhoneEntryCallType(Store(), "Work", key);
    // The key is written in capitals on purpose, since registrations must be matched to the slot
    // whatever their letter case.
    SetPhoneEntryCallType(Store(), "Cafe", "OTHER CALL 1");
    SetPhoneEntryCallType(Store(), "Home", OtherCallTypeKey(3));
    // Turns the confirmation on; without it no box would take the answers set below.
    SetShowMsg(1);
    auto dialog = Open();
    ASSERT_EQ(List(*dialog).SelectedName(), "Mobile");

    PresetAnswers({MessageAnswer::No, MessageAnswer::Yes});
    // The answers are used in order: this click gets No and the next one Yes.
    Click(*dialog, names::kDelete);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Are you sure?");
    EXPECT_EQ(Boxes()[0].caption, "Please confirm...");
    EXPECT_EQ(Boxes()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(Slot(1), "Mobile") << "No deletes nothing";

    Click(*dialog, names::kDelete);
    // The freed slot keeps its key and holds the marker "SpareSlot". The count stays 3 because it
    // covers slots and not names, so Internet keeps slot 3.
    EXPECT_EQ(Store().readString("", key, ""), "SpareSlot");
    EXPECT_EQ(GetNumOtherCallTypes(Store()), 3);
    // The -1 is the default passed to readInt, so reading it back means that the value is gone
    // from the store.
    for (const char* line : {"PhoneLine1", "PhoneLine2", "PhoneLine3"})
        EXPECT_EQ(Store().readInt(ScheduleSection(line, key), "LimitType", -1), -1) << line;
    EXPECT_EQ(Store().readInt(ScheduleSection("PhoneLine1", OtherCallTypeKey(3)), "LimitType", -1),
              kCostLimit);
    EXPECT_FALSE(IsPhoneEntryRegistered(Store(), "Work"));
    EXPECT_FALSE(IsPhoneEntryRegistered(Store(), "Cafe"));
    EXPECT_TRUE(IsPhoneEntryRegistered(Store(), "Home"));
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"Premium", "Internet"}));
    EXPECT_EQ(List(*dialog).SelectedRow(), 0) << "the one now at the same position";

    // Without confirmations, the last item: the one before it is selected.
    SetShowMsg(0);
    // The rows are now Premium and Internet, so row 1 is the last.
    List(*dialog).SelectRow(1);
    Click(*dialog, names::kDelete);
    // The two boxes are those of the first two clicks; this delete asked nothing.
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(List(*dialog).SelectedName(), "Premium");
    // Premium was the last type left. With no row to select, both buttons that act on a selection
    // must go off.
    Click(*dialog, names::kDelete);
    EXPECT_TRUE(Listed(*dialog).empty());
    EXPECT_FALSE(Enabled(*dialog, names::kDelete));
    EXPECT_FALSE(Enabled(*dialog, names::kRename));
}

TEST_F(OtherCallTypesDlgTest, DeleteIsDisabledWhileAnEntryOfTheTypeIsConnected) {
    ThreeTypes();
    SetPhoneEntryCallType(Store(), "Work", OtherCallTypeKey(2));
    Dial(1, "Work");
    auto dialog = Open();
    EXPECT_TRUE(Enabled(*dialog, names::kDelete)) << "Mobile has no connection";
    List(*dialog).SelectRow(1);
    EXPECT_FALSE(Enabled(*dialog, names::kDelete));
    // Renaming stays possible during a call because the entry refers to the slot and not to the
    // name.
    EXPECT_TRUE(Enabled(*dialog, names::kRename));
    HangUp(1);
    // Moving the selection away and back has the button's state worked out again after the
    // hang-up. The test does not claim that the hang-up alone enables it.
    List(*dialog).SelectRow(0);
    List(*dialog).SelectRow(1);
    EXPECT_TRUE(Enabled(*dialog, names::kDelete));
}

TEST_F(OtherCallTypesDlgTest, ACloseRequestClosesAnOpenPromptFirst) {
    ThreeTypes();
    auto dialog = Open();
    bool promptOpen = false, promptClosed = false;
    // The click on Add does not return while the prompt is open, so this timer fires inside the
    // prompt's own event loop.
    QTimer::singleShot(0, [&] {
        promptOpen = dialog->OpenPrompt() != nullptr;
        CInputDlg* prompt = dialog->OpenPrompt();
        dialog->reject(); // as the main window's end does
        // A missing prompt would pass this check as well, which is why promptOpen is recorded
        // separately.
        promptClosed = prompt == nullptr || !prompt->isVisible();
    });
    Click(*dialog, names::kAdd);
    EXPECT_TRUE(promptOpen);
    EXPECT_TRUE(promptClosed);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // The interrupted prompt must not leave a new type behind.
    EXPECT_EQ(GetNumOtherCallTypes(Store()), 3);
}

TEST_F(OtherCallTypesDlgTest, TheMainWindowsButtonRunsIt) {
    ThreeTypes();
    bool shown = false;
    // The click on the main window's button blocks until the dialog closes, so the checks and the
    // closing OK must run from a timer set beforehand.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<COtherCallTypesDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = window_->OpenDialog() == dialog && Listed(*dialog).size() == 3;
        Click(*dialog, names::kOk);
    });
    Click(Control(main_controls::kOtherCallTypes));
    EXPECT_TRUE(shown);
    // Once the dialog has ended, the main window must no longer point to it.
    EXPECT_EQ(window_->OpenDialog(), nullptr);
}

} // namespace
} // namespace tollwick
