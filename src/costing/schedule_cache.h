#pragma once
// The heartbeat's schedules, each loaded once per phone line and call type and
// kept, band grid built, until the store changes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "costing/rate_schedule.h"
#include "costing/running_call.h"

namespace tollwick {

class ConfigStore;

class CachedScheduleSource : public ScheduleSource {
public:
    // The schedule as the store holds it now. Any change to the store since
    // the last Get drops every kept schedule first.
    const RateSchedule& Get(ConfigStore& store, std::string_view phoneLineKey,
                            std::string_view callTypeKey) override;
    // How many schedules are kept.
    std::size_t size() const { return schedules_.size(); }

private:
    const ConfigStore* store_ = nullptr;
    uint64_t changeCount_ = 0;
    std::map<std::string, std::unique_ptr<RateSchedule>, std::less<>> schedules_;
};

} // namespace tollwick
