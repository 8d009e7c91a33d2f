// One heartbeat of the main window with eight active calls: poll, price each
// call from its start, limit totals and tests.

#include <benchmark/benchmark.h>

#include "app/qt_test_app.h"
#include "app/tollwick_app.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "monitor/connection_monitor.h"
#include "platform/clock.h"
#include "store/config_store.h"
#include "support/fake_remote_access.h"
#include "support/temp_dir.h"
#include "ui/system_tray.h"
#include "ui/tollwick_dlg.h"

namespace tollwick {
namespace {

// Times one OnTimerTick of the main window while eight calls are connected. The set-up starts an
// application on an in-memory store and a scripted backend, gives both call types a limit, and
// brings the calls up through the same tick that is measured later. The store and the backend are
// moved into the environment, so the references taken beforehand are the way to reach them
// afterwards.
void BM_HeartbeatWithEightCalls(benchmark::State& state) {
    test::QtTestApp();
    test::TempDir dir;
    ManualClock clock(DateTime::fromFields(2026, 12, 14, 9, 0, 0));
    ScopedClock scoped(clock);
    MessageBoxTestHook boxes;
    // Reports the tray as absent. The override outlives this function, so it is put back to -1 at
    // the end.
    CSystemTray::SetAvailabilityForTesting(0);

    auto store = ConfigStore::inMemory();
    ConfigStore& storeRef = *store;
    auto access = std::make_unique<test::FakeRemoteAccess>();
    test::FakeRemoteAccess& fake = *access;
    CTollwickApp::Environment environment;
    environment.lockPath = dir.file("Tollwick.lock");
    environment.logPath = dir.file("Tollwick.log");
    environment.store = std::move(store);
    environment.remoteAccess = std::move(access);
    CTollwickApp app;
    app.StartUp({QStringLiteral("tollwick")}, std::move(environment));
    app.GetMonitor().SetTraceSink([](const char*) {});

    // Half the calls under a cost limit, half under an hours limit, none exceeded.
    const char* types[] = {"Local Call", "National Call"};
    for (int i = 0; i < 2; ++i) {
        const std::string section = ScheduleSection("PhoneLine1", types[i]);
        storeRef.writeInt(section, "LimitType", i == 0 ? kCostLimit : kHoursLimit);
        storeRef.writeString(section, "CostLimit", "1000.000000");
        storeRef.writeInt(section, "HoursLimit", 1000);
        storeRef.writeInt(section, "CostRateLimitFlags", 15);
    }
    CTollwickDlg window(app);
    app.SetMainWindow(&window);
    window.SetTrayRetry(1000000, 1000000);
    window.Initialise();
    for (RemoteHandle h = 1; h <= 8; ++h) {
        const std::string entry = "Entry" + std::to_string(h);
        // h % 2 alternates the types: odd handles get "National Call" with the hours limit, even
        // ones "Local Call" with the cost limit, four of each.
        SetPhoneEntryCallType(storeRef, entry, types[h % 2]);
        fake.Add(h, entry, remote_state::kConnectDevice);
    }
    window.OnTimerTick();
    for (RemoteHandle h = 1; h <= 8; ++h) fake.SetState(h, remote_state::kConnected);
    window.OnTimerTick();
    // After SkipWithError the timed loop makes no pass, so a failed set-up yields an error and not
    // a misleading figure.
    if (app.GetMonitor().GetActiveCount() != 8) state.SkipWithError("calls did not start");

    for (auto _ : state) {
        // Without this step each tick would price the same duration again.
        clock.advanceSeconds(1);
        window.OnTimerTick();
    }
    // The window is destroyed before the application, being declared later, so the application's
    // pointer to it is cleared first.
    app.SetMainWindow(nullptr);
    CSystemTray::SetAvailabilityForTesting(-1);
}
BENCHMARK(BM_HeartbeatWithEightCalls)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tollwick
