#include "up_calls.h"

#include <memory>

#include "monitor/connection_monitor.h"
#include "platform/remote_access_factory.h"

namespace tollwick::cli {
namespace {

UpCallsSource& source() {
    static UpCallsSource s;
    return s;
}

} // namespace

// The connections the system's backend reports up, through the monitor: a
// call is timed from the moment this command first sees it.
UpCalls ReadUpCalls(const std::string&) {
    UpCalls result;
    std::unique_ptr<RemoteAccess> access = CreateRemoteAccessFromEnvironment();
    if (!access) return result;
    CConnectionMonitor monitor(access.get());
    monitor.SetTraceSink([](const char*) {});
    monitor.Poll();
    monitor.Poll();
    const int count = monitor.GetActiveCount();
    ActiveConnection* c = monitor.GetCurrentConnection();
    for (int i = 0; c && i < count; ++i, c = monitor.GetNextConnection())
        result.calls.push_back({c->entryName, c->phoneNumber, c->startTime, c->startInstant,
                                c->alreadyConnected != 0});
    return result;
}

void SetUpCallsSource(UpCallsSource s) { source() = std::move(s); }

const UpCallsSource& CurrentUpCallsSource() {
    static const UpCallsSource kDefault = ReadUpCalls;
    return source() ? source() : kDefault;
}

} // namespace tollwick::cli
