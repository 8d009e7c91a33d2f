#include "monitor/connection_monitor.h"

#include <algorithm>
#include <span>
#include <thread>

#include "platform/clock.h"
#include "platform/standard_error.h"

namespace tollwick {

namespace {

// Pending and finished entries both have ended at 1, so only Tracked::finished tells those two
// apart.
bool IsActive(const ActiveConnection& entry) { return entry.ended == 0; }

} // namespace

CConnectionMonitor::CConnectionMonitor(RemoteAccess* access) : access_(access) {}

// Area code 01 and local number 234 give "(01) 234" with the option bit set and "234" without it.
std::string PhoneNumberText(const PhonebookEntry& entry) {
    std::string text;
    if (entry.options & kUseCountryAndAreaCodes) text += "(" + entry.areaCode + ") ";
    text += entry.localPhoneNumber;
    return text;
}

void CConnectionMonitor::Trace(const char* line) const {
    if (trace_)
        trace_(line);
    else
        WriteStandardError(line);
}

std::ptrdiff_t CConnectionMonitor::IndexOf(ConnectionHandle handle) const {
    for (std::size_t i = 0; i < table_.size(); ++i)
        if (table_[i].entry->hConnection == handle) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Erases the entry only while it is neither active nor finished. A finished one stays until
// RemoveConnection, because its handler may still have to copy it.
void CConnectionMonitor::ErasePending(ConnectionHandle handle) {
    std::ptrdiff_t index = IndexOf(handle);
    if (index < 0) return;
    const Tracked& tracked = table_[static_cast<std::size_t>(index)];
    if (!tracked.finished && !IsActive(*tracked.entry)) EraseAt(static_cast<std::size_t>(index));
}

// Keeps the cursor on the same entry when an earlier one goes: with current_ at 2, erasing index 0
// makes it 1.
void CConnectionMonitor::EraseAt(std::size_t index) {
    table_.erase(table_.begin() + static_cast<std::ptrdiff_t>(index));
    if (current_ == kNoCurrent) return;
    if (index < current_) {
        --current_;
    } else if (index == current_) {
        // The current entry itself went: the next active one after it.
        current_ = kNoCurrent;
        // The erase moved the following entry into index, so the search starts at step 0. Erasing
        // the last of three gives n = 2 and (2 + 0) % 2 = 0, a wrap to the front; an empty table
        // skips the loop and with it the modulo by zero.
        const std::size_t n = table_.size();
        for (std::size_t step = 0; step < n; ++step) {
            std::size_t i = (index + step) % n;
            if (IsActive(*table_[i].entry)) {
                current_ = static_cast<uint16_t>(i);
                break;
            }
        }
    }
}

// The current entry at index has ended: the cursor moves to the next active
// entry after it in walk order, or to none.
void CConnectionMonitor::MoveCursorFrom(std::size_t index) {
    const std::size_t n = table_.size();
    current_ = kNoCurrent;
    // Steps run up to n, so index itself is tried last; MarkEnded has already set its ended to 1,
    // so it cannot be picked again.
    for (std::size_t step = 1; step <= n; ++step) {
        std::size_t i = (index + step) % n;
        if (IsActive(*table_[i].entry)) {
            current_ = static_cast<uint16_t>(i);
            return;
        }
    }
}

// Poll returns early without a backend, so access_ is set here. A failed lookup leaves the number
// empty and the connection is still tracked.
std::string CConnectionMonitor::PhoneNumberOf(const std::string& entryName) {
    PhonebookEntry entry;
    if (access_->GetEntryProperties(entryName, entry) != remote_error::kSuccess) return {};
    return PhoneNumberText(entry);
}

// Waits, within the bound, for the backend to release a dropped connection.
// True when it did.
bool CConnectionMonitor::WaitForRelease(ConnectionHandle handle) {
    const auto deadline = std::chrono::steady_clock::now() + releaseWait_;
    for (int attempt = 0;; ++attempt) {
        RemoteConnectionStatus status;
        // An invalid handle is the sign of release. The status is asked before the deadline is
        // checked, so even a zero wait makes one query.
        if (access_->GetConnectStatus(handle, status) == remote_error::kInvalidHandle) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The first 16 attempts only yield, which catches a quick release; later ones sleep 2 ms
        // so that the wait does not keep a processor busy.
        if (attempt < 16)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CConnectionMonitor::AppendPending(const RemoteConnectionInfo& info, int32_t state) {
    auto entry = std::make_unique<ActiveConnection>();
    entry->hConnection = info.handle;
    entry->entryName = info.entryName.substr(0, kMaxEntryName);
    entry->deviceType = info.deviceType.substr(0, kMaxDeviceType);
    entry->deviceName = info.deviceName.substr(0, kMaxDeviceName);
    entry->phoneNumber = PhoneNumberOf(entry->entryName);
    // This start is provisional: Poll stamps it again when the entry becomes active.
    const Moment now = Clock::current().moment();
    entry->startTime = now.local;
    entry->startInstant = now.instant;
    entry->periodHours = TimeSpan{};
    entry->seenThisPoll = 1;
    entry->ended = 1;
    entry->alreadyConnected = state == remote_state::kConnected ? 1 : 0;
    table_.push_back(Tracked{std::move(entry), false});
}

// The start of a call that has just become active: now, unless it is a call
// an earlier run kept, or was already up and the backend knows since when.
void CConnectionMonitor::StampStart(ActiveConnection& entry) {
    const Moment now = Clock::current().moment();
    entry.startTime = now.local;
    entry.startInstant = now.instant;
    ConnectionOrigin origin;
    if (access_->GetConnectionOrigin(entry.hConnection, origin) != remote_error::kSuccess)
        origin = ConnectionOrigin{};
    entry.identity = origin.identity;
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const KeptStart& k) {
        return k.identity.empty() ? origin.identity.empty() && k.entryName == entry.entryName
                                  : k.identity == origin.identity;
    });
    if (kept != kept_.end() && kept->startInstant <= now.instant) {
        entry.startTime = kept->startTime;
        entry.startInstant = kept->startInstant;
        entry.alreadyConnected = 0;
        entry.resumed = true;
        kept_.erase(kept);
        return;
    }
    if (entry.alreadyConnected && origin.upSince && *origin.upSince <= now.instant) {
        entry.startTime = LocalDateTimeOf(*origin.upSince);
        entry.startInstant = origin.upSince;
        entry.startFromLink = true;
    }
}

// An active entry has ended: marked before it is reported, the cursor moved
// on, then the trace line and the disconnection callback.
void CConnectionMonitor::MarkEnded(std::size_t index) {
    Tracked& tracked = table_[index];
    const ConnectionHandle handle = tracked.entry->hConnection;
    // Both flags are set before the callback: finished stops Poll from starting or reporting this
    // entry again, and ended makes MoveCursorFrom pass over it.
    tracked.entry->ended = 1;
    tracked.finished = true;
    if (current_ == index) MoveCursorFrom(index);
    Trace("Disconnection\n");
    // The callback may erase this entry, as ConnectionEvents does through RemoveConnection, so it
    // gets the handle copied above and tracked is not touched afterwards.
    if (onDisconnection_) onDisconnection_(handle);
}

void CConnectionMonitor::Poll() {
    if (!access_) return;
    access_->BeginPoll();
    struct EndPoll {
        RemoteAccess* access;
        ~EndPoll() { access->EndPoll(); }
    } endPoll{access_};

    // The buffer is kept from poll to poll (taken, so that a callback that
    // polls again gets one of its own).
    std::vector<RemoteConnectionInfo> buffer = std::move(buffer_);
    struct GiveBack {
        std::vector<RemoteConnectionInfo>& kept;
        std::vector<RemoteConnectionInfo>& taken;
        ~GiveBack() { kept = std::move(taken); }
    } giveBack{buffer_, buffer};
    if (buffer.size() < table_.size() + 1) buffer.resize(table_.size() + 1);
    std::size_t count = 0;
    uint32_t result = access_->EnumConnections(buffer, count);
    if (result == remote_error::kBufferTooSmall) {
        buffer.assign(count, RemoteConnectionInfo{});
        count = 0;
        result = access_->EnumConnections(buffer, count);
    }
    if (result != remote_error::kSuccess) return;
    if (count > buffer.size()) count = buffer.size();

    for (auto& tracked : table_) tracked.entry->seenThisPoll = 0;

    RemoteConnectionStatus status; // one for the poll, so that its texts keep their room
    for (const RemoteConnectionInfo& info : std::span(buffer).first(count)) {
        const ConnectionHandle handle = info.handle;
        status.state = remote_state::kOpenPort;
        status.error = 0;
        status.deviceType.clear();
        status.deviceName.clear();
        const uint32_t statusResult = access_->GetConnectStatus(handle, status);
        std::ptrdiff_t index = IndexOf(handle);
        if (statusResult != remote_error::kSuccess) {
            // Skipped for this poll. Still listed, so not taken for vanished,
            // unless the backend says it has already been released.
            if (index >= 0 && statusResult != remote_error::kInvalidHandle)
                table_[static_cast<std::size_t>(index)].entry->seenThisPoll = 1;
            continue;
        }

        if (index < 0) {
            if (status.state != remote_state::kDisconnected) AppendPending(info, status.state);
            continue;
        }
        ActiveConnection& entry = *table_[static_cast<std::size_t>(index)].entry;
        entry.seenThisPoll = 1;

        if (status.state == remote_state::kDisconnected) {
            if (!IsActive(entry)) {
                // A dial that failed is dropped so that it never grows the
                // table; a call already reported waits for its handler.
                ErasePending(handle);
                continue;
            }
            WaitForRelease(handle);
            // The wait calls no callback, but re-find all the same.
            index = IndexOf(handle);
            if (index < 0 || !IsActive(*table_[static_cast<std::size_t>(index)].entry)) continue;
            MarkEnded(static_cast<std::size_t>(index));
        } else if (status.state >= remote_state::kDeviceConnected && !IsActive(entry) &&
                   !table_[static_cast<std::size_t>(index)].finished) {
            StampStart(entry);
            entry.ended = 0;
            if (current_ == kNoCurrent) current_ = static_cast<uint16_t>(index);
            Trace("New Connection\n");
            if (onNew_) onNew_(handle);
        }
    }

    // Entries that vanished without passing Disconnected. Handles first, since
    // a callback may change the table.
    std::vector<ConnectionHandle> unseen;
    for (const auto& tracked : table_)
        if (!tracked.entry->seenThisPoll) unseen.push_back(tracked.entry->hConnection);
    for (ConnectionHandle handle : unseen) {
        std::ptrdiff_t index = IndexOf(handle);
        if (index < 0) continue;
        ActiveConnection& entry = *table_[static_cast<std::size_t>(index)].entry;
        if (entry.seenThisPoll) continue;
        if (IsActive(entry))
            MarkEnded(static_cast<std::size_t>(index));
        else
            ErasePending(handle);
    }
}

ActiveConnection* CConnectionMonitor::FindConnection(ConnectionHandle handle) {
    std::ptrdiff_t index = IndexOf(handle);
    return index < 0 ? nullptr : table_[static_cast<std::size_t>(index)].entry.get();
}

bool CConnectionMonitor::CopyConnection(ConnectionHandle handle,
                                        ActiveConnection& destination) const {
    std::ptrdiff_t index = IndexOf(handle);
    if (index < 0) return false;
    // The whole struct is assigned below, so the destination's own mark is saved first and put
    // back.
    const int seen = destination.seenThisPoll;
    destination = *table_[static_cast<std::size_t>(index)].entry;
    destination.seenThisPoll = seen;
    return true;
}

void CConnectionMonitor::RemoveConnection(ConnectionHandle handle) {
    std::ptrdiff_t index = IndexOf(handle);
    if (index >= 0) EraseAt(static_cast<std::size_t>(index));
}

int CConnectionMonitor::GetActiveCount() const {
    int count = 0;
    for (const auto& tracked : table_)
        if (IsActive(*tracked.entry)) ++count;
    return count;
}

void CConnectionMonitor::ForEachActive(
    const std::function<void(const ActiveConnection&)>& visit) const {
    for (const auto& tracked : table_)
        if (IsActive(*tracked.entry)) visit(*tracked.entry);
}

// A cursor left on an entry that is no longer active moves on to the next active one. The pointer
// belongs to the table and lasts until that entry is erased.
ActiveConnection* CConnectionMonitor::GetCurrentConnection() {
    if (current_ == kNoCurrent) return nullptr;
    if (current_ < table_.size() && IsActive(*table_[current_].entry))
        return table_[current_].entry.get();
    return GetNextConnection();
}

ActiveConnection* CConnectionMonitor::GetNextConnection() {
    const std::size_t n = table_.size();
    // With no current entry the walk starts at the first one.
    const bool fromStart = current_ == kNoCurrent || current_ >= n;
    // With three entries and current_ at 1 the order is 2, 0, 1: the current entry comes last, so
    // a lone active one is returned again.
    for (std::size_t step = 0; step < n; ++step) {
        std::size_t i = fromStart ? step : (current_ + 1 + step) % n;
        if (IsActive(*table_[i].entry)) {
            current_ = static_cast<uint16_t>(i);
            return table_[i].entry.get();
        }
    }
    current_ = kNoCurrent;
    return nullptr;
}

ActiveConnection* CConnectionMonitor::GetPreviousConnection() {
    const std::size_t n = table_.size();
    // With no current entry the walk starts at the last one.
    const bool fromEnd = current_ == kNoCurrent || current_ >= n;
    for (std::size_t step = 1; step <= n; ++step) {
        // Adding n before subtracting keeps the unsigned value from wrapping below zero: with n =
        // 3 and current_ at 0, step 1 gives (0 + 3 - 1) % 3 = 2.
        std::size_t i = fromEnd ? n - step : (current_ + n - step) % n;
        if (IsActive(*table_[i].entry)) {
            current_ = static_cast<uint16_t>(i);
            return table_[i].entry.get();
        }
    }
    current_ = kNoCurrent;
    return nullptr;
}

bool CConnectionMonitor::IsEntryActive(const std::string& entryName) const {
    for (const auto& tracked : table_)
        if (IsActive(*tracked.entry) && tracked.entry->entryName == entryName) return true;
    return false;
}

// Only sends the request. The entry stays in the table until a later Poll finds the connection
// disconnected or gone.
void CConnectionMonitor::HangUp(const ActiveConnection& connection) {
    if (access_) access_->HangUp(connection.hConnection);
}

} // namespace tollwick
