// The heartbeat over the simulator backend as Tollwick runs it: the event
// loop tells the backend of a change in its folder, and the next tick sees it.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/tollwick_app.h"
#include "monitor/connection_monitor.h"
#include "platform/sim_remote_access.h"
#include "platform/sim_state.h"
#include "support/os_traits.h"
#include "support/qt_test_app.h"
#include "support/temp_dir.h"
#include "ui/main_window/system_tray.h"
#include "ui/main_window/tollwick_dlg.h"

namespace tollwick {
namespace {

// Drives the main window's heartbeat by hand against a backend that reads its calls from files in
// a folder. The fixture starts the application on that folder, builds the window and stops its
// timer, so that a tick comes from a test's own OnTimerTick. A test changes the folder, lets the
// notice of it arrive through BetweenTicks, then ticks and reads the monitor's active count. A new
// call is given two ticks before it must be counted, an ended or removed one a single tick.
class SimHeartbeatTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtTestApp();
        std::filesystem::create_directory(simDir_);
        CSystemTray::SetAvailabilityForTesting(1);
        CTollwickApp::Environment environment;
        environment.remoteAccess = std::make_unique<SimRemoteAccess>(simDir_);
        app_->StartUp({QStringLiteral("tollwick"), QStringLiteral("/Embedding")},
                      std::move(environment));
        app_->FinishStartUp();
        app_->GetMonitor().SetTraceSink([](const char*) {});
        window_ = std::make_unique<CTollwickDlg>(*app_);
        app_->SetMainWindow(window_.get());
        window_->Initialise();
        // BetweenTicks runs the event loop, where a live timer could slip in a tick of its own and
        // upset the counts.
        window_->HeartbeatTimer().stop();
    }
    void TearDown() override {
        // The window was built on a reference to the application, so it goes first, and the
        // application lets go of its pointer before that.
        app_->SetMainWindow(nullptr);
        window_.reset();
        app_.reset();
        CSystemTray::SetAvailabilityForTesting(-1);
    }

    void WriteCall(RemoteHandle handle, std::optional<int64_t> endedAtMs = {}) {
        sim::SimConnection c;
        c.handle = handle;
        c.entryName = "Work";
        c.dialledAtMs = sim::SimNowMs() - 60000;
        c.endedAtMs = endedAtMs;
        // The record is written under another name and then renamed, so a reader finds a whole
        // file or none. The unnamed stream closes at the end of its statement, before the rename.
        const std::string path = simDir_ + "/" + sim::ConnectionFileName(handle);
        std::ofstream(path + ".tmp") << sim::FormatSimConnection(c);
        std::filesystem::rename(path + ".tmp", path);
    }
    // What the event loop does between two ticks, once the change is made.
    static void BetweenTicks() {
        test::AwaitChangeNotices();
        QCoreApplication::processEvents();
    }
    int ActiveAfterTick() {
        window_->OnTimerTick();
        return app_->GetMonitor().GetActiveCount();
    }

    // Order matters here: the paths below come from dir_, and the environment must be set before
    // app_ is made.
    test::TempDir dir_;
    test::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.file("config").c_str()};
    test::ScopedEnv data_{"XDG_DATA_HOME", dir_.file("data").c_str()};
    test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path().c_str()};
    const std::string simDir_ = dir_.file("sim");
    std::unique_ptr<CTollwickApp> app_ = std::make_unique<CTollwickApp>();
    std::unique_ptr<CTollwickDlg> window_;
};

TEST_F(SimHeartbeatTest, EveryChangeInTheFolderIsSeenAtTheNextTick) {
    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(ActiveAfterTick(), 0);

    WriteCall(1);
    BetweenTicks();
    window_->OnTimerTick(); // found, already up
    EXPECT_EQ(app_->GetMonitor().GetTableSize(), 1u);
    EXPECT_EQ(ActiveAfterTick(), 1);

    WriteCall(2);
    BetweenTicks();
    window_->OnTimerTick();
    EXPECT_EQ(ActiveAfterTick(), 2);

    // The same handle gives the same file name, so this replaces the record of call 1 and leaves
    // call 2 as the one active.
    WriteCall(1, sim::SimNowMs()); // hung up: Disconnected
    BetweenTicks();
    EXPECT_EQ(ActiveAfterTick(), 1);

    std::filesystem::remove(simDir_ + "/" + sim::ConnectionFileName(2));
    BetweenTicks();
    EXPECT_EQ(ActiveAfterTick(), 0);
}

// The folder made afresh (tollwick-sim's reset) is watched again.
TEST_F(SimHeartbeatTest, AFolderMadeAfreshIsWatchedAgain) {
    TOLLWICK_SKIP_ON_WINDOWS("Wine keeps a removed folder until the watch's handle closes");
    EXPECT_EQ(ActiveAfterTick(), 0);
    std::filesystem::remove_all(simDir_);
    BetweenTicks();
    EXPECT_EQ(ActiveAfterTick(), 0);
    std::filesystem::create_directory(simDir_);
    WriteCall(3);
    BetweenTicks();
    window_->OnTimerTick();
    EXPECT_EQ(ActiveAfterTick(), 1);
    // A second call shows that the new watch goes on reporting after its first notice.
    WriteCall(4);
    BetweenTicks();
    window_->OnTimerTick();
    EXPECT_EQ(ActiveAfterTick(), 2);
}

} // namespace
} // namespace tollwick
