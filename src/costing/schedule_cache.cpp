#include "costing/schedule_cache.h"

#include "store/config_store.h"

namespace tollwick {

void CachedScheduleSource::Refresh(ConfigStore& store) {
    if (&store == store_ && store.changeCount() == changeCount_) return;
    schedules_.clear();
    callTypes_.clear();
    line_.reset();
    store_ = &store;
    changeCount_ = store.changeCount();
}

std::string CachedScheduleSource::CallTypeOf(ConfigStore& store, std::string_view entryName) {
    Refresh(store);
    for (const KeptCallType& kept : callTypes_)
        if (kept.entryName == entryName) return kept.callTypeKey;
    std::string key = ScheduleSource::CallTypeOf(store, entryName);
    callTypes_.push_back({std::string(entryName), key});
    return key;
}

std::string CachedScheduleSource::CurrentLine(ConfigStore& store) {
    Refresh(store);
    if (!line_) line_ = ScheduleSource::CurrentLine(store);
    return *line_;
}

const RateSchedule& CachedScheduleSource::Get(ConfigStore& store, std::string_view phoneLineKey,
                                              std::string_view callTypeKey) {
    Refresh(store);
    for (const KeptSchedule& kept : schedules_)
        if (kept.callTypeKey == callTypeKey && kept.phoneLineKey == phoneLineKey)
            return *kept.schedule;

    auto schedule = std::make_unique<RateSchedule>();
    schedule->LoadSchedule(store, phoneLineKey, callTypeKey);
    schedule->BuildBandGrid();
    // Loading may create the schedule's empty keys; that changes no value.
    changeCount_ = store.changeCount();
    schedules_.push_back(
        {std::string(phoneLineKey), std::string(callTypeKey), std::move(schedule)});
    return *schedules_.back().schedule;
}

} // namespace tollwick
