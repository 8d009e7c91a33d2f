/*
 * Keeps loaded schedules by section name and drops them all when another store is passed or the
 * store's change count has moved.
 */
#include "costing/schedule_cache.h"

#include "store/config_store.h"

namespace tollwick {

const RateSchedule& CachedScheduleSource::Get(ConfigStore& store, std::string_view phoneLineKey,
                                              std::string_view callTypeKey) {
    if (&store != store_ || store.changeCount() != changeCount_) {
        // The new change count is not recorded here: with the map empty the lookup below must
        // miss, and the load path records it.
        schedules_.clear();
        store_ = &store;
    }
    const std::string key = ScheduleSection(phoneLineKey, callTypeKey);
    if (const auto found = schedules_.find(key); found != schedules_.end()) return *found->second;

    auto schedule = std::make_unique<RateSchedule>();
    schedule->LoadSchedule(store, phoneLineKey, callTypeKey);
    schedule->BuildBandGrid();
    // Loading may create the schedule's empty keys; that changes no value.
    changeCount_ = store.changeCount();
    return *schedules_.emplace(key, std::move(schedule)).first->second;
}

} // namespace tollwick
