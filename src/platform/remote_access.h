#pragma once
// The dial-up connections of the system, seen the way the connection monitor
// expects them: enumeration into a caller-sized buffer, a state per handle, the
// phonebook data of an entry and hang-up. Results are error codes (0 = fine).
// Backends: pppd processes (Linux default) and the tollwick-sim state directory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/instant.h"
#include "platform/native_handle.h"

namespace tollwick {

using RemoteHandle = uint32_t;

namespace remote_error {
constexpr uint32_t kSuccess = 0;
constexpr uint32_t kInvalidHandle = 6;     // the connection has been released
constexpr uint32_t kBufferTooSmall = 603;  // count holds the number of records needed
constexpr uint32_t kCannotFindEntry = 623; // no phonebook entry of that name
constexpr uint32_t kCannotEnumerate = 668; // the backend cannot list its connections
constexpr uint32_t kGeneralFailure = 31;   // a request the backend could not carry out
} // namespace remote_error

// Connection states: below kDeviceConnected the call is still dialling.
namespace remote_state {
constexpr int32_t kOpenPort = 0;
constexpr int32_t kPortOpened = 1;
constexpr int32_t kConnectDevice = 2;
constexpr int32_t kDeviceConnected = 3;
constexpr int32_t kConnected = 0x2000;
constexpr int32_t kDisconnected = 0x2001;
} // namespace remote_state

// Longest texts an enumeration record carries; backends cut longer ones.
constexpr std::size_t kMaxEntryName = 256;
constexpr std::size_t kMaxDeviceType = 16;
constexpr std::size_t kMaxDeviceName = 128;
// Longest phone number a phonebook record carries; backends cut longer ones.
constexpr std::size_t kMaxPhoneNumber = 256;

struct RemoteConnectionInfo {
    RemoteHandle handle = 0;
    std::string entryName;
    std::string deviceType;
    std::string deviceName;
};

struct RemoteConnectionStatus {
    int32_t state = remote_state::kOpenPort;
    uint32_t error = 0; // the line's own error, e.g. why a dial failed
    std::string deviceType;
    std::string deviceName;
};

// Bit 0 of the options word: dial with the country and area codes.
constexpr uint32_t kUseCountryAndAreaCodes = 0x1;

struct PhonebookEntry {
    std::string areaCode;
    std::string localPhoneNumber;
    uint32_t options = 0;
};

// What a backend knows of where a connection came from: an identity that
// names this one connection for as long as it is up, the same to every
// process that asks (so that a call kept on disk is found again after a
// restart), and when its link came up.
struct ConnectionOrigin {
    std::string identity;           // empty: the backend cannot tell
    std::optional<Instant> upSince; // nothing: not known
};

class RemoteAccess {
public:
    virtual ~RemoteAccess() = default;

    // Writes up to buffer.size() records and sets count to the number written.
    // When the buffer is too small: kBufferTooSmall, count = records needed and
    // the buffer's content unspecified.
    virtual uint32_t EnumConnections(std::span<RemoteConnectionInfo> buffer,
                                     std::size_t& count) = 0;
    // kInvalidHandle once the connection has been released.
    virtual uint32_t GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) = 0;
    // The phonebook data of an entry; kCannotFindEntry when there is none.
    virtual uint32_t GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) = 0;
    // Asks for the connection to be ended; it ends when the backend reports it.
    virtual uint32_t HangUp(RemoteHandle handle) = 0;
    // The identity and up time of a listed connection; kInvalidHandle once it
    // has been released. A backend that cannot tell leaves both empty.
    virtual uint32_t GetConnectionOrigin(RemoteHandle /*handle*/, ConnectionOrigin& origin) {
        origin = ConnectionOrigin{};
        return remote_error::kSuccess;
    }
    // The monitor's poll runs between these two (a callback's poll may run
    // inside another): a backend may answer its calls from one look at the
    // system, taken at the first of them.
    virtual void BeginPoll() {}
    virtual void EndPoll() {}
    // A handle the caller's event loop waits on from now on, calling
    // OnChangeReady() whenever it is ready (readable): polls then look at the
    // system only after it was. kNoHandle: the backend has none, polls look
    // for themselves.
    virtual NativeHandle TakeChangeHandle() { return kNoHandle; }
    virtual void OnChangeReady() {}
};

} // namespace tollwick
