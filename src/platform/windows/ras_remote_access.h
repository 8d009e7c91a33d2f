#pragma once
// Remote access over the Windows remote-access service (rasapi32): the W
// functions, reached through a table so that tests can give fakes. Records
// are sized for the newest structure version this build knows and, where the
// running Windows answers 632 (a size it does not accept), for the older ones
// in turn; the size that worked is kept. Names are UTF-16 in the records and
// UTF-8 here (the records' limits count UTF-16 units). Handles that do not fit
// in 32 bits are numbered by the backend. Hang-up reaches only a connection
// the backend has listed and the service still lists under the same name.
// With no connection up, an enumeration asks the service only after its
// connection notification has signalled (or when none could be set).

#include <windows.h>

#include <ras.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/remote_access.h"

namespace tollwick {

struct RasFunctions {
    DWORD(WINAPI* enumConnections)(LPRASCONNW, LPDWORD, LPDWORD) = nullptr;
    DWORD(WINAPI* getConnectStatus)(HRASCONN, LPRASCONNSTATUSW) = nullptr;
    DWORD(WINAPI* getEntryProperties)
    (LPCWSTR, LPCWSTR, LPRASENTRYW, LPDWORD, LPBYTE, LPDWORD) = nullptr;
    DWORD(WINAPI* hangUp)(HRASCONN) = nullptr;
    DWORD(WINAPI* connectionNotification)(HRASCONN, HANDLE, DWORD) = nullptr;
};

// The functions of the system's rasapi32.dll, loaded on first use; those it
// lacks stay null (no enumeration function: every enumeration answers 668).
RasFunctions SystemRasFunctions();

// The record sizes tried, newest first.
std::vector<DWORD> RasConnSizes();
std::vector<DWORD> RasConnStatusSizes();
std::vector<DWORD> RasEntrySizes();

class RasRemoteAccess final : public RemoteAccess {
public:
    explicit RasRemoteAccess(RasFunctions functions = SystemRasFunctions());
    ~RasRemoteAccess() override;
    RasRemoteAccess(const RasRemoteAccess&) = delete;
    RasRemoteAccess& operator=(const RasRemoteAccess&) = delete;

    uint32_t EnumConnections(std::span<RemoteConnectionInfo> buffer, std::size_t& count) override;
    uint32_t GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) override;
    uint32_t GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) override;
    uint32_t HangUp(RemoteHandle handle) override;

    // Whether the service's notification is set, so that an idle poll asks nothing.
    bool Notified() const { return event_ != nullptr; }

private:
    // A connection the service listed last time (its handle is released when
    // the status says so or the service lists it no more).
    struct Known {
        HRASCONN connection;
        RemoteHandle handle;
        std::string entryName;
        bool listed = false;
    };

    // The service's connections now; an error of the service, or 0.
    uint32_t List(std::vector<RemoteConnectionInfo>& found);
    RemoteHandle HandleOf(HRASCONN connection) const;
    Known* Find(RemoteHandle handle);

    RasFunctions ras_;
    HANDLE event_ = nullptr;
    bool idleKnown_ = false; // the last listing found nothing, and the service can tell of changes
    std::size_t connSize_ = 0, statusSize_ = 0, entrySize_ = 0; // index into the sizes
    std::vector<Known> known_;
    RemoteHandle nextHandle_ = 0x80000000u;
};

} // namespace tollwick
