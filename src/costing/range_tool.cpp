/*
 * Turns clicks and key presses on the week chart into time ranges of rate bands. Geometry helpers
 * map pixels to half-hour slots, and RangeTool takes a click on a key square, then two on the
 * bars, building the range, its instruction and its status text as it moves from state to state. A
 * completed range stays in the Applying state until Finish is called; RangeCopies can meanwhile
 * spread it over other days.
 */
#include "costing/range_tool.h"

#include <algorithm>
#include <cstdio>

namespace tollwick {
namespace {

constexpr int kMonday = 0;
constexpr int kFriday = 4;
constexpr int kSaturday = 5;
constexpr int kSunday = 6;
constexpr int kLastSlot = kSlotsPerDay - 1;

bool IsWeekDay(int day) { return day >= kMonday && day <= kFriday; }

TimeRange Make(int startDay, int startSlot, int endDay, int endSlot) {
    return {static_cast<uint8_t>(startDay), static_cast<uint8_t>(startSlot),
            static_cast<uint8_t>(endDay), static_cast<uint8_t>(endSlot)};
}

// The range moved to start on day d, split at the end of the week.
void AddCopy(std::vector<TimeRange>& out, TimeRange range, int day) {
    // Moving Monday slot 36 to Tuesday slot 15 onto Sunday gives end = 7, so it becomes Sunday 36
    // to 47 and Monday 0 to 15. The Monday part keeps just the end slot, so the range must end no
    // later than the day after it starts.
    const int end = day + range.endDay - range.startDay;
    if (end > kSunday) {
        out.push_back(Make(day, range.startSlot, kSunday, kLastSlot));
        out.push_back(Make(kMonday, 0, kMonday, range.endSlot));
    } else {
        out.push_back(Make(day, range.startSlot, end, range.endSlot));
    }
}

} // namespace

// Multiplying before dividing keeps rounding from adding up: with a height of 100, slot 48 still
// lands exactly on the bottom.
int SlotTop(const ChartRect& bar, int slot) { return bar.top + slot * bar.height / kSlotsPerDay; }

int SlotAtY(const ChartRect& bar, int y) {
    // A bar without height would divide by zero below. With a height of 96, a point 35 pixels down
    // gives 35 * 48 / 96 = slot 17.
    if (bar.height <= 0) return 0;
    return std::clamp((y - bar.top) * kSlotsPerDay / bar.height, 0, kLastSlot);
}

std::string SlotTimeText(int slot) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d%02d", slot / 2, slot % 2 ? 30 : 0);
    return text;
}

std::string DayShortName(int day) {
    return day >= 0 && day < kDaysPerWeek ? kDayShortNames[day] : "";
}

std::string DayName(int day) {
    static const char* const kNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};
    return day >= 0 && day < kDaysPerWeek ? kNames[day] : "";
}

DaySlot MoveCursor(DaySlot at, CursorMove move) {
    constexpr int kWeekSlots = kDaysPerWeek * kSlotsPerDay;
    int step = 0;
    switch (move) {
    case CursorMove::PreviousDay: step = -kSlotsPerDay; break;
    case CursorMove::NextDay: step = kSlotsPerDay; break;
    case CursorMove::PreviousSlot: step = -1; break;
    case CursorMove::NextSlot: step = 1; break;
    case CursorMove::TwoHoursBack: step = -4; break;
    case CursorMove::TwoHoursOn: step = 4; break;
    case CursorMove::DayStart: return {at.day, 0};
    case CursorMove::DayEnd: return {at.day, kLastSlot};
    }
    // The remainder of a negative number is negative in C++, hence the second one. Two hours back
    // from Monday slot 2 gives -2, then 334, which is Sunday slot 46.
    const int index =
        ((at.day * kSlotsPerDay + at.slot + step) % kWeekSlots + kWeekSlots) % kWeekSlots;
    return {index / kSlotsPerDay, index % kSlotsPerDay};
}

std::string CursorText(DaySlot at) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", at.slot / 2, at.slot % 2 ? 30 : 0);
    return DayName(at.day) + " " + time;
}

std::optional<DaySlot> ChartHitAt(const std::array<ChartRect, kDaysPerWeek>& bars, int x, int y) {
    // The day is the bar's index in the array, and a point between bars gives no hit.
    for (int day = 0; day < kDaysPerWeek; ++day)
        if (bars[day].Contains(x, y)) return DaySlot{day, SlotAtY(bars[day], y)};
    return std::nullopt;
}

std::optional<RateBand> KeyHitAt(const std::array<ChartRect, kBandCount>& keys, int x, int y) {
    for (int band = 0; band < kBandCount; ++band)
        if (keys[band].Contains(x, y)) return kAllBands[band];
    return std::nullopt;
}

DaySlot EndBeforeSlotStart(DaySlot clicked) {
    // Adding 47 modulo 48 steps back one slot: 17 becomes 16 and 0 becomes 47. Only that wrap
    // moves the day back.
    const int slot = (clicked.slot + kLastSlot) % kSlotsPerDay;
    int day = clicked.day;
    if (slot == kLastSlot) day = day == kMonday ? kSunday : day - 1;
    return {day, slot};
}

bool IsLongRange(TimeRange range) {
    // Monday slot 16 to Tuesday slot 16 covers 49 slots and is long; ending at slot 15 it covers
    // 48 and is not. From 49 slots on, copies on neighbouring days would overlap.
    return range.endDay > range.startDay + 1 ||
           (range.endDay == range.startDay + 1 && range.endSlot >= range.startSlot);
}

ApplyOptions AvailableApplyChoices(TimeRange range) {
    const bool isLong = IsLongRange(range);
    // Week days are offered by the start day and the weekend by the end day, so Friday evening to
    // Saturday morning allows both.
    return {
        .allWeekDays = !isLong && IsWeekDay(range.startDay),
        .bothWeekendDays = !isLong && !IsWeekDay(range.endDay),
        .allDays = !isLong,
    };
}

std::vector<TimeRange> RangeCopies(TimeRange range, ApplyChoice choice) {
    if (choice == ApplyChoice::SelectedDays) return {range};
    std::vector<TimeRange> copies;
    // A range that wraps from Sunday to Monday would give AddCopy a negative day span. The
    // selected-days choice has already returned it unchanged. Length is not tested here; callers
    // rely on AvailableApplyChoices for that.
    if (range.endDay < range.startDay) return copies;
    switch (choice) {
    case ApplyChoice::AllWeekDays:
        for (int day = kMonday; day <= kFriday; ++day) AddCopy(copies, range, day);
        break;
    case ApplyChoice::BothWeekendDays:
        for (int day = kSaturday; day <= kSunday; ++day) AddCopy(copies, range, day);
        break;
    case ApplyChoice::AllDays:
        for (int day = kMonday; day <= kSunday; ++day) AddCopy(copies, range, day);
        break;
    case ApplyChoice::SelectedDays: break;
    }
    return copies;
}

const char* const RangeTool::kChooseKey =
    "To add a new range for one of the rates for this call type, click on the square which "
    "represents that rate in the key opposite >>>";
const char* const RangeTool::kChooseStart =
    "Now move over the bar on the correct day which STARTS the range until the time shown is "
    "correct, then click on it. Right-Click or press <Esc> to stop the selection.";
const char* const RangeTool::kChooseEnd =
    "Now move over the bar on the correct day which ENDS the range until the time shown is "
    "correct, then click on it. Right-Click or press <Esc> to stop the selection.";

void RangeTool::ClickKey(RateBand band) {
    // A key click while a range is being drawn or applied is ignored, so the band cannot change
    // under it.
    if (state_ != State::Idle) return;
    band_ = band;
    instruction_ = kChooseStart;
    status_ = std::string(BandName(band)) + ": ";
    statusShown_ = true;
    state_ = State::WaitingForStart;
}

bool RangeTool::ClickBar(DaySlot clicked) {
    const bool weekend = band_ == RateBand::Weekend;
    if (state_ == State::WaitingForStart) {
        // A Weekend range cannot be started or ended by a click on a week day; the click leaves
        // the state as it is, ready for another try.
        if (weekend && IsWeekDay(clicked.day)) return false;
        range_.startDay = static_cast<uint8_t>(clicked.day);
        range_.startSlot = static_cast<uint8_t>(clicked.slot);
        instruction_ = kChooseEnd;
        status_ += DayShortName(clicked.day) + " " + SlotTimeText(clicked.slot) + " - ";
        state_ = State::WaitingForEnd;
        return false;
    }
    if (state_ == State::WaitingForEnd) {
        if (weekend && IsWeekDay(clicked.day)) return false;
        const DaySlot end = EndBeforeSlotStart(clicked);
        range_.endDay = static_cast<uint8_t>(end.day);
        range_.endSlot = static_cast<uint8_t>(end.slot);
        instruction_ = kChooseKey;
        // The status shows the time clicked, not the last slot covered: a click on Monday slot 36
        // stores slot 35 but reads "Mon 1800".
        status_ += DayShortName(clicked.day) + " " + SlotTimeText(clicked.slot);
        state_ = State::Applying;
        return true;
    }
    return false;
}

void RangeTool::Cancel() {
    // Applying is left out on purpose: a completed range is released by Finish alone.
    if (state_ == State::WaitingForStart || state_ == State::WaitingForEnd) BackToIdle();
}

void RangeTool::Finish() { BackToIdle(); }

void RangeTool::BackToIdle() {
    // The band, range and status text keep their old values; the next ClickKey starts the status
    // afresh.
    instruction_ = kChooseKey;
    statusShown_ = false;
    state_ = State::Idle;
}

} // namespace tollwick
