// One heartbeat of the main window in the tray, as Tollwick runs it: the
// simulator backend on a folder of its own, the store and log in temporary
// XDG folders. Argument: the calls up (0: idle, 8: eight registered calls
// on the default timetable).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/tollwick_app.h"
#include "model/call_types.h"
#include "platform/sim_remote_access.h"
#include "platform/sim_state.h"
#include "store/config_store.h"
#include "support/qt_test_app.h"
#include "support/temp_dir.h"
#include "ui/main_window/system_tray.h"
#include "ui/main_window/tollwick_dlg.h"

namespace tollwick {
namespace {

void BM_MainWindowHeartbeat(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    test::QtTestApp();
    test::TempDir dir;
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.file("config").c_str());
    test::ScopedEnv data("XDG_DATA_HOME", dir.file("data").c_str());
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
    const std::string simDir = dir.file("sim");
    std::filesystem::create_directory(simDir);
    CSystemTray::SetAvailabilityForTesting(1);
    {
        CTollwickApp app;
        CTollwickApp::Environment environment;
        environment.remoteAccess = std::make_unique<SimRemoteAccess>(simDir);
        app.StartUp({QStringLiteral("tollwick"), QStringLiteral("/Embedding")},
                    std::move(environment));
        app.FinishStartUp();
        for (int h = 1; h <= 8; ++h)
            SetPhoneEntryCallType(app.GetStore(), "Work" + std::to_string(h), "Local Call");
        CTollwickDlg window(app);
        app.SetMainWindow(&window);
        window.Initialise();
        window.HeartbeatTimer().stop();
        for (int h = 1; h <= calls; ++h) {
            sim::SimConnection c;
            c.handle = static_cast<RemoteHandle>(h);
            c.entryName = "Work" + std::to_string(h);
            c.dialledAtMs = sim::SimNowMs() - 60000;
            std::ofstream(simDir + "/" + sim::ConnectionFileName(c.handle))
                << sim::FormatSimConnection(c);
        }
        QCoreApplication::processEvents(); // the folder's change is told
        // Two ticks: the calls are found, then timed.
        window.OnTimerTick();
        window.OnTimerTick();
        for (auto _ : state) window.OnTimerTick();
        app.SetMainWindow(nullptr);
    }
    CSystemTray::SetAvailabilityForTesting(-1);
}
BENCHMARK(BM_MainWindowHeartbeat)->ArgName("calls")->Arg(0)->Arg(8);

} // namespace
} // namespace tollwick
