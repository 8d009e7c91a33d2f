/*
 * Prices a call as if made on a chosen phone line. The constructor maps display names to call type
 * keys and builds a default schedule; Price then looks up the name and uses either the line's own
 * schedule, through the cache, or the default one.
 */
#include "costing/reprice.h"

#include "model/call_types.h"
#include "model/phone_lines.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

// Folds only A to Z; other bytes must match exactly.
bool sameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

} // namespace

std::optional<std::string> FindPhoneLineKey(ConfigStore& store, std::string_view nameOrKey) {
    for (int slot : ExistingPhoneLineSlots(store)) {
        const std::string key = PhoneLineKey(slot);
        if (IsLineDeleted(store, key)) continue;
        if (sameFolded(key, nameOrKey) || sameFolded(GetPhoneLineName(store, slot), nameOrKey))
            return key;
    }
    return std::nullopt;
}

CallRepricer::CallRepricer(ConfigStore& store, std::string phoneLineKey)
    : store_(store), line_(std::move(phoneLineKey)) {
    // emplace keeps the first entry of a name, so a standard type wins over an other type of the
    // same name.
    for (std::string_view key : kStandardCallTypes) keys_.emplace(std::string(key), key);
    const OtherCallTypes others = LoadOtherCallTypes(store);
    for (std::size_t i = 0; i < others.names.size(); ++i)
        keys_.emplace(others.names[i], OtherCallTypeKey(others.slots[i]));
    for (const BandRange& entry : DefaultTimetable()) default_.AddRange(entry.band, entry.range);
    default_.BuildBandGrid();
}

RepricedCall CallRepricer::Price(std::string_view callTypeName, DateTime start, DateTime end) {
    const auto key = keys_.find(callTypeName);
    // Loading a schedule that is not there would quietly yield default values, so its key is
    // tested first and the fallback can be reported.
    if (key != keys_.end() &&
        store_.keyExists(std::string(kAppKeyPath) + ScheduleSection(line_, key->second))) {
        const RateSchedule& schedule = schedules_.Get(store_, line_, key->second);
        return {schedule.PriceCall(start, end), false};
    }
    return {default_.PriceCall(start, end), true};
}

} // namespace tollwick
