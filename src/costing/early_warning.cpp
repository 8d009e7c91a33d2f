/*
 * Decides whether a priced running call calls for an early warning and words it. The total is
 * compared with the share of the limit first, so the schedule is read only once the share is
 * passed. The period's first day, stored in the schedule, is what keeps later calls in that period
 * quiet.
 */
#include "costing/early_warning.h"

#include "costing/currency.h"
#include "costing/limit_period.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "platform/duration.h"
#include "store/config_store.h"
#include "store/general_settings.h"

namespace tollwick {
namespace {

std::string trimmed(std::string text) {
    // A text of nothing but spaces becomes empty, because erase then gets npos as its count.
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

} // namespace

int GetWarnPercent(ConfigStore& store) {
    const int value = store.readInt(kSettingsSection, kWarnPercentValue, 0);
    return value >= kFirstWarnPercent && value <= kLastWarnPercent ? value : 0;
}

std::optional<EarlyWarning> TakeEarlyWarning(ConfigStore& store, const RunningCallCost& priced,
                                             int percent, DateTime now) {
    if (percent < kFirstWarnPercent || percent > kLastWarnPercent || priced.callTypeKey.empty())
        return std::nullopt;
    // The total must be above the share, not equal to it: at 80 percent of a 10.00 limit, 8.00
    // gives no warning and 8.01 does. Hours are compared in seconds. Any other limit type leaves
    // passed false.
    const double share = percent / 100.0;
    bool passed = false;
    if (priced.limitType == kCostLimit)
        passed = static_cast<double>(priced.periodCost) > share * priced.costLimit;
    else if (priced.limitType == kHoursLimit)
        passed = static_cast<double>(priced.periodHours.totalSecondsRounded()) >
                 share * static_cast<double>(priced.hoursLimitSpan.totalSecondsRounded());
    if (!passed) return std::nullopt;

    const std::string section = ScheduleSection(priced.phoneLineKey, priced.callTypeKey);
    const int billDay = GetBillStartDay(store, priced.phoneLineKey);
    const int resetMode = store.readInt(section, "ResetMode", kResetMonthly);
    const LimitPeriodBounds period = LimitPeriodOf(now, resetMode, billDay);
    // The mark is a date, not a period number, so a change of bill day or reset mode that moves
    // the period's start also allows a new warning.
    const std::string mark = IsoDateTimeText(period.start).substr(0, 10);
    if (store.readString(section, kEarlyWarningPeriodValue, "") == mark) return std::nullopt;
    store.writeString(section, kEarlyWarningPeriodValue, mark);
    // Stands after the write on purpose of order: the period is already marked, so raising the
    // limit later in the same period brings no early warning.
    if (priced.limitExceeded) return std::nullopt;

    const std::string type = GetCallTypeDisplayName(store, priced.callTypeKey);
    // Monthly periods that start on the first bill day match the calendar month; with another bill
    // day they run from bill to bill.
    const std::string when = resetMode != kResetMonthly      ? "this week"
                             : billDay == kFirstBillStartDay ? "this month"
                                                             : "this bill";
    EarlyWarning warning;
    if (priced.limitType == kCostLimit) {
        warning.title = type + ": " + std::to_string(percent) + "% of the cost limit";
        warning.text = type + " has used " + CurrencyText(priced.periodCost) + " of its " +
                       CurrencyText(priced.costLimit) + " limit; " +
                       CurrencyText(priced.costLimit - priced.periodCost) + " is left " + when +
                       ".";
    } else {
        warning.title = type + ": " + std::to_string(percent) + "% of the hours limit";
        warning.text = type + " has used " + trimmed(FormatDuration(priced.periodHours)) +
                       " of its " + std::to_string(priced.hoursLimit) + " hour limit; " +
                       trimmed(FormatDuration(priced.hoursLimitSpan - priced.periodHours)) +
                       " is left " + when + ".";
    }
    return warning;
}

} // namespace tollwick
