#pragma once
// Rate bands, days and half-hour slots of the week, and time ranges over them.

#include <array>
#include <cstdint>
#include <string_view>

namespace tollwick {

// Stored as an unsigned byte wherever it is stored.
enum class RateBand : uint8_t { Peak = 0, OffPeak = 1, Weekend = 2, Other = 3 };

inline constexpr int kBandCount = 4;
inline constexpr int kDaysPerWeek = 7;  // 0 Monday ... 6 Sunday
inline constexpr int kSlotsPerDay = 48; // one per half hour
inline constexpr int kSlotsPerWeek = kDaysPerWeek * kSlotsPerDay;

inline constexpr std::array<RateBand, kBandCount> kAllBands = {RateBand::Peak, RateBand::OffPeak,
                                                               RateBand::Weekend, RateBand::Other};

constexpr int BandIndex(RateBand band) { return static_cast<int>(band); }
// The band's bit in a band set (limit flags).
constexpr int32_t BandBit(RateBand band) { return int32_t{1} << BandIndex(band); }

// "Peak Rate", "Off Peak Rate", "Weekend Rate", "Other Rate": the display name
// and the store's value name of the band's rate. Empty for a byte above 3.
std::string_view BandName(RateBand band);
std::string_view BandName(uint8_t band);

// The half-hour slot of a time of day: 2 * hour, plus 1 from minute 30.
constexpr int SlotOf(int hour, int minute) { return 2 * hour + (minute >= 30 ? 1 : 0); }

// From (start day, start slot) to (end day, end slot), the end slot included,
// in week order. Packed as start day, start slot, end day, end slot from the
// high byte down (0x00100023: Monday 08:00 to Monday 18:00).
struct TimeRange {
    uint8_t startDay = 0;
    uint8_t startSlot = 0;
    uint8_t endDay = 0;
    uint8_t endSlot = 0;

    static constexpr TimeRange fromPacked(uint32_t value) {
        return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    }
    constexpr uint32_t packed() const {
        return uint32_t{startDay} << 24 | uint32_t{startSlot} << 16 | uint32_t{endDay} << 8 |
               uint32_t{endSlot};
    }
    bool operator==(const TimeRange&) const = default;
};

} // namespace tollwick
