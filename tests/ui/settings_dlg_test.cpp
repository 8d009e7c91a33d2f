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

#include "app/app_fixture.h"
#include "app/message_box.h"
#include "app/qt_test_app.h"
#include "platform/atomic_file.h"
#include "store/config_store.h"
#include "store/general_settings.h"
#include "support/temp_dir.h"
#include "ui/colour_button.h"
#include "ui/dialog_units.h"
#include "ui/settings_dlg.h"
#include "ui/tollwick_dlg.h"
#include "ui/widget_image.h"

namespace tollwick {
namespace {

namespace names = settings_controls;
namespace texts = settings_texts;

// A store in memory that records the order of its writes.
class RecordingStore : public ConfigStore {
public:
    int32_t readInt(std::string_view s, std::string_view n, int32_t d) override {
        return inner_->readInt(s, n, d);
    }
    std::string readString(std::string_view s, std::string_view n, std::string_view d) override {
        return inner_->readString(s, n, d);
    }
    void writeInt(std::string_view s, std::string_view n, int32_t v) override {
        writes.push_back(std::string(n) + "=" + std::to_string(v));
        inner_->writeInt(s, n, v);
    }
    void writeString(std::string_view s, std::string_view n, std::string_view t) override {
        writes.push_back(std::string(n) + "=" + std::string(t));
        inner_->writeString(s, n, t);
    }
    void deleteValue(std::string_view s, std::string_view n) override { inner_->deleteValue(s, n); }
    std::vector<std::pair<std::string, std::string>> enumerateValues(std::string_view p) override {
        return inner_->enumerateValues(p);
    }
    std::vector<std::string> enumerateSubkeys(std::string_view p) override {
        return inner_->enumerateSubkeys(p);
    }
    void deleteValues(std::string_view p, const std::vector<std::string>& n) override {
        inner_->deleteValues(p, n);
    }
    bool keyExists(std::string_view p) override { return inner_->keyExists(p); }
    void deleteKeyTree(std::string_view p, std::string_view s) override {
        inner_->deleteKeyTree(p, s);
    }

    std::vector<std::string> writes;

private:
    std::unique_ptr<ConfigStore> inner_ = ConfigStore::inMemory();
};

class SettingsDlgTest : public ::testing::Test, public test::WithQtApp {
protected:
    std::unique_ptr<CSettingsDlg> Open() {
        auto dialog = std::make_unique<CSettingsDlg>(store_);
        dialog->SetAutostartTarget("/opt/tollwick dir/bin/tollwick", Entry());
        return dialog;
    }
    template <typename T>
    static T* Control(QWidget& dialog, const char* name) {
        return dialog.findChild<T*>(QString::fromUtf8(name));
    }
    static void Click(QWidget& dialog, const char* name) {
        QTest::mouseClick(Control<QAbstractButton>(dialog, name), Qt::LeftButton);
    }
    static void Type(QWidget& dialog, const QString& text) {
        Control<QLineEdit>(dialog, names::kMaxLog)->setText(text);
    }
    std::string Entry() const { return dir_.path() + "/autostart/Tollwick.desktop"; }
    bool EntryExists() const { return access(Entry().c_str(), F_OK) == 0; }

    test::TempDir dir_;
    RecordingStore store_;
    MessageBoxTestHook boxes_;
};

TEST_F(SettingsDlgTest, OpensWithTheStoredValuesAndTheDesignedControls) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Tollwick Settings");
    const DialogBaseUnits units = DialogBaseUnitsOf(dialog->font());
    EXPECT_EQ(dialog->size(), DialogSizeToPixels(223, 143, units));
    struct Box {
        const char* name;
        const char* text;
        QRect rect;
        bool checked;
    };
    for (const Box& b : {Box{names::kShowMsg, texts::kShowMsg, {21, 19, 109, 10}, false},
                         Box{names::kAutoRun, texts::kAutoRun, {21, 35, 184, 10}, false},
                         Box{names::kAutoPurge, texts::kAutoPurge, {21, 73, 99, 10}, true}}) {
        SCOPED_TRACE(b.name);
        auto* box = Control<QCheckBox>(*dialog, b.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), b.text);
        EXPECT_EQ(box->geometry(), DialogRectToPixels(b.rect, units));
        EXPECT_EQ(box->isChecked(), b.checked);
        EXPECT_FALSE(box->accessibleName().isEmpty());
    }
    EXPECT_EQ(Control<QLineEdit>(*dialog, names::kMaxLog)->text(), "500");
    for (const char* name : {names::kOk, names::kCancel}) {
        auto* button = Control<CColourButton>(*dialog, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->shape(), CColourButton::EllipseArc);
        EXPECT_EQ(button->faceColour(), (Rgb{204, 204, 204}));
    }
    EXPECT_TRUE(Control<CColourButton>(*dialog, names::kOk)->isDefault());
    test::SaveForReview(*dialog, QStringLiteral("settings"));
    EXPECT_TRUE(store_.writes.empty()) << "opening writes nothing";
}

TEST_F(SettingsDlgTest, AutoPurgeOffDisablesTheMaximum) {
    store_.writeInt(kSettingsSection, "AutoPurge", 0);
    auto dialog = Open();
    const char* maxLogControls[] = {names::kMaxLogLabel, names::kMaxLog, names::kSpinUp,
                                    names::kSpinDown};
    for (const char* name : maxLogControls)
        EXPECT_FALSE(Control<QWidget>(*dialog, name)->isEnabled()) << name;
    Click(*dialog, names::kAutoPurge);
    for (const char* name : maxLogControls)
        EXPECT_TRUE(Control<QWidget>(*dialog, name)->isEnabled()) << name;
    EXPECT_EQ(dialog->autoPurge(), 1);
}

TEST_F(SettingsDlgTest, TheMaximumIsAnIntegerFromTenToAThousand) {
    const QString notInteger = QString::fromUtf8(texts::kNotInteger);
    const QString range = QStringLiteral("Please enter an integer between 10 and 1000.");
    struct Case {
        QString typed;
        QString message; // empty: accepted
    };
    const Case cases[] = {
        {"", notInteger}, {"99999999999", notInteger},
        {"9", range},     {"0", range},
        {"1001", range},  {"10", ""},
        {"1000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        store_.writes.clear();
        boxes_.ClearShown();
        auto dialog = Open();
        dialog->show();
        Type(*dialog, c.typed);
        const QString& expected = c.message;
        const int value = c.typed.toInt();
        Click(*dialog, names::kOk);
        if (expected.isEmpty()) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_TRUE(boxes_.Shown().empty());
            EXPECT_EQ(store_.readInt(kSettingsSection, "MaxLog", 0), value);
        } else {
            ASSERT_EQ(boxes_.Shown().size(), 1u);
            EXPECT_EQ(boxes_.Shown()[0].text, expected);
            EXPECT_EQ(boxes_.Shown()[0].icon, MessageIcon::Warning);
            EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
            EXPECT_TRUE(store_.writes.empty()) << "nothing is written";
            EXPECT_EQ(dialog->focusWidget(), Control<QWidget>(*dialog, names::kMaxLog));
        }
    }
}

TEST_F(SettingsDlgTest, TheSpinRunsFromFiftyToAThousandAndWraps) {
    struct Case {
        QString start;
        const char* button;
        const char* after;
    };
    const Case cases[] = {
        {"1000", names::kSpinUp, "50"}, {"50", names::kSpinDown, "1000"},
        {"500", names::kSpinUp, "501"}, {"500", names::kSpinDown, "499"},
        {"10", names::kSpinUp, "501"}, // typed below the spin: it steps from where it stood
        {"", names::kSpinDown, "499"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.start + " " + c.button).toStdString());
        auto dialog = Open();
        Type(*dialog, c.start);
        Click(*dialog, c.button);
        EXPECT_EQ(Control<QLineEdit>(*dialog, names::kMaxLog)->text(), c.after);
    }
    // The arrow keys in the field step too.
    auto dialog = Open();
    dialog->show();
    QLineEdit* edit = Control<QLineEdit>(*dialog, names::kMaxLog);
    edit->setFocus();
    Type(*dialog, "1000");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "50");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "1000");
    // Digits only.
    QTest::keyClicks(edit, "x-");
    EXPECT_EQ(edit->text(), "1000");
}

TEST_F(SettingsDlgTest, OkWritesTheFourValuesInOrderAndLeavesTheEntryAloneUnclicked) {
    store_.writeInt(kSettingsSection, "AutoRun", 1);
    store_.writes.clear();
    auto dialog = Open();
    Click(*dialog, names::kOk);
    EXPECT_EQ(store_.writes,
              (std::vector<std::string>{"ShowMsg=0", "AutoPurge=1", "AutoRun=1", "MaxLog=500"}));
    EXPECT_FALSE(EntryExists()) << "an unclicked box touches no entry";
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(SettingsDlgTest, TickingCreatesTheEntryAndUntickingRemovesIt) {
    {
        auto dialog = Open();
        Click(*dialog, names::kAutoRun);
        Click(*dialog, names::kOk);
        ASSERT_TRUE(EntryExists());
        std::string text;
        ASSERT_TRUE(ReadWholeFile(Entry(), text));
        EXPECT_NE(text.find("Exec=\"/opt/tollwick dir/bin/tollwick\" /Embedding\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(store_.readInt(kSettingsSection, "AutoRun", 0), 1);
    }
    {
        auto dialog = Open();
        EXPECT_TRUE(Control<QCheckBox>(*dialog, names::kAutoRun)->isChecked());
        Click(*dialog, names::kAutoRun);
        Click(*dialog, names::kOk);
        EXPECT_FALSE(EntryExists());
        EXPECT_EQ(store_.readInt(kSettingsSection, "AutoRun", 1), 0);
    }
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(SettingsDlgTest, RemovingAMissingEntryIsTold) {
    auto dialog = Open();
    Click(*dialog, names::kAutoRun);
    Click(*dialog, names::kAutoRun);
    Click(*dialog, names::kOk);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text,
              "Cannot delete shortcut Tollwick.desktop from startup menu for application Tollwick");
    EXPECT_EQ(boxes_.Shown()[0].caption, "Tollwick");
    EXPECT_EQ(boxes_.Shown()[0].icon, MessageIcon::None);
    EXPECT_EQ(boxes_.Shown()[0].owner, dialog.get());
    EXPECT_EQ(store_.readInt(kSettingsSection, "AutoRun", 1), 0) << "stored all the same";
}

TEST_F(SettingsDlgTest, AFailedCreationIsTold) {
    // The autostart folder cannot be made: a file is in its place.
    ASSERT_TRUE(WriteFileAtomically(dir_.path() + "/autostart", "x"));
    auto dialog = Open();
    Click(*dialog, names::kAutoRun);
    Click(*dialog, names::kOk);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(boxes_.Shown()[0].text.startsWith(
        "Cannot create shortcut Tollwick.desktop in startup menu for application Tollwick:\n"))
        << boxes_.Shown()[0].text.toStdString();
    EXPECT_EQ(store_.readInt(kSettingsSection, "AutoRun", 0), 1);
}

TEST_F(SettingsDlgTest, CancelWritesNothingAfterAClick) {
    auto dialog = Open();
    Click(*dialog, names::kAutoRun);
    Click(*dialog, names::kShowMsg);
    Click(*dialog, names::kCancel);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(store_.writes.empty());
    EXPECT_FALSE(EntryExists());
}

class SettingsFromMainWindowTest : public test::AppFixture {};

TEST_F(SettingsFromMainWindowTest, OkMakesTheApplicationTakeTheNewSettings) {
    CSystemTray::SetAvailabilityForTesting(1);
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    {
        CTollwickDlg window(*app_);
        app_->SetMainWindow(&window);
        window.Initialise();
        window.OpenMainWindow();
        bool sawDialog = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            sawDialog = window.OpenDialog() == dialog;
            dialog->SetAutostartTarget("/usr/bin/tollwick", dir_.file("autostart/x.desktop"));
            dialog->findChild<QCheckBox*>(QString::fromUtf8(names::kShowMsg))->setChecked(true);
            dialog->findChild<QCheckBox*>(QString::fromUtf8(names::kAutoPurge))->setChecked(false);
            dialog->findChild<QLineEdit*>(QString::fromUtf8(names::kMaxLog))->setText("77");
            dialog->accept();
        });
        window.findChild<QPushButton*>(QString::fromUtf8(main_controls::kSettings))->click();
        EXPECT_TRUE(sawDialog);
        EXPECT_EQ(app_->Settings().showMsg, 1);
        EXPECT_EQ(app_->Settings().autoPurge, 0);
        EXPECT_EQ(app_->Settings().maxLog, 77);
        app_->SetMainWindow(nullptr);
    }
    CSystemTray::SetAvailabilityForTesting(-1);
}

} // namespace
} // namespace tollwick
