#pragma once
// What a logged call would have cost on another phone line: its call type's
// schedule on that line priced by the heartbeat's own PriceCall. Nothing is
// stored.

#include <optional>
#include <string>
#include <string_view>

#include <map>

#include "costing/rate_schedule.h"
#include "costing/schedule_cache.h"
#include "platform/datetime.h"

namespace tollwick {

class ConfigStore;

// The key ("PhoneLine2") of the line in use whose name is the text (letter
// case ignored) or whose key it is; nothing when there is none.
std::optional<std::string> FindPhoneLineKey(ConfigStore& store, std::string_view nameOrKey);

struct RepricedCall {
    float cost = 0.0f;
    // The line has no schedule of the call's type (or the call has none): it
    // was priced by the default rates and timetable.
    bool defaultTimetable = false;
};

class CallRepricer {
public:
    CallRepricer(ConfigStore& store, std::string phoneLineKey);

    // The call of the given call type (its display name) from start to end.
    RepricedCall Price(std::string_view callTypeName, DateTime start, DateTime end);

    const std::string& phoneLineKey() const { return line_; }

private:
    ConfigStore& store_;
    std::string line_;
    CachedScheduleSource schedules_;
    std::map<std::string, std::string, std::less<>> keys_; // display name -> key
    RateSchedule default_;
};

} // namespace tollwick
