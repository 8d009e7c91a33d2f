#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include <windows.h>

#include "platform/instant.h"
#include "platform/windows/win_text.h"

namespace tollwick {
namespace {

// 100 ns ticks between 1601-01-01 and 1970-01-01.
constexpr long long kEpochTicks = 116444736000000000LL;
constexpr long long kTicksPerSecond = 10'000'000;

std::mutex zoneMutex;
std::optional<TIME_ZONE_INFORMATION> chosenZone; // none: the system's
std::atomic<std::uint64_t> zoneChanges{0};

// The zone's rules as the registry keeps them (REG_TZI_FORMAT).
struct RegistryZone {
    LONG bias;
    LONG standardBias;
    LONG daylightBias;
    SYSTEMTIME standardDate;
    SYSTEMTIME daylightDate;
};

FILETIME FileTimeOf(long long ticks) {
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(static_cast<unsigned long long>(ticks) >> 32);
    return time;
}

long long TicksOf(const FILETIME& time) {
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime);
}

} // namespace

long long UtcOffsetAt(Instant t) {
    // Windows dates start in 1601: earlier instants take that year's offset.
    constexpr long long kFirstSecond = -kEpochTicks / kTicksPerSecond;
    const long long seconds = t.seconds < kFirstSecond ? kFirstSecond : t.seconds;
    const long long ticks = seconds * kTicksPerSecond + kEpochTicks;
    const FILETIME utcTime = FileTimeOf(ticks);
    SYSTEMTIME utc{}, local{};
    if (!FileTimeToSystemTime(&utcTime, &utc)) return 0;
    bool ok;
    {
        std::lock_guard<std::mutex> lock(zoneMutex);
        ok = SystemTimeToTzSpecificLocalTime(chosenZone ? &*chosenZone : nullptr, &utc, &local);
    }
    FILETIME localTime{};
    if (!ok || !SystemTimeToFileTime(&local, &localTime)) return 0;
    return (TicksOf(localTime) - ticks) / kTicksPerSecond;
}

std::uint64_t TimeZoneStamp() { return zoneChanges.load(); }

bool UseSystemTimeZoneNamed(const std::string& windowsName) {
    std::lock_guard<std::mutex> lock(zoneMutex);
    if (windowsName.empty()) {
        chosenZone.reset();
        ++zoneChanges;
        return true;
    }
    const std::wstring key =
        L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\" + win::Wide(windowsName);
    RegistryZone rules{};
    DWORD size = sizeof rules;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"TZI", RRF_RT_REG_BINARY, nullptr, &rules,
                     &size) != ERROR_SUCCESS ||
        size != sizeof rules)
        return false;
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = rules.bias;
    zone.StandardBias = rules.standardBias;
    zone.DaylightBias = rules.daylightBias;
    zone.StandardDate = rules.standardDate;
    zone.DaylightDate = rules.daylightDate;
    chosenZone = zone;
    ++zoneChanges;
    return true;
}

} // namespace tollwick
