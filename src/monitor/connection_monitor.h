#pragma once
// The one object that knows which dial-up connections exist. Its owner calls
// Poll once a second; the monitor tracks each connection from pending (seen,
// still dialling) to active (device connected, being timed) to finished, and
// reports each active connection once as new and once as ended.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monitor/active_connection.h"
#include "platform/remote_access.h"

namespace tollwick {

// A call an earlier run kept on disk whose connection was still up at start:
// when the monitor sees that connection become active it takes this start.
struct KeptStart {
    std::string identity; // the backend's; empty: matched by entry name
    std::string entryName;
    DateTime startTime;
    Instant startInstant;
};

class CConnectionMonitor {
public:
    using Callback = std::function<void(ConnectionHandle)>;
    using TraceSink = std::function<void(const char*)>;

    static constexpr uint16_t kNoCurrent = 0xFFFF;
    // Longest total wait, within one poll, for a dropped connection's handle
    // to be released before its end is reported anyway.
    static constexpr std::chrono::milliseconds kDefaultReleaseWait{250};

    // The backend is not owned; without one Poll does nothing.
    explicit CConnectionMonitor(RemoteAccess* access = nullptr);
    CConnectionMonitor(const CConnectionMonitor&) = delete;
    CConnectionMonitor& operator=(const CConnectionMonitor&) = delete;

    void SetRemoteAccess(RemoteAccess* access) { access_ = access; }
    void SetNewConnectionCallback(Callback callback) { onNew_ = std::move(callback); }
    void SetDisconnectionCallback(Callback callback) { onDisconnection_ = std::move(callback); }
    // Trace lines ("New Connection\n", "Disconnection\n"); standard error by default.
    void SetTraceSink(TraceSink sink) { trace_ = std::move(sink); }
    void SetReleaseWait(std::chrono::milliseconds limit) { releaseWait_ = limit; }

    void Poll();

    // Starts of calls still up from an earlier run, each taken once by the
    // connection it names.
    void SetKeptStarts(std::vector<KeptStart> kept) { kept_ = std::move(kept); }
    const std::vector<KeptStart>& KeptStarts() const { return kept_; }
    void ClearKeptStarts() { kept_.clear(); }

    ActiveConnection* FindConnection(ConnectionHandle handle);
    // Every field but seenThisPoll; false (destination untouched) when not tracked.
    bool CopyConnection(ConnectionHandle handle, ActiveConnection& destination) const;
    void RemoveConnection(ConnectionHandle handle);

    int GetActiveCount() const;
    // Each active entry, in table order.
    void ForEachActive(const std::function<void(const ActiveConnection&)>& visit) const;
    ActiveConnection* GetCurrentConnection();
    ActiveConnection* GetNextConnection();
    ActiveConnection* GetPreviousConnection();
    // Whether an active entry has exactly this name (case-sensitive).
    bool IsEntryActive(const std::string& entryName) const;
    // Asks the backend to hang up; a failure is ignored.
    void HangUp(const ActiveConnection& connection);

    // Number of entries in the table, pending and finished ones included.
    std::size_t GetTableSize() const { return table_.size(); }
    uint16_t GetCurrentIndex() const { return current_; }

private:
    struct Tracked {
        std::unique_ptr<ActiveConnection> entry;
        bool finished = false; // reported as ended (as opposed to still pending)
    };

    std::ptrdiff_t IndexOf(ConnectionHandle handle) const;
    void EraseAt(std::size_t index);
    void ErasePending(ConnectionHandle handle);
    void MoveCursorFrom(std::size_t index);
    void MarkEnded(std::size_t index);
    void Trace(const char* line) const;
    bool WaitForRelease(ConnectionHandle handle);
    void AppendPending(const RemoteConnectionInfo& info, int32_t state);
    std::string PhoneNumberOf(const std::string& entryName);
    void StampStart(ActiveConnection& entry);

    RemoteAccess* access_;
    std::vector<Tracked> table_;
    uint16_t current_ = kNoCurrent;
    Callback onNew_;
    Callback onDisconnection_;
    TraceSink trace_;
    std::chrono::milliseconds releaseWait_ = kDefaultReleaseWait;
    std::vector<RemoteConnectionInfo> buffer_; // what the backend listed, kept for the next poll
    std::vector<KeptStart> kept_;
};

// The phone number text of a phonebook entry: "(AREA) LOCAL" when the entry
// dials with country and area codes, else the local number.
std::string PhoneNumberText(const PhonebookEntry& entry);

} // namespace tollwick
