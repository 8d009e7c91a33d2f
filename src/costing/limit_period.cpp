/*
 * Works out which limit period a date falls in, with months that may begin on a phone line's own
 * bill day. A monthly period is named by the month in which it began, and periodMonth settles that
 * for both the period numbers and the period bounds. Each end is the start of the next period, so
 * it lies outside its own.
 */
#include "costing/limit_period.h"

#include <string>
#include <vector>

#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "platform/clock.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

// A day out of range becomes the first bill day, not the nearest allowed one.
int clampDay(int day) {
    return day < kFirstBillStartDay || day > kLastBillStartDay ? kFirstBillStartDay : day;
}

struct YearMonth {
    int year;
    int month;
};

YearMonth addMonths(YearMonth ym, int months) {
    // Counting months from year 0 carries over the year end: January 2026 less one is 24311, which
    // gives 2025 and month 12.
    const int index = ym.year * 12 + (ym.month - 1) + months;
    return {index / 12, index % 12 + 1};
}

// The year and month in which the monthly period holding the date began.
YearMonth periodMonth(const CalendarFields& f, int billDay) {
    const YearMonth own{f.year, f.month};
    // With bill day 15, 14 March still belongs to February's period and 15 March opens March's.
    return f.day >= billDay ? own : addMonths(own, -1);
}

DateTime midnight(YearMonth ym, int day) { return DateTime::fromFields(ym.year, ym.month, day); }

} // namespace

int GetBillStartDay(ConfigStore& store, std::string_view phoneLineKey) {
    return clampDay(store.readInt(phoneLineKey, kBillStartDayValue, kFirstBillStartDay));
}

void SetBillStartDay(ConfigStore& store, std::string_view phoneLineKey, int day) {
    store.writeInt(phoneLineKey, kBillStartDayValue, clampDay(day));
}

// Keeps a new bill day from looking like a new period. On 10 March a change from day 1 to 15 turns
// the month number from 3 into 2; a monthly limit last reset in 3 is renumbered to 2, so its
// totals are not restarted for that. Schedules with another number stay as they are.
void ChangeBillStartDay(ConfigStore& store, std::string_view phoneLineKey, int day) {
    const DateTime today = Clock::current().now();
    // Must be read before SetBillStartDay stores the new day at the end.
    const int before = BillingPeriodNumbersOf(today, GetBillStartDay(store, phoneLineKey)).month;
    const int after = BillingPeriodNumbersOf(today, clampDay(day)).month;
    const StoreBatch batch(store);
    if (before != after) {
        std::vector<std::string> keys(kStandardCallTypes.begin(), kStandardCallTypes.end());
        for (int slot : LoadOtherCallTypes(store).slots) keys.push_back(OtherCallTypeKey(slot));
        for (const std::string& key : keys) {
            const std::string section = ScheduleSection(phoneLineKey, key);
            if (store.readInt(section, "LimitType", kNoLimit) != kNoLimit &&
                store.readInt(section, "ResetMode", kResetMonthly) == kResetMonthly &&
                store.readInt(section, "LastResetValue", -1) == before)
                store.writeInt(section, "LastResetValue", after);
        }
    }
    SetBillStartDay(store, phoneLineKey, day);
}

PeriodNumbers BillingPeriodNumbersOf(DateTime value, int billDay) {
    PeriodNumbers numbers = PeriodNumbersOf(value);
    if (const auto f = value.fields()) numbers.month = periodMonth(*f, clampDay(billDay)).month;
    return numbers;
}

PeriodNumbers GetBillingPeriodNumbers(ConfigStore& store, std::string_view phoneLineKey) {
    return BillingPeriodNumbersOf(Clock::current().now(), GetBillStartDay(store, phoneLineKey));
}

LimitPeriodBounds LimitPeriodOf(DateTime value, int resetMode, int billDay) {
    const auto f = value.fields();
    if (!f) return {DateTime::invalid(), DateTime::invalid()};
    if (resetMode == kResetMonthly) {
        const int day = clampDay(billDay);
        const YearMonth from = periodMonth(*f, day);
        return {midnight(from, day), midnight(addMonths(from, 1), day)};
    }
    const DateTime today = DateTime::fromFields(f->year, f->month, f->day);
    DateTime start = today - TimeSpan::fromParts(f->weekday, 0, 0, 0);
    DateTime end = start + TimeSpan::fromParts(7, 0, 0, 0);
    const DateTime newYear = DateTime::fromFields(f->year, 1, 1);
    const DateTime nextNewYear = DateTime::fromFields(f->year + 1, 1, 1);
    // A week across New Year is cut in two: if it began on 28 December, 30 December gets 28
    // December to 1 January, and 2 January gets 1 to 4 January.
    if (start < newYear) start = newYear;
    if (nextNewYear.valid() && nextNewYear < end) end = nextNewYear;
    return {start, end};
}

LimitPeriodBounds PreviousMonthlyPeriodOf(DateTime value, int billDay) {
    const LimitPeriodBounds now = LimitPeriodOf(value, kResetMonthly, billDay);
    if (!now.start.valid()) return now;
    // The valid start checked above means the fields are there to read.
    const auto f = now.start.fields();
    const int day = clampDay(billDay);
    return {midnight(addMonths({f->year, f->month}, -1), day), now.start};
}

} // namespace tollwick
