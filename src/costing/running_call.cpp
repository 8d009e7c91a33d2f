/*
 * Works out what a running call has cost so far and whether it takes its limit period over the
 * limit. PriceRunningCall asks a ScheduleSource for the call type, the line and then the schedule,
 * and the two shorter overloads end in the same path. Each settings value is copied into the
 * result.
 */
#include "costing/running_call.h"

#include "model/call_types.h"
#include "model/phone_lines.h"

namespace tollwick {

const RateSchedule& LoadingScheduleSource::Get(ConfigStore& store, std::string_view phoneLineKey,
                                               std::string_view callTypeKey) {
    // Starts from a fresh object, so nothing of the previous schedule, its grid included, carries
    // over. The member is reused, which is why an earlier reference then shows the new schedule.
    schedule_ = RateSchedule();
    schedule_.LoadSchedule(store, phoneLineKey, callTypeKey);
    schedule_.BuildBandGrid();
    return schedule_;
}

std::string ScheduleSource::CallTypeOf(ConfigStore& store, std::string_view entryName) {
    return GetPhoneEntryCallType(store, entryName);
}

std::string ScheduleSource::CurrentLine(ConfigStore& store) {
    return GetCurrentPhoneLine(store, false);
}

RunningCallCost PriceRunningCall(const RunningCall& call, ConfigStore& store, Moment now,
                                 ScheduleSource& schedules) {
    RunningCallCost result;
    result.callTypeKey = schedules.CallTypeOf(store, call.entryName);
    result.phoneLineKey = schedules.CurrentLine(store);
    const RateSchedule& schedule = schedules.Get(store, result.phoneLineKey, result.callTypeKey);

    // A stamped instant is preferred because a local time can occur twice when clocks change. If
    // neither source yields an instant, the call is priced between the two local times.
    const auto start = call.startInstant ? call.startInstant : InstantOfLocal(call.startTime);
    result.callCost = start ? schedule.PriceCall(*start, now.instant, &result.segments)
                            : schedule.PriceCall(call.startTime, now.local, &result.segments);
    result.bandNow = schedule.BandAt(now.local);
    result.bandNowCounted = (schedule.GetCostRateLimitFlags() & BandBit(result.bandNow)) != 0;
    result.limitType = schedule.GetLimitType();
    result.costLimit = schedule.GetCostLimit();
    result.hoursLimit = schedule.hoursLimit();
    result.hoursLimitSpan = schedule.GetHoursLimitSpan();
    // The segments filled by PriceCall feed the totals, so pricing has to come first. Only the
    // total of the limit in force is computed, and the false argument keeps it out of the store.
    switch (result.limitType) {
    case kHoursLimit:
        result.periodHours = schedule.AddCallToHoursTotal(
            result.segments, store, result.phoneLineKey, result.callTypeKey, false);
        result.limitExceeded = schedule.IsHoursLimitExceeded(result.periodHours);
        break;
    case kCostLimit:
        result.periodCost = schedule.AddCallToCostTotal(result.segments, store, result.phoneLineKey,
                                                        result.callTypeKey, false);
        result.limitExceeded = schedule.IsCostLimitExceeded(result.periodCost);
        break;
    default: break;
    }
    return result;
}

RunningCallCost PriceRunningCall(const RunningCall& call, ConfigStore& store, DateTime now,
                                 ScheduleSource& schedules) {
    return PriceRunningCall(call, store, Moment{now, InstantOfLocal(now).value_or(Instant{})},
                            schedules);
}

RunningCallCost PriceRunningCall(const RunningCall& call, ConfigStore& store, DateTime now) {
    LoadingScheduleSource schedules;
    return PriceRunningCall(call, store, now, schedules);
}

} // namespace tollwick
