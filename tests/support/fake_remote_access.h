/*
 * Answers the RemoteAccess calls from a list of connections held in memory, which a test changes
 * between or during polls. The scripting methods and the overrides meet in that list, looked up by
 * handle, so a change shows in the next call. A released connection leaves the enumeration, and
 * its status and origin queries answer kInvalidHandle. Calls are also recorded, as buffer sizes,
 * hang-ups and a count of status queries.
 */
#pragma once
// A scripted remote-access backend: tests add connections, move their states,
// release or drop them, and read back what the monitor asked for.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/remote_access.h"

namespace tollwick::test {

class FakeRemoteAccess : public RemoteAccess {
public:
    struct Connection {
        RemoteConnectionInfo info;
        int32_t state = remote_state::kOpenPort;
        bool listed = true;           // part of the enumeration
        bool released = false;        // status answers kInvalidHandle
        // With 2, two queries still answer and count down to 0, and the third releases the
        // connection; with 0 the next query does. A negative value never counts down.
        int releaseAfterQueries = -1; // >= 0: released after that many more queries
        uint32_t statusError = 0;     // non-zero: the status query fails with it
        ConnectionOrigin origin;      // identity and up time, as a backend tells them
    };

    // Enumeration follows the order of adding. Handles are not checked for duplicates: Find
    // returns the first match.
    void Add(RemoteHandle handle, const std::string& entryName, int32_t state,
             const std::string& deviceType = "modem", const std::string& deviceName = "ttyS0") {
        Connection connection;
        connection.info = {handle, entryName, deviceType, deviceName};
        connection.state = state;
        connections_.push_back(connection);
    }
    // The handle must have been added before, here and in the other methods that script one
    // connection.
    void SetState(RemoteHandle handle, int32_t state) { Find(handle)->state = state; }
    // Gone from the enumeration and released, without passing Disconnected.
    void Vanish(RemoteHandle handle) {
        Connection* c = Find(handle);
        c->listed = false;
        c->released = true;
    }
    // Disconnected; released (and unlisted) after the given number of status queries.
    void Drop(RemoteHandle handle, int queriesBeforeRelease) {
        Connection* c = Find(handle);
        c->state = remote_state::kDisconnected;
        c->releaseAfterQueries = queriesBeforeRelease;
    }
    // The error stays until it is set back to 0.
    void FailStatus(RemoteHandle handle, uint32_t error) { Find(handle)->statusError = error; }
    void SetOrigin(RemoteHandle handle, const std::string& identity,
                   std::optional<Instant> upSince = std::nullopt) {
        Find(handle)->origin = {identity, upSince};
    }
    void SetPhonebook(const std::string& entryName, PhonebookEntry entry) {
        phonebook_[entryName] = entry;
    }
    void FailEnumeration(uint32_t error) { enumError_ = error; }
    // Runs inside the next status query of the handle (once).
    void OnStatusQuery(std::function<void(RemoteHandle)> hook) { statusHook_ = std::move(hook); }

    std::vector<std::size_t> enumCapacities; // buffer size of each enumeration call
    std::vector<RemoteHandle> hangUps;
    int statusQueries = 0;

    // A scripted enumeration error returns before count is touched.
    uint32_t EnumConnections(std::span<RemoteConnectionInfo> buffer, std::size_t& count) override {
        enumCapacities.push_back(buffer.size());
        if (enumError_) return enumError_;
        std::vector<const Connection*> listed;
        for (const Connection& c : connections_)
            if (c.listed && !c.released) listed.push_back(&c);
        count = listed.size();
        // count already holds the full number, so the caller can retry with enough room: 3 listed
        // and a buffer of 2 give count 3 and no entry written.
        if (listed.size() > buffer.size()) return remote_error::kBufferTooSmall;
        for (std::size_t i = 0; i < listed.size(); ++i) buffer[i] = listed[i]->info;
        return remote_error::kSuccess;
    }

    uint32_t GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) override {
        ++statusQueries;
        if (statusHook_) {
            // Taken out before it runs, so it fires once and may itself set a hook for the
            // following query.
            auto hook = std::move(statusHook_);
            statusHook_ = nullptr;
            hook(handle);
        }
        // Looked up only after the hook, which may add connections and so move the vector's
        // elements, or release this one.
        Connection* c = Find(handle);
        if (!c || c->released) return remote_error::kInvalidHandle;
        if (c->releaseAfterQueries == 0) {
            c->released = true;
            return remote_error::kInvalidHandle;
        }
        if (c->releaseAfterQueries > 0) --c->releaseAfterQueries;
        // Checked after the countdown, so failing queries use it up too, and a release wins over
        // the error.
        if (c->statusError) return c->statusError;
        status.state = c->state;
        status.deviceType = c->info.deviceType;
        status.deviceName = c->info.deviceName;
        return remote_error::kSuccess;
    }

    uint32_t GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) override {
        auto it = phonebook_.find(entryName);
        if (it == phonebook_.end()) return remote_error::kCannotFindEntry;
        entry = it->second;
        return remote_error::kSuccess;
    }

    uint32_t GetConnectionOrigin(RemoteHandle handle, ConnectionOrigin& origin) override {
        Connection* c = Find(handle);
        if (!c || c->released) return remote_error::kInvalidHandle;
        origin = c->origin;
        return remote_error::kSuccess;
    }

    // Only records the request: the state stays as it was until the test moves it, and a released
    // handle still succeeds.
    uint32_t HangUp(RemoteHandle handle) override {
        hangUps.push_back(handle);
        return Find(handle) ? remote_error::kSuccess : remote_error::kInvalidHandle;
    }

private:
    // The pointer holds only until the next Add, which may reallocate the vector.
    Connection* Find(RemoteHandle handle) {
        auto it = std::find_if(connections_.begin(), connections_.end(),
                               [&](const Connection& c) { return c.info.handle == handle; });
        return it == connections_.end() ? nullptr : &*it;
    }

    std::vector<Connection> connections_;
    std::map<std::string, PhonebookEntry> phonebook_;
    uint32_t enumError_ = 0;
    std::function<void(RemoteHandle)> statusHook_;
};

} // namespace tollwick::test
