/*
 * Collects the connections now up and works out which call type's limit they reach first. Both
 * public functions walk the application's slots through one helper, so they agree on which
 * connections count. FirstLimitTip first gathers the limited call types, then projects each
 * against the same list of calls.
 */
#include "ui/main_window/running_calls.h"

#include <algorithm>

#include "app/tollwick_app.h"
#include "costing/limit_projection.h"
#include "monitor/connection_monitor.h"
#include "platform/clock.h"

namespace tollwick {

namespace {

// Calls visit(entry) for every active connection in the application's slots.
template <typename Visit>
void ForEachActiveConnection(CTollwickApp& app, Visit visit) {
    CConnectionMonitor& monitor = app.GetMonitor();
    for (std::size_t slot = 0; slot < app.GetSlotCount(); ++slot) {
        const ConnectionHandle handle = app.GetSlotHandle(slot);
        if (handle == 0) continue;
        // A handle can sit in a slot after its connection has ended or left the monitor, so both
        // cases are skipped.
        if (const ActiveConnection* entry = monitor.FindConnection(handle); entry && !entry->ended)
            visit(*entry);
    }
}

} // namespace

std::vector<RunningCall> RunningCallsOf(CTollwickApp& app) {
    std::vector<RunningCall> calls;
    ForEachActiveConnection(app, [&calls](const ActiveConnection& entry) {
        calls.push_back({entry.entryName, entry.startTime, entry.startInstant});
    });
    return calls;
}

std::string FirstLimitTip(CTollwickApp& app, ScheduleSource& schedules) {
    ConfigStore& store = app.GetStore();
    // Only a type with a limit can reach one.
    const std::string line = schedules.CurrentLine(store);
    std::vector<std::string> types;
    ForEachActiveConnection(app, [&](const ActiveConnection& entry) {
        // Each type is kept once, so two calls of the same type lead to one projection. Entries
        // without a call type are dropped before the schedule is looked up.
        std::string key = schedules.CallTypeOf(store, entry.entryName);
        if (!key.empty() && std::find(types.begin(), types.end(), key) == types.end() &&
            schedules.Get(store, line, key).HasLimit())
            types.push_back(std::move(key));
    });
    if (types.empty()) return {};
    const std::vector<RunningCall> calls = RunningCallsOf(app);
    // One moment serves all projections and the tip text, so their times can be compared.
    const Moment now = Clock::current().moment();
    std::optional<LimitProjection> first;
    for (const std::string& key : types) {
        const LimitProjection p = ProjectRunningCalls(store, key, calls, now, schedules);
        const bool reached = p.outcome == LimitProjection::Outcome::Reached ||
                             p.outcome == LimitProjection::Outcome::Passed;
        // The earliest time wins: with limits at 21:42 and 21:10, the tip is for 21:10. On a tie
        // the type found first stays.
        if (reached && (!first || p.when < first->when)) first = p;
    }
    return first ? ProjectionTipText(*first, now) : std::string();
}

} // namespace tollwick
