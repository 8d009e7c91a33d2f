/*
 * Restarts changed limit totals for the current phone line, gathering the standard keys before the
 * other slots in use; the period numbers are read once, so each key meets the same ones.
 */
#include "costing/cost_limits.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "store/config_store.h"

namespace tollwick {

void CheckLimitPeriods(ConfigStore& store) {
    const PeriodNumbers periods = GetPeriodNumbers();
    const StoreBatch batch(store);
    std::vector<std::string> keys(kStandardCallTypes.begin(), kStandardCallTypes.end());
    for (int slot : LoadOtherCallTypes(store).slots) keys.push_back(OtherCallTypeKey(slot));
    CheckLimitPeriods(store, GetCurrentPhoneLine(store, false), keys, periods);
}

} // namespace tollwick
