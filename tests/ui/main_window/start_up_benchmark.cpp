// What start-up does before the tray icon is asked for: the splash shown, the
// main window made with its controls at once or after the icon.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/splash_wnd.h"
#include "app/tollwick_app.h"
#include "platform/clock.h"
#include "store/config_store.h"
#include "support/fake_remote_access.h"
#include "support/qt_test_app.h"
#include "support/temp_dir.h"
#include "ui/main_window/tollwick_dlg.h"

namespace tollwick {
namespace {

// A started application over a store in memory and a scripted backend.
struct StartedApp {
    test::TempDir dir;
    CTollwickApp app;
    StartedApp() {
        test::QtTestApp();
        CTollwickApp::Environment environment;
        environment.lockPath = dir.file("lock");
        environment.store = ConfigStore::inMemory();
        environment.logPath = dir.file("Tollwick.log");
        environment.remoteAccess = std::make_unique<test::FakeRemoteAccess>();
        app.StartUp({QStringLiteral("tollwick"), QStringLiteral("/Embedding")},
                    std::move(environment));
        app.FinishStartUp();
    }
};

// The main window as start-up makes it before it asks for the tray icon:
// 0 with its controls (laid out in the dialog font), 1 with them left until it is shown.
void BM_MainWindowBeforeTheTrayIcon(benchmark::State& state) {
    StartedApp started;
    const auto controls =
        state.range(0) == 0 ? CTollwickDlg::Controls::Now : CTollwickDlg::Controls::WhenShown;
    for (auto _ : state) {
        CTollwickDlg window(started.app, nullptr, controls);
        benchmark::DoNotOptimize(&window);
    }
}
BENCHMARK(BM_MainWindowBeforeTheTrayIcon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The splash up to its first paint: shown at its picture's size.
void BM_ShowSplash(benchmark::State& state) {
    test::QtTestApp();
    for (auto _ : state) {
        CSplashWnd* splash = CSplashWnd::Create();
        if (!splash) state.SkipWithError("no splash");
        delete splash;
    }
}
BENCHMARK(BM_ShowSplash)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tollwick
