#pragma once
// The week chart's range tool without a window: which slot a point of a day
// bar is, the keyboard cursor over the bars, the four drawing states with
// their instruction and status texts, the end-at-slot-start rule, and the
// copies made by the Apply Range choices.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "costing/rate_band.h"

namespace tollwick {

// A day bar or key square in window pixels; right and bottom excluded.
struct ChartRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool Contains(int x, int y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};

// Slot i of a bar runs from SlotTop(i) to SlotTop(i + 1); SlotTop(48) is the bottom.
int SlotTop(const ChartRect& bar, int slot);
// The slot under a height within the bar (clamped to 0..47).
int SlotAtY(const ChartRect& bar, int y);
// "HHMM" of a slot's start: "0830" for slot 17.
std::string SlotTimeText(int slot);
// "Mon" ... "Sun".
inline constexpr const char* kDayShortNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
std::string DayShortName(int day);

struct DaySlot {
    int day = 0;
    int slot = 0;
    bool operator==(const DaySlot&) const = default;
};

// "Monday" ... "Sunday".
std::string DayName(int day);

// How the keyboard cursor moves over the chart. Half hours run on through the
// week: the next after Monday 23:30 is Tuesday 00:00, the one after Sunday
// 23:30 is Monday 00:00; days wrap from Sunday to Monday and back.
enum class CursorMove {
    PreviousDay,
    NextDay,
    PreviousSlot,
    NextSlot,
    TwoHoursBack,
    TwoHoursOn,
    DayStart, // 00:00 of the same day
    DayEnd,   // 23:30 of the same day
};

DaySlot MoveCursor(DaySlot at, CursorMove move);
// The cursor as spoken: "Monday 08:00".
std::string CursorText(DaySlot at);

// The day and slot under a point of the chart whose bars are Monday to Sunday.
std::optional<DaySlot> ChartHitAt(const std::array<ChartRect, kDaysPerWeek>& bars, int x, int y);
// The key square (band) under a point.
std::optional<RateBand> KeyHitAt(const std::array<ChartRect, kBandCount>& keys, int x, int y);

// An end clicked on a slot ends the range at that slot's start: the last slot
// covered is the one before (Monday 00:00 gives Sunday slot 47).
DaySlot EndBeforeSlotStart(DaySlot clicked);

// The Apply Range choices, in the dialog's order.
enum class ApplyChoice { SelectedDays = 0, AllWeekDays = 1, BothWeekendDays = 2, AllDays = 3 };

// A range of 24 hours or more.
bool IsLongRange(TimeRange range);
struct ApplyOptions {
    bool allWeekDays = true;
    bool bothWeekendDays = true;
    bool allDays = true;
    bool operator==(const ApplyOptions&) const = default;
};
// The copy choices a drawn range allows (the selected days always are).
ApplyOptions AvailableApplyChoices(TimeRange range);
// The ranges a choice adds, in order. A copy that runs past Sunday is split at
// the week's end into its Sunday part and its Monday part. A range whose end
// day comes before its start day makes no copies.
std::vector<TimeRange> RangeCopies(TimeRange range, ApplyChoice choice);

// The range drawing tool: idle, waiting for the start, waiting for the end,
// applying (until the caller has asked Apply Range and calls Finish).
class RangeTool {
public:
    enum class State { Idle = 0, WaitingForStart = 1, WaitingForEnd = 2, Applying = 3 };

    static const char* const kChooseKey;   // idle instruction
    static const char* const kChooseStart; // waiting for the start
    static const char* const kChooseEnd;   // waiting for the end

    State state() const { return state_; }
    RateBand band() const { return band_; }
    // The range drawn; complete once the state is Applying.
    TimeRange range() const { return range_; }
    const std::string& instruction() const { return instruction_; }
    const std::string& status() const { return status_; }
    bool statusShown() const { return statusShown_; }

    // A click on a key square: chooses the band when idle.
    void ClickKey(RateBand band);
    // A click on a day bar at a slot; true when it completed a range (the
    // state is then Applying).
    bool ClickBar(DaySlot clicked);
    // Right button or Esc: back to idle while a range is being drawn.
    void Cancel();
    // After the Apply Range step: back to idle.
    void Finish();

private:
    void BackToIdle();

    State state_ = State::Idle;
    RateBand band_ = RateBand::Peak;
    TimeRange range_;
    std::string instruction_ = kChooseKey;
    std::string status_;
    bool statusShown_ = false;
};

} // namespace tollwick
