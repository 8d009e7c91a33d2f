#pragma once
// An application object started on temporary XDG folders, a scripted
// remote-access backend, a set clock and answered message boxes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "calllog/log_file.h"
#include "monitor/connection_monitor.h"
#include "platform/clock.h"
#include "store/config_store.h"
#include "support/fake_remote_access.h"
#include "support/modal_watchdog.h"
#include "support/qt_test_app.h"
#include "support/temp_dir.h"

namespace tollwick::test {

// Monday 14 December 2026, 10:00.
inline const DateTime kMondayMorning = DateTime::fromFields(2026, 12, 14, 10, 0, 0);

class AppFixture : public ::testing::Test {
protected:
    AppFixture()
        : config_("XDG_CONFIG_HOME", dir_.file("config").c_str()),
          data_("XDG_DATA_HOME", dir_.file("data").c_str()),
          runtime_("XDG_RUNTIME_DIR", dir_.path().c_str()), clock_(kMondayMorning),
          scopedClock_(clock_) {
        QtTestApp();
        watchdog_ = std::make_unique<ModalWatchdog>();
    }

    // Start-up with the user's default store and log under the temporary folders.
    // Started as the desktop starts it: a splash would take the first key a test sends.
    CTollwickApp::StartResult Start(QStringList arguments = {QStringLiteral("tollwick"),
                                                             QStringLiteral("/Embedding")}) {
        CTollwickApp::Environment environment;
        auto access = nextAccess_ ? std::move(nextAccess_) : std::make_unique<FakeRemoteAccess>();
        access_ = access.get();
        environment.remoteAccess = std::move(access);
        const auto result = app_->StartUp(arguments, std::move(environment));
        app_->FinishStartUp();
        return result;
    }

    std::string StorePath() const { return ConfigStore::defaultPath(); }
    std::string LogPath() const { return app_->GetLogPath(); }

    std::vector<CallRecord> LoggedCalls() const {
        std::vector<CallRecord> records;
        ReadCallLog(app_->GetLogPath(), records);
        return records;
    }

    // A connection dialled now: dialling at one poll, device connected at the next.
    void Dial(RemoteHandle handle, const std::string& entry) {
        access_->Add(handle, entry, remote_state::kConnectDevice);
        Poll();
        access_->SetState(handle, remote_state::kConnected);
        Poll();
    }
    void HangUp(RemoteHandle handle) {
        access_->Vanish(handle);
        Poll();
    }
    virtual void Poll() { app_->GetMonitor().Poll(); }

    // Runs events until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& condition, int ms = 2000) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    TempDir dir_;
    ScopedEnv config_;
    ScopedEnv data_;
    ScopedEnv runtime_;
    ManualClock clock_;
    ScopedClock scopedClock_;
    MessageBoxTestHook boxes_;
    std::unique_ptr<CTollwickApp> app_ = std::make_unique<CTollwickApp>();
    FakeRemoteAccess* access_ = nullptr;
    std::unique_ptr<ModalWatchdog> watchdog_;
    // The backend the next Start() takes (connections up before the start).
    std::unique_ptr<FakeRemoteAccess> nextAccess_;
};

} // namespace tollwick::test
