// The Settings dialog: its controls, the maximum's validation and spin, the
// writing order, the autostart entry and the main window taking the settings.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/autostart.h"
#include "platform/paths.h"
#include "store/general_settings.h"
#include "support/dark_palette.h"
#include "support/ui_fixture.h"
#include "ui/settings/settings_dlg.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_units.h"

namespace tollwick {
namespace {

namespace names = settings_controls;
namespace texts = settings_texts;

// Opens the Settings dialog, works its controls and checks what reaches the store, the autostart
// entry and the running application. Values are read back in two ways: Stored() asks the store for
// one value, and StoredSettings() reads the store file's text to see which names are there and in
// what order. OK is the step that writes, so opening, cancelling or a refused maximum must leave
// everything as it was. A second fixture at the end covers the early warning's share in the same
// way.
class SettingsDlgTest : public test::UiFixture {
protected:
    std::unique_ptr<CSettingsDlg> Open() {
        auto dialog = std::make_unique<CSettingsDlg>(*app_, window_.get());
        // The folder name has a space in it on purpose, so that the entry's Exec line has to quote
        // the path.
        dialog->SetAutostartTarget("/opt/tollwick dir/bin/tollwick", Entry());
        return dialog;
    }
    // setText skips the filtering that typed keys go through, so tests can put in text a user
    // could not type or would be refused.
    static void Type(QWidget& dialog, const QString& text) {
        Control<QLineEdit>(dialog, names::kMaxLog)->setText(text);
    }
    // The value names of section "Settings" in the store file, in their order
    // there (the order they were first written).
    std::vector<std::string> StoredSettings() {
        std::string file;
        ReadWholeFile(StorePath(), file);
        // Hides the namespace alias of the same name for the rest of this method.
        std::vector<std::string> names;
        // Only the tail of the section's header is matched, whatever stands before it. If the
        // header is not found the list is empty, which tests read as nothing written.
        const auto at = file.find("\\Tollwick\\Settings]\n");
        if (at == std::string::npos) return names;
        // Here line is the index at which a line starts. Value lines begin with a quote, and the
        // first line that does not ends the section. For a line beginning "MaxLog" the closing
        // quote is 7 places on, so the length is 7 - 1 = 6.
        for (auto line = file.find('\n', at) + 1; line < file.size() && file[line] == '"';
             line = file.find('\n', line) + 1)
            names.push_back(file.substr(line + 1, file.find('"', line + 1) - line - 1));
        return names;
    }
    // Gives -1 for a missing value, because 0 is a proper setting.
    int Stored(const char* name) { return Store().readInt(kSettingsSection, name, -1); }
    std::string Entry() const { return AutostartEntryPath(); }
    bool EntryExists() const { return access(Entry().c_str(), F_OK) == 0; }
};

TEST_F(SettingsDlgTest, OpensWithTheStoredValuesAndTheDesignedControls) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Tollwick Settings");
    const DialogBaseUnits units = DialogBaseUnitsOf(dialog->font());
    EXPECT_EQ(dialog->size(), DialogSizeToPixels(223, 173, units));
    struct Box {
        const char* name;
        const char* text;
        QRect rect;
        bool checked;
    };
    // The store is empty here, so the ticks expected are the defaults: messages and autostart off,
    // purging on. Positions are in dialog units and are converted before they are compared.
    for (const Box& b :
         {Box{names::kShowMsg, "Show Confirmation Messages", {21, 19, 109, 10}, false},
          Box{names::kAutoRun,
              "Automatically run Tollwick at desktop login",
              {21, 35, 184, 10},
              false},
          Box{names::kAutoPurge, "Automatically purge log file", {21, 73, 99, 10}, true}}) {
        SCOPED_TRACE(b.name);
        auto* box = Control<QCheckBox>(*dialog, b.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), b.text);
        EXPECT_EQ(box->geometry(), DialogRectToPixels(b.rect, units));
        EXPECT_EQ(box->isChecked(), b.checked);
    }
    EXPECT_EQ(Control<QLineEdit>(*dialog, names::kMaxLog)->text(), "500");
    for (const char* name : {names::kOk, names::kCancel}) {
        auto* button = Control<CColourButton>(*dialog, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->shape(), CColourButton::EllipseArc);
        EXPECT_EQ(button->faceColour(), (Rgb{204, 204, 204}));
    }
    EXPECT_TRUE(Control<CColourButton>(*dialog, names::kOk)->isDefault());
    ExpectEveryControlNamed(*dialog);
    GrabPng(*dialog, QStringLiteral("settings"));
    EXPECT_TRUE(StoredSettings().empty()) << "opening writes nothing";
}

TEST_F(SettingsDlgTest, AutoPurgeOffDisablesTheMaximum) {
    // Written before Open, as the dialog takes its values from the store when it is made.
    Store().writeInt(kSettingsSection, "AutoPurge", 0);
    auto dialog = Open();
    const char* maxLogControls[] = {names::kMaxLogLabel, names::kMaxLog, names::kSpinUp,
                                    names::kSpinDown};
    for (const char* name : maxLogControls)
        EXPECT_FALSE(Control(*dialog, name)->isEnabled()) << name;
    // The label, the field and both spin buttons come back at the click, without waiting for OK.
    Click(*dialog, names::kAutoPurge);
    for (const char* name : maxLogControls)
        EXPECT_TRUE(Control(*dialog, name)->isEnabled()) << name;
    EXPECT_EQ(dialog->autoPurge(), 1);
}

TEST_F(SettingsDlgTest, TheMaximumIsAnIntegerFromTenToAThousand) {
    const QString notInteger = QStringLiteral("Please enter an integer.");
    const QString range = QStringLiteral("Please enter an integer between 10 and 1000.");
    struct Case {
        QString typed;
        QString message; // empty: accepted
    };
    // Two refusals are told apart. 99999999999 is too big for a 32-bit int, whose top is
    // 2147483647, so it counts as no integer, while 1001 is an integer out of range. Both ends, 10
    // and 1000, are accepted.
    const Case cases[] = {
        {"", notInteger}, {"99999999999", notInteger},
        {"9", range},     {"0", range},
        {"1001", range},  {"10", ""},
        {"1000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        boxes_.ClearShown();
        // Removes what an accepted case stored, so that -1 after a refusal really means that OK
        // wrote nothing.
        Store().deleteValue(kSettingsSection, "MaxLog");
        auto dialog = Open();
        // Shown because the checks on staying open and on the focus need a visible window.
        dialog->show();
        Type(*dialog, c.typed);
        Click(*dialog, names::kOk);
        if (c.message.isEmpty()) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(Stored("MaxLog"), c.typed.toInt());
        } else {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].text, c.message);
            EXPECT_EQ(Boxes()[0].icon, MessageIcon::Warning);
            EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
            EXPECT_EQ(Stored("MaxLog"), -1) << "nothing is written";
            // The focus goes back to the field, ready for another try.
            EXPECT_EQ(dialog->focusWidget(), Control(*dialog, names::kMaxLog));
        }
    }
}

TEST_F(SettingsDlgTest, TheSpinRunsFromFiftyToAThousandAndWraps) {
    struct Case {
        QString start;
        const char* button;
        const char* after;
    };
    // Nothing is stored, so the spin stands at 500 when the dialog opens. Text within 50 to 1000
    // becomes its new position: 1000 and up wraps to 50. Other text is ignored: with 10 typed, up
    // goes from 500 to 501, not to 11.
    const Case cases[] = {
        {"1000", names::kSpinUp, "50"},
        {"50", names::kSpinDown, "1000"},
        {"500", names::kSpinUp, "501"},
        {"500", names::kSpinDown, "499"},
        // Typed outside the spin's range (10 is a valid maximum): it steps from where it stood.
        {"10", names::kSpinUp, "501"},
        {"49", names::kSpinDown, "499"},
        {"1001", names::kSpinUp, "501"},
        {"", names::kSpinDown, "499"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.start + " " + c.button).toStdString());
        // A new dialog for each case puts the spin back at 500, which the out-of-range cases rely
        // on.
        auto dialog = Open();
        Type(*dialog, c.start);
        Click(*dialog, c.button);
        EXPECT_EQ(Control<QLineEdit>(*dialog, names::kMaxLog)->text(), c.after);
    }
    // The arrow keys in the field step too; only digits can be typed.
    auto dialog = Open();
    dialog->show();
    auto* edit = Control<QLineEdit>(*dialog, names::kMaxLog);
    edit->setFocus();
    Type(*dialog, "1000");
    Key(*edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "50");
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "1000");
    // Sent as key presses, unlike the setText in Type, so the field's own filter gets to drop
    // them.
    QTest::keyClicks(edit, "x-");
    EXPECT_EQ(edit->text(), "1000");
}

TEST_F(SettingsDlgTest, OkWritesTheFourValuesInOrder) {
    auto dialog = Open();
    Click(*dialog, names::kOk);
    // The file keeps the order of first writing, so this pins the order in which OK writes. All
    // four are written though none was changed. The warning's share is not among them, since it is
    // off and was never stored.
    EXPECT_EQ(StoredSettings(),
              (std::vector<std::string>{"ShowMsg", "AutoPurge", "AutoRun", "MaxLog"}));
    EXPECT_EQ(Stored("ShowMsg"), 0);
    EXPECT_EQ(Stored("AutoPurge"), 1);
    EXPECT_EQ(Stored("AutoRun"), 0);
    EXPECT_EQ(Stored("MaxLog"), 500);
}

TEST_F(SettingsDlgTest, AnUnclickedBoxLeavesTheEntryAlone) {
    // The setting says on while no entry exists. OK must not make up the difference, because the
    // entry is touched only when the box has been clicked.
    Store().writeInt(kSettingsSection, "AutoRun", 1);
    auto dialog = Open();
    Click(*dialog, names::kOk);
    EXPECT_EQ(Stored("AutoRun"), 1);
    EXPECT_FALSE(EntryExists());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SettingsDlgTest, TickingCreatesTheEntryAndUntickingRemovesIt) {
    {
        auto dialog = Open();
        Click(*dialog, names::kAutoRun);
        Click(*dialog, names::kOk);
        ASSERT_TRUE(EntryExists());
        std::string text;
        ASSERT_TRUE(ReadWholeFile(Entry(), text));
        // The path is quoted because of its space, and /Embedding stands outside the quotes as an
        // argument. It is one of the flags that start the application without a splash.
        EXPECT_NE(text.find("Exec=\"/opt/tollwick dir/bin/tollwick\" /Embedding\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(Stored("AutoRun"), 1);
    }
    {
        // A second dialog starts from the stored values, so its tick shows that the first one's
        // choice was saved.
        auto dialog = Open();
        EXPECT_TRUE(Control<QCheckBox>(*dialog, names::kAutoRun)->isChecked());
        Click(*dialog, names::kAutoRun);
        Click(*dialog, names::kOk);
        EXPECT_FALSE(EntryExists());
        EXPECT_EQ(Stored("AutoRun"), 0);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SettingsDlgTest, RemovingAMissingEntryIsTold) {
    auto dialog = Open();
    Click(*dialog, names::kAutoRun);
    // The second click leaves the box unticked, as it began, but it has still been clicked. OK
    // therefore tries to remove an entry that was never there and reports it.
    Click(*dialog, names::kAutoRun);
    Click(*dialog, names::kOk);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "Cannot delete shortcut Tollwick.desktop from startup menu for application Tollwick");
    EXPECT_EQ(Boxes()[0].caption, "Tollwick");
    EXPECT_EQ(Boxes()[0].icon, MessageIcon::None);
    // The box belongs to the dialog, which has to be alive still when the removal is tried.
    EXPECT_EQ(Boxes()[0].owner, dialog.get());
    EXPECT_EQ(Stored("AutoRun"), 0) << "stored all the same";
}

TEST_F(SettingsDlgTest, AFailedCreationIsTold) {
    // The autostart folder cannot be made: a file is in its place.
    ASSERT_TRUE(EnsureDirectory(ConfigHome()));
    ASSERT_TRUE(WriteFileAtomically(AutostartDir(), "x"));
    auto dialog = Open();
    Click(*dialog, names::kAutoRun);
    Click(*dialog, names::kOk);
    ASSERT_EQ(Boxes().size(), 1u);
    // Only the beginning is compared. What follows the colon is left open, as its wording may
    // differ between systems.
    EXPECT_TRUE(Boxes()[0].text.startsWith(
        "Cannot create shortcut Tollwick.desktop in startup menu for application Tollwick:\n"))
        << Boxes()[0].text.toStdString();
    // The setting is stored as chosen even though the entry could not be made.
    EXPECT_EQ(Stored("AutoRun"), 1);
}

TEST_F(SettingsDlgTest, CancelWritesNothingAfterAClick) {
    auto dialog = Open();
    // Both clicks stay inside the dialog until OK, so Cancel has nothing to undo in the store or
    // on disk.
    Click(*dialog, names::kAutoRun);
    Click(*dialog, names::kShowMsg);
    Click(*dialog, names::kCancel);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(StoredSettings().empty());
    EXPECT_FALSE(EntryExists());
}

TEST_F(SettingsDlgTest, OkMakesTheApplicationTakeTheNewSettings) {
    InitialiseMainWindow();
    MainWindow().OpenMainWindow();
    bool sawDialog = false;
    // The click on Settings below runs a modal dialog and returns only when it closes, so the
    // steps are queued first and run from inside it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stays false if the queued steps never met the dialog, and also if the main window does
        // not report this same dialog as its open one.
        sawDialog = MainWindow().OpenDialog() == dialog;
        Control<QCheckBox>(*dialog, names::kShowMsg)->setChecked(true);
        Control<QCheckBox>(*dialog, names::kAutoPurge)->setChecked(false);
        // 77 lies within the accepted 10 to 1000. It is kept even though purging has just been
        // turned off.
        Control<QLineEdit>(*dialog, names::kMaxLog)->setText("77");
        dialog->accept();
    });
    Click(MainWindow(), main_controls::kSettings);
    EXPECT_TRUE(sawDialog);
    // Read from the application, not from the store, which shows that the running program took the
    // new values without a restart.
    EXPECT_EQ(app_->Settings().showMsg, 1);
    EXPECT_EQ(app_->Settings().autoPurge, 0);
    EXPECT_EQ(app_->Settings().maxLog, 77);
}

} // namespace
} // namespace tollwick

namespace tollwick {
namespace {

namespace warn_names = settings_controls;

// Needs no helpers of its own, as each case builds its dialog directly.
class WarnSettingTest : public test::UiFixture {};

// The early warning's share: off by default, 50-99 when on, off stored as 0
// only once a share had been stored; a stored share out of range reads as off.
TEST_F(WarnSettingTest, OffByDefaultAndAShareFromFiftyToNinetyNine) {
    // In the last column -2 means that the value stays as it was. A stored 120 shows as off, and
    // OK leaves 120 in place. A stored 90 shows as on and is still 90 after OK.
    const struct {
        int stored; // -1: none
        bool turnOn;
        QString typed;
        bool accepted;
        int afterwards; // -1: no value
    } cases[] = {
        {-1, false, "", true, -1},  {-1, true, "85", true, 85},  {-1, true, "50", true, 50},
        {-1, true, "99", true, 99}, {-1, true, "49", false, -1}, {-1, true, "100", false, -1},
        {-1, true, "x", false, -1}, {90, false, "", true, 90},   {120, false, "", true, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " stored " + std::to_string(c.stored));
        boxes_.ClearShown();
        // The cases share one store, so the share left by the case before is removed first. A
        // stored value of -1 then writes nothing.
        Store().deleteValue(kSettingsSection, "WarnPercent");
        if (c.stored >= 0) Store().writeInt(kSettingsSection, "WarnPercent", c.stored);
        // No autostart target is set, because no case here clicks that box.
        CSettingsDlg dialog(*app_, window_.get());
        dialog.show();
        auto* box = Control<QCheckBox>(dialog, warn_names::kWarnBox);
        auto* edit = Control<QLineEdit>(dialog, warn_names::kWarnPercent);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(edit, nullptr);
        // 90 is the only share in the table that is stored and in range, so comparing with it
        // stands for being on.
        EXPECT_EQ(box->isChecked(), c.stored == 90);
        EXPECT_EQ(edit->isEnabled(), c.stored == 90);
        if (c.turnOn) {
            Click(dialog, warn_names::kWarnBox);
            EXPECT_TRUE(edit->isEnabled());
            // Turning the warning on fills in 80 when no share is stored, and the case's own text
            // then replaces it.
            EXPECT_EQ(edit->text(), "80") << "the share offered";
            edit->setText(c.typed);
        }
        // One accepted case is enough for the dark picture, taken before OK closes the dialog.
        if (c.turnOn && c.accepted && c.typed == "85") {
            dialog.setPalette(test::DarkPalette());
            GrabPng(dialog, QStringLiteral("settings-warn-dark"));
        }
        Click(dialog, warn_names::kOk);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        // A refusal shows exactly one box and leaves the store without a share. An accepted case
        // shows none.
        EXPECT_EQ(Boxes().size(), c.accepted ? 0u : 1u);
        const int stored = Store().readInt(kSettingsSection, "WarnPercent", -1);
        if (c.afterwards == -2)
            EXPECT_EQ(stored, 120) << "a value this copy cannot read is kept";
        else
            EXPECT_EQ(stored, c.afterwards);
    }
}

} // namespace
} // namespace tollwick
