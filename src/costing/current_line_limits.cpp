/*
 * Gathers what the four-argument CheckLimitPeriods needs for the current phone line: its key, its
 * billing period numbers and its call type keys.
 */
#include "costing/cost_limits.h"
#include "costing/limit_period.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "store/config_store.h"

namespace tollwick {

void CheckLimitPeriods(ConfigStore& store) {
    const std::string line = GetCurrentPhoneLine(store, false);
    // Taken once, so that the keys are all judged by the same day.
    const PeriodNumbers periods = GetBillingPeriodNumbers(store, line);
    const StoreBatch batch(store);
    std::vector<std::string> keys(kStandardCallTypes.begin(), kStandardCallTypes.end());
    for (int slot : LoadOtherCallTypes(store).slots) keys.push_back(OtherCallTypeKey(slot));
    CheckLimitPeriods(store, line, keys, periods);
}

} // namespace tollwick
