#pragma once
// The heartbeat's money logic for one running call: the schedule of its call
// type on the current phone line, its cost from its start to now with the
// segments, the band in force now, and the estimated limit-period total with
// the limit test. Window-free; the main window and the Connection Status
// dialog only show the result.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "costing/call_segment.h"
#include "costing/rate_band.h"
#include "costing/rate_schedule.h"
#include "platform/datetime.h"
#include "platform/duration.h"
#include "platform/instant.h"

namespace tollwick {

class ConfigStore;

// Where the pricing gets a call type's schedule from, band grid built. A
// cache keyed by phone line and call type can take the place of the plain
// load; the reference stays valid until the next call of Get.
class ScheduleSource {
public:
    virtual ~ScheduleSource() = default;
    virtual const RateSchedule& Get(ConfigStore& store, std::string_view phoneLineKey,
                                    std::string_view callTypeKey) = 0;
    // The call type key an entry is registered to, empty when none.
    virtual std::string CallTypeOf(ConfigStore& store, std::string_view entryName);
    // The current phone line's key.
    virtual std::string CurrentLine(ConfigStore& store);
};

// Loads the schedule from the store afresh on every Get.
class LoadingScheduleSource : public ScheduleSource {
public:
    const RateSchedule& Get(ConfigStore& store, std::string_view phoneLineKey,
                            std::string_view callTypeKey) override;

private:
    RateSchedule schedule_;
};

// What the heartbeat knows of a running call.
struct RunningCall {
    std::string_view entryName;
    DateTime startTime;
    std::optional<Instant> startInstant = std::nullopt; // the true start, when stamped
};

struct RunningCallCost {
    std::string phoneLineKey; // the current line ("PhoneLine1")
    std::string callTypeKey;  // empty when the entry is not registered
    float callCost = 0.0f;    // from the start to now, at least the minimum call cost
    std::vector<CallSegment> segments;
    RateBand bandNow = RateBand::Other;
    bool bandNowCounted = false; // the limit counts the band in force now
    int limitType = kNoLimit;
    float costLimit = 0.0f;
    int hoursLimit = 0; // whole hours
    TimeSpan hoursLimitSpan;
    float periodCost = 0.0f; // stored total plus this call (cost limit only)
    TimeSpan periodHours;    // stored total plus this call (hours limit only)
    bool limitExceeded = false;
};

// Prices the call up to now against the totals stored for the period; stores
// nothing. Priced by the seconds that passed from the call's true start (its
// start time read as local time when it has none).
RunningCallCost PriceRunningCall(const RunningCall& call, ConfigStore& store, Moment now,
                                 ScheduleSource& schedules);
// The same with now given as local time.
RunningCallCost PriceRunningCall(const RunningCall& call, ConfigStore& store, DateTime now,
                                 ScheduleSource& schedules);
RunningCallCost PriceRunningCall(const RunningCall& call, ConfigStore& store, DateTime now);

} // namespace tollwick
