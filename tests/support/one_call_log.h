#pragma once
// One call through a remote-access backend, from its first poll to its
// logged record, as Tollwick runs it: the monitor polled over a ManualClock,
// the finished call priced on a store in memory and appended to a fresh call
// log. The same call through any backend must give the same bytes.

#include <functional>
#include <string>

#include "calllog/archive_entry.h"
#include "monitor/connection_monitor.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "store/config_store.h"

namespace tollwick::test {

// The call's entry, registered as a local call, and its phonebook record.
inline constexpr const char* kOneCallEntry = "Dial \xC3\x89mile";
inline constexpr const char* kOneCallAreaCode = "01632";
inline constexpr const char* kOneCallNumber = "960123";
// Monday 07:50:20, up for 19:45 across the start of the peak rate at 08:00.
inline constexpr long long kOneCallSeconds = 1185;

struct CallSteps {
    std::function<void()> dial, connect, drop;
};

// The log's bytes; empty when the call was never logged.
inline std::string LogOneCall(RemoteAccess& access, const CallSteps& steps,
                              const std::string& logPath) {
    auto store = ConfigStore::inMemory();
    store->writeString("Phone Entries", kOneCallEntry, "Local Call");
    ManualClock clock{DateTime::fromFields(2026, 12, 14, 7, 50, 20)};
    ScopedClock scoped{clock};
    CConnectionMonitor monitor(&access);
    monitor.SetTraceSink([](const char*) {});
    monitor.SetDisconnectionCallback([&](ConnectionHandle handle) {
        FinishedCall call;
        monitor.CopyConnection(handle, call.connection);
        monitor.RemoveConnection(handle);
        StampFinishedCall(*store, call);
        WriteArchiveEntry(*store, logPath, call);
    });
    steps.dial();
    monitor.Poll();
    clock.advanceSeconds(5);
    steps.connect();
    monitor.Poll(); // timed from here
    clock.advanceSeconds(kOneCallSeconds);
    steps.drop();
    monitor.Poll();
    monitor.Poll();
    std::string bytes;
    ReadWholeFile(logPath, bytes);
    return bytes;
}

} // namespace tollwick::test
