#pragma once
// The heartbeat's schedules, each loaded once per phone line and call type and
// kept, band grid built, until the store changes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // The same as the store holds them now, kept until it changes.
    std::string CallTypeOf(ConfigStore& store, std::string_view entryName) override;
    std::string CurrentLine(ConfigStore& store) override;
    // How many schedules are kept.
    std::size_t size() const { return schedules_.size(); }

private:
    // Forgets everything kept when the store is another or has changed.
    void Refresh(ConfigStore& store);

    struct KeptSchedule {
        std::string phoneLineKey;
        std::string callTypeKey;
        std::unique_ptr<RateSchedule> schedule;
    };
    struct KeptCallType {
        std::string entryName;
        std::string callTypeKey;
    };
    const ConfigStore* store_ = nullptr;
    uint64_t changeCount_ = 0;
    // A heartbeat asks for the few types of the calls up: a short list is
    // searched faster than any key is built.
    std::vector<KeptSchedule> schedules_;
    std::vector<KeptCallType> callTypes_;
    std::size_t nextCallType_ = 0;
    std::optional<std::string> line_;
};

} // namespace tollwick
