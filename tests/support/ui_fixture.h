#pragma once
// A started application with its main window, for the tests of every window:
// temporary XDG folders, a set clock, the scripted remote-access double and
// answered message boxes, with helpers to dial, set limits, run heartbeats,
// find controls by object name, click, press keys and save pictures.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "costing/rate_schedule.h"
#include "model/phone_lines.h"
#include "monitor/connection_monitor.h"
#include "store/general_settings.h"
#include "support/app_fixture.h"
#include "support/widget_image.h"
#include "ui/main_window/system_tray.h"
#include "ui/main_window/tollwick_dlg.h"
#include "ui/managers/input_dlg.h"

// Readable failure output.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tollwick::test {

class UiFixture : public AppFixture {
protected:
    // Start-up and a main window that is not yet initialised: its heartbeat
    // timer does not run, the test calls Heartbeat() itself.
    void SetUp() override {
        CSystemTray::SetAvailabilityForTesting(1);
        ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
        app_->GetMonitor().SetTraceSink([](const char*) {});
        window_ = std::make_unique<CTollwickDlg>(*app_);
        app_->SetMainWindow(window_.get());
    }
    void TearDown() override {
        window_.reset();
        CSystemTray::SetAvailabilityForTesting(-1);
    }

    // The main window's initialisation (tray, timer, hidden in the tray);
    // boxes it showed are forgotten.
    void InitialiseMainWindow() {
        window_->Initialise();
        boxes_.ClearShown();
    }

    ConfigStore& Store() { return app_->GetStore(); }
    CConnectionMonitor& Monitor() { return app_->GetMonitor(); }
    CTollwickDlg& MainWindow() { return *window_; }

    // One tick of the main window: poll, price every call, refresh open
    // dialogs; then the boxes it asked for, which are shown once it returned.
    void Heartbeat() {
        window_->OnTimerTick();
        ShowLaterBoxes();
    }
    // A poll of the monitor alone, then the boxes it asked for.
    void Poll() override {
        app_->GetMonitor().Poll();
        ShowLaterBoxes();
    }
    static void ShowLaterBoxes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    // A connection already up when Tollwick started.
    void FoundUp(RemoteHandle handle, const std::string& entry) {
        access_->Add(handle, entry, remote_state::kConnected);
        Poll();
        Poll();
    }

    // A limit on the call type of the current phone line; countedBands are
    // the band bits whose cost counts.
    void SetLimit(const std::string& key, int limitType, int countedBands, float costLimit,
                  int hoursLimit) {
        RateSchedule schedule;
        const std::string line = GetCurrentPhoneLine(Store(), false);
        schedule.LoadSchedule(Store(), line, key);
        schedule.BuildBandGrid();
        schedule.setLimitType(limitType);
        schedule.setCostLimit(costLimit);
        schedule.setHoursLimit(hoursLimit);
        schedule.setCostRateLimitFlags(countedBands);
        schedule.SaveSchedule(Store(), line, key);
    }
    // The stored limit-period totals of the call type.
    void SetLimitTotals(const std::string& key, float cost, TimeSpan hours) {
        RateSchedule::WriteLimitTotals(Store(), GetCurrentPhoneLine(Store(), false), key, cost,
                                       hours);
    }

    // A dialog of ours over the application, shown without a modal loop.
    template <typename Dialog>
    std::unique_ptr<Dialog> OpenDialog() {
        auto dialog = std::make_unique<Dialog>(*app_);
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    // Controls by object name, in the main window or in another window.
    template <typename T = QWidget>
    static T* Control(const QWidget& window, const char* name) {
        return window.findChild<T*>(QString::fromUtf8(name));
    }
    template <typename T = QWidget>
    T* Control(const char* name) {
        return Control<T>(*window_, name);
    }
    static QString Text(const QWidget& window, const char* name) {
        auto* label = Control<QLabel>(window, name);
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
    static bool Enabled(const QWidget& window, const char* name) {
        auto* widget = Control(window, name);
        EXPECT_NE(widget, nullptr) << name;
        return widget && widget->isEnabled();
    }
    // Not hidden in its window (which itself may be hidden).
    static bool Shown(const QWidget& window, const char* name) {
        auto* widget = Control(window, name);
        EXPECT_NE(widget, nullptr) << name;
        return widget && !widget->isHidden();
    }
    static void Click(QWidget* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void Click(const QWidget& window, const char* name) { Click(Control(window, name)); }
    static void Key(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&widget, key, modifiers);
    }
    // Types the text into the window's focused control (the window itself if none).
    static void Type(QWidget& window, const QString& text) {
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        QTest::keyClicks(target, text);
    }

    // The next input prompt: its caption and starting text are noted in
    // promptCaption_ and promptText_, the answer typed over it, then OK (or
    // Cancel when ok is false).
    void AnswerPrompt(const QString& typed, bool ok = true) {
        QTimer::singleShot(0, [this, typed, ok] {
            auto* prompt = qobject_cast<CInputDlg*>(QApplication::activeModalWidget());
            if (!prompt) return;
            promptCaption_ = prompt->windowTitle();
            auto* answer = Control<QLineEdit>(*prompt, input_controls::kAnswer);
            promptText_ = answer->text();
            answer->clear();
            QTest::keyClicks(answer, typed);
            Click(*prompt, ok ? input_controls::kOk : input_controls::kCancel);
        });
    }
    // "ShowMsg": whether deletions and registrations are confirmed.
    void SetShowMsg(int on) {
        Store().writeInt(kSettingsSection, "ShowMsg", on);
        app_->LoadSettings();
    }

    // Message boxes: answers given in order, then the default answers.
    void PresetAnswers(std::vector<MessageAnswer> answers) {
        boxes_.PresetAnswers(std::move(answers));
    }
    const std::vector<MessageBoxRequest>& Boxes() const { return boxes_.Shown(); }
    std::vector<QString> Captions() const {
        std::vector<QString> captions;
        for (const MessageBoxRequest& box : boxes_.Shown()) captions.push_back(box.caption);
        return captions;
    }

    // The window's picture, also saved as build/review/NAME.png for review.
    static QImage GrabPng(QWidget& window, const QString& name) {
        EXPECT_FALSE(SaveForReview(window, name).isEmpty());
        return Grab(window);
    }

    // Every control of the window has an object name and an accessible name.
    static void ExpectEveryControlNamed(const QWidget& window) {
        for (const QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_FALSE(control->objectName().isEmpty()) << control->metaObject()->className();
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << control->objectName().toStdString();
        }
    }

    std::unique_ptr<CTollwickDlg> window_;
    QString promptCaption_, promptText_;
};

} // namespace tollwick::test
