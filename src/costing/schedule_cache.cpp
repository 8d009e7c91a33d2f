/*
 * Keeps schedules, call types and the current line between heartbeats. Each lookup goes through
 * Refresh first, which empties everything once the store's change count has moved, and then fills
 * in only what is missing.
 */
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
    // The calls are asked for in the same order every tick: the search starts
    // after the last one found.
    const std::size_t count = callTypes_.size();
    // An index past the end wraps: with three kept and the last one found, the search starts at 3
    // % 3 = 0. An empty list never reaches the modulo.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = (nextCallType_ + i) % count;
        if (callTypes_[at].entryName != entryName) continue;
        nextCallType_ = at + 1;
        return callTypes_[at].callTypeKey;
    }
    // The qualified name calls the base lookup; a virtual call would come back here without end.
    std::string key = ScheduleSource::CallTypeOf(store, entryName);
    callTypes_.push_back({std::string(entryName), key});
    nextCallType_ = 0;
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
    // Without taking the new count, the next Refresh would drop the schedule just loaded.
    schedule->BuildBandGrid();
    // Loading may create the schedule's empty keys; that changes no value.
    changeCount_ = store.changeCount();
    schedules_.push_back(
        {std::string(phoneLineKey), std::string(callTypeKey), std::move(schedule)});
    // The list holds pointers, so its growth does not move a schedule already handed out.
    return *schedules_.back().schedule;
}

} // namespace tollwick
