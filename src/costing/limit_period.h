#pragma once
// Limit periods: a phone line's bill start day, the period numbers that follow
// it, and the bounds of the period a date lies in.

#include <string_view>

#include "platform/datetime.h"
#include "platform/duration.h"

namespace tollwick {

class ConfigStore;

// "BillStartDay" of a phone line's section: the day of the month on which its
// monthly limit period starts, 1 (the calendar month) to 28.
inline constexpr std::string_view kBillStartDayValue = "BillStartDay";
inline constexpr int kFirstBillStartDay = 1;
inline constexpr int kLastBillStartDay = 28;

// The line's bill start day; a value outside 1-28 reads as 1.
int GetBillStartDay(ConfigStore& store, std::string_view phoneLineKey);
// Stores the day, kept within 1-28.
void SetBillStartDay(ConfigStore& store, std::string_view phoneLineKey, int day);
// The Phone Line Manager's change of the day, one store rewrite: the line's
// monthly limits whose totals belong to today's period keep them as the
// totals of the period the new day gives (so the next start does not restart
// them), then the day is stored.
void ChangeBillStartDay(ConfigStore& store, std::string_view phoneLineKey, int day);

// The period numbers of a date when the monthly period starts on billDay:
// the month is the one in which the period that holds the date began (with
// day 1, the date's own month); the week is the date's "%W" week.
PeriodNumbers BillingPeriodNumbersOf(DateTime value, int billDay);
// Today's, by the current clock, for the line's bill start day.
PeriodNumbers GetBillingPeriodNumbers(ConfigStore& store, std::string_view phoneLineKey);

// From the midnight that starts a period to the midnight that starts the next.
struct LimitPeriodBounds {
    DateTime start;
    DateTime end;
};

// The period holding the date: monthly from the bill start day, weekly from
// Monday (a week also restarts on 1 January, as its "%W" number does).
// Both invalid when the date is not valid.
LimitPeriodBounds LimitPeriodOf(DateTime value, int resetMode, int billDay);
// The monthly period before the one holding the date.
LimitPeriodBounds PreviousMonthlyPeriodOf(DateTime value, int billDay);

} // namespace tollwick
