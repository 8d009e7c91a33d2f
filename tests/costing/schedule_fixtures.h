#pragma once
// Schedules and dates shared by the costing tests.

#include "costing/rate_schedule.h"
#include "platform/datetime.h"

namespace tollwick::test {

// The week of Monday 14 December 2026.
inline DateTime At(int weekday, int hour, int minute, int second = 0) {
    return DateTime::fromFields(2026, 12, 14 + weekday, hour, minute, second);
}

// Default rates and the default timetable, as a load from an empty store gives.
inline RateSchedule DefaultSchedule() {
    RateSchedule schedule;
    for (const BandRange& entry : DefaultTimetable()) schedule.AddRange(entry.band, entry.range);
    schedule.BuildBandGrid();
    return schedule;
}

// The whole week in one band at one rate.
inline RateSchedule FlatSchedule(RateBand band, float rate, float minimum = 0.05f) {
    RateSchedule schedule;
    schedule.AddRange(band, {0, 0, 6, 47});
    schedule.BuildBandGrid();
    schedule.setRate(band, rate);
    schedule.setMinCallCost(minimum);
    return schedule;
}

} // namespace tollwick::test
