#pragma once
// When the calls up now pass their call type's limit if they go on: the
// timetable is walked ahead band by band from now to the end of the limit
// period, each call adding what it would be charged (or, under an hours
// limit, its time in counted bands), as the heartbeat would count it.

#include <string>
#include <string_view>
#include <vector>

#include "costing/call_segment.h"
#include "costing/running_call.h"
#include "platform/datetime.h"
#include "platform/instant.h"

namespace tollwick {

class ConfigStore;
class RateSchedule;

struct LimitProjection {
    enum class Outcome {
        NoLimit,     // the call type has no limit (or is not registered)
        Passed,      // the total is above the limit already
        Reached,     // passed at `when` if the calls go on
        NotInPeriod, // not passed before the period ends
    };
    Outcome outcome = Outcome::NoLimit;
    Instant when;         // Reached: the first second at which the total is above the limit
    int resetMode = 0;    // the limit's period: kResetMonthly or kResetWeekly
    int billStartDay = 1; // of the line, for a monthly period
    DateTime periodEnd;   // local midnight that starts the next period
    std::string callTypeKey;
};

// The walk itself. `calls` holds the segments of each running call of the
// schedule's call type so far; the stored totals are the period's before
// them. From now to periodEnd (instants); the schedule's band grid built.
LimitProjection ProjectLimit(const RateSchedule& schedule, float storedCost, TimeSpan storedHours,
                             const std::vector<std::vector<CallSegment>>& calls, Instant now,
                             Instant periodEnd);

// The projection for one call type on the current phone line, counting every
// running call of that type among `calls`, against the stored totals and the
// limit period that holds now (with the line's bill start day).
LimitProjection ProjectRunningCalls(ConfigStore& store, std::string_view callTypeKey,
                                    const std::vector<RunningCall>& calls, Moment now,
                                    ScheduleSource& schedules);

// The call type's stored period total with every running call of that type
// among `calls` counted as the heartbeat counts one (cost or hours by the
// limit's kind).
struct PeriodTotals {
    float cost = 0.0f;
    TimeSpan hours;
};
PeriodTotals PeriodTotalsOfCalls(ConfigStore& store, std::string_view callTypeKey,
                                 const std::vector<RunningCall>& calls, Moment now,
                                 ScheduleSource& schedules);

// "Limit reached at 21:42 (in 0:37:10)" (the date too when not today),
// "Limit already passed", "Limit not reached this week" / "this month" /
// "this bill"; empty without a limit.
std::string ProjectionText(const LimitProjection& projection, Moment now);
// The short form for the tray tip: "limit at 21:42", "limit passed"; empty
// when the limit is not reached this period or there is none.
std::string ProjectionTipText(const LimitProjection& projection, Moment now);

} // namespace tollwick
