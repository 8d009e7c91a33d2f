#include "platform/windows/ras_remote_access.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/windows/utf16.h"

namespace tollwick {
namespace {

constexpr DWORD kInvalidSize = 632; // the service does not accept the record's size
// A listing that keeps growing between the size asked and the next call stops after this.
constexpr std::size_t kEnumAttempts = 4;

constexpr DWORD RoundUp(std::size_t size, std::size_t to) {
    return static_cast<DWORD>((size + to - 1) / to * to);
}

// A fixed array's text up to its NUL (or its end).
template <std::size_t N>
std::string Text(const WCHAR (&chars)[N]) {
    std::size_t length = 0;
    while (length < N && chars[length] != L'\0') ++length;
    return Utf8FromWide(std::wstring_view(chars, length));
}

// Record buffers aligned for the handles in them.
class RecordBuffer {
public:
    void Resize(std::size_t bytes) { words_.assign((bytes + 7) / 8, 0); }
    std::size_t Bytes() const { return words_.size() * 8; }
    std::byte* At(std::size_t offset) {
        return reinterpret_cast<std::byte*>(words_.data()) + offset;
    }

private:
    std::vector<uint64_t> words_;
};

template <typename F>
F Load(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

} // namespace

RasFunctions SystemRasFunctions() {
    static const RasFunctions functions = [] {
        const HMODULE module = LoadLibraryW(L"rasapi32.dll");
        RasFunctions f;
        f.enumConnections = Load<decltype(f.enumConnections)>(module, "RasEnumConnectionsW");
        f.getConnectStatus = Load<decltype(f.getConnectStatus)>(module, "RasGetConnectStatusW");
        f.getEntryProperties =
            Load<decltype(f.getEntryProperties)>(module, "RasGetEntryPropertiesW");
        f.hangUp = Load<decltype(f.hangUp)>(module, "RasHangUpW");
        f.connectionNotification =
            Load<decltype(f.connectionNotification)>(module, "RasConnectionNotificationW");
        return f;
    }();
    return functions;
}

std::vector<DWORD> RasConnSizes() {
    return {sizeof(RASCONNW), RoundUp(offsetof(RASCONNW, guidEntry), alignof(RASCONNW)),
            RoundUp(offsetof(RASCONNW, szPhonebook), alignof(RASCONNW))};
}

std::vector<DWORD> RasConnStatusSizes() {
    return {sizeof(RASCONNSTATUSW),
            RoundUp(offsetof(RASCONNSTATUSW, szPhoneNumber), alignof(RASCONNSTATUSW))};
}

std::vector<DWORD> RasEntrySizes() {
    return {sizeof(RASENTRYW), RoundUp(offsetof(RASENTRYW, dwfOptions2), alignof(RASENTRYW)),
            RoundUp(offsetof(RASENTRYW, dwSubEntries), alignof(RASENTRYW))};
}

RasRemoteAccess::RasRemoteAccess(RasFunctions functions) : ras_(functions) {
    if (!ras_.connectionNotification) return;
    event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Any connection made or ended, whoever made it.
    if (event_ && ras_.connectionNotification(static_cast<HRASCONN>(INVALID_HANDLE_VALUE), event_,
                                              RASCN_Connection | RASCN_Disconnection) != 0) {
        CloseHandle(event_);
        event_ = nullptr;
    }
}

RasRemoteAccess::~RasRemoteAccess() {
    if (event_) CloseHandle(event_);
}

RemoteHandle RasRemoteAccess::HandleOf(HRASCONN connection) const {
    for (const Known& k : known_)
        if (k.connection == connection) return k.handle;
    const auto value = reinterpret_cast<uintptr_t>(connection);
    const bool fits = value != 0 && value < 0x80000000u;
    if (fits && std::none_of(known_.begin(), known_.end(), [value](const Known& k) {
            return k.handle == static_cast<RemoteHandle>(value);
        }))
        return static_cast<RemoteHandle>(value);
    return 0;
}

RasRemoteAccess::Known* RasRemoteAccess::Find(RemoteHandle handle) {
    for (Known& k : known_)
        if (k.handle == handle) return &k;
    return nullptr;
}

uint32_t RasRemoteAccess::List(std::vector<RemoteConnectionInfo>& found) {
    found.clear();
    if (!ras_.enumConnections) return remote_error::kCannotEnumerate;
    const std::vector<DWORD> sizes = RasConnSizes();
    RecordBuffer buffer;
    std::size_t wanted = 0; // bytes; 0: room for one more than last time
    DWORD count = 0;
    DWORD result = 0;
    for (std::size_t attempt = 0; attempt < kEnumAttempts + sizes.size(); ++attempt) {
        const DWORD size = sizes[connSize_];
        const std::size_t records =
            std::count_if(known_.begin(), known_.end(), [](const Known& k) { return k.listed; }) +
            1;
        const std::size_t asked = std::max<std::size_t>(wanted, records * size);
        buffer.Resize(asked);
        const DWORD first = size;
        std::memcpy(buffer.At(0), &first, sizeof first);
        DWORD bytes = static_cast<DWORD>(asked);
        count = 0;
        result = ras_.enumConnections(reinterpret_cast<LPRASCONNW>(buffer.At(0)), &bytes, &count);
        if (result == kInvalidSize && connSize_ + 1 < sizes.size()) {
            ++connSize_;
            wanted = 0;
            continue;
        }
        if (result != remote_error::kBufferTooSmall) break;
        // The size it asks for, or at least one record more.
        wanted = std::max<std::size_t>(RoundUp(bytes, size), asked + size);
    }
    if (result != remote_error::kSuccess) return result;

    const DWORD size = sizes[connSize_];
    count = std::min<DWORD>(count, static_cast<DWORD>(buffer.Bytes() / size));
    for (Known& k : known_) k.listed = false;
    for (DWORD i = 0; i < count; ++i) {
        RASCONNW record{};
        std::memcpy(&record, buffer.At(std::size_t{i} * size),
                    std::min<std::size_t>(size, sizeof record));
        RemoteConnectionInfo info;
        info.entryName = Text(record.szEntryName);
        info.deviceType = Text(record.szDeviceType);
        info.deviceName = Text(record.szDeviceName);
        RemoteHandle handle = HandleOf(record.hrasconn);
        Known* known = nullptr;
        for (Known& k : known_)
            if (k.connection == record.hrasconn) known = &k;
        if (!known) {
            if (handle == 0) handle = nextHandle_++;
            known_.push_back({record.hrasconn, handle, info.entryName});
            known = &known_.back();
        }
        known->entryName = info.entryName;
        known->listed = true;
        info.handle = known->handle;
        found.push_back(std::move(info));
    }
    // One the service no longer lists is released.
    std::erase_if(known_, [](const Known& k) { return !k.listed; });
    return remote_error::kSuccess;
}

uint32_t RasRemoteAccess::EnumConnections(std::span<RemoteConnectionInfo> buffer,
                                          std::size_t& count) {
    // Nothing was up and the service has told of no change since: nothing to ask.
    if (idleKnown_ && event_ && WaitForSingleObject(event_, 0) == WAIT_TIMEOUT) {
        count = 0;
        return remote_error::kSuccess;
    }
    std::vector<RemoteConnectionInfo> found;
    const uint32_t result = List(found);
    idleKnown_ = result == remote_error::kSuccess && found.empty() && event_;
    if (result != remote_error::kSuccess) return result;
    count = found.size();
    if (found.size() > buffer.size()) return remote_error::kBufferTooSmall;
    std::move(found.begin(), found.end(), buffer.begin());
    return remote_error::kSuccess;
}

uint32_t RasRemoteAccess::GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) {
    Known* known = Find(handle);
    if (!known || !ras_.getConnectStatus) return remote_error::kInvalidHandle;
    const std::vector<DWORD> sizes = RasConnStatusSizes();
    RASCONNSTATUSW record{};
    DWORD result = 0;
    for (;;) {
        record = {};
        record.dwSize = sizes[statusSize_];
        result = ras_.getConnectStatus(known->connection, &record);
        if (result != kInvalidSize || statusSize_ + 1 >= sizes.size()) break;
        ++statusSize_;
    }
    if (result == remote_error::kInvalidHandle) {
        // Released: the handle means nothing any more.
        known_.erase(known_.begin() + (known - known_.data()));
        return result;
    }
    if (result != remote_error::kSuccess) return result;
    status.state = static_cast<int32_t>(record.rasconnstate);
    status.error = record.dwError;
    status.deviceType = Text(record.szDeviceType);
    status.deviceName = Text(record.szDeviceName);
    return remote_error::kSuccess;
}

uint32_t RasRemoteAccess::GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) {
    if (!ras_.getEntryProperties) return remote_error::kCannotFindEntry;
    const std::wstring name = WideFromUtf8(entryName);
    // The default phonebook; first the size it wants.
    DWORD wanted = 0;
    DWORD result =
        ras_.getEntryProperties(nullptr, name.c_str(), nullptr, &wanted, nullptr, nullptr);
    if (result != remote_error::kSuccess && result != remote_error::kBufferTooSmall) return result;
    const std::vector<DWORD> sizes = RasEntrySizes();
    RecordBuffer buffer;
    for (std::size_t attempt = 0; attempt < kEnumAttempts + sizes.size(); ++attempt) {
        const DWORD size = sizes[entrySize_];
        buffer.Resize(std::max<std::size_t>({wanted, size, sizeof(RASENTRYW)}));
        std::memcpy(buffer.At(0), &size, sizeof size);
        DWORD bytes = static_cast<DWORD>(buffer.Bytes());
        result = ras_.getEntryProperties(nullptr, name.c_str(),
                                         reinterpret_cast<LPRASENTRYW>(buffer.At(0)), &bytes,
                                         nullptr, nullptr);
        if (result == kInvalidSize && entrySize_ + 1 < sizes.size()) {
            ++entrySize_;
            continue;
        }
        if (result != remote_error::kBufferTooSmall) break;
        wanted = std::max<std::size_t>(bytes, buffer.Bytes() + 8);
    }
    if (result != remote_error::kSuccess) return result;
    const auto* record = reinterpret_cast<const RASENTRYW*>(buffer.At(0));
    entry.areaCode = Text(record->szAreaCode);
    entry.localPhoneNumber = Text(record->szLocalPhoneNumber);
    entry.options =
        (record->dwfOptions & RASEO_UseCountryAndAreaCodes) ? kUseCountryAndAreaCodes : 0;
    return remote_error::kSuccess;
}

uint32_t RasRemoteAccess::HangUp(RemoteHandle handle) {
    const Known* known = Find(handle);
    if (!known || !known->listed || !ras_.hangUp) return remote_error::kInvalidHandle;
    const HRASCONN connection = known->connection;
    const std::string name = known->entryName;
    // Still ours: the service lists it now, under the same name (a released
    // handle may since have been given to another connection).
    std::vector<RemoteConnectionInfo> found;
    if (const uint32_t listed = List(found); listed != remote_error::kSuccess) return listed;
    known = Find(handle);
    if (!known || !known->listed || known->connection != connection || known->entryName != name)
        return remote_error::kInvalidHandle;
    return ras_.hangUp(connection);
}

} // namespace tollwick
