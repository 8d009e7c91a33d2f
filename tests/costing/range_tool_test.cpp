// The week chart's range tool: slots from bar geometry, the drawing states
// with their texts, the end rule and the Apply Range copies.

#include "costing/range_tool.h"

#include <gtest/gtest.h>

namespace tollwick {
namespace {

// The packed form has one byte each for start day, start slot, end day and end slot, highest
// first. 0x00100023 is Monday slot 16 (0800) to Monday slot 35, the half hour that ends at 1800.
TimeRange R(uint32_t packed) { return TimeRange::fromPacked(packed); }

// Turns ranges into plain numbers, so that a whole list, order included, is compared in one step
// and a failure prints readable values.
std::vector<uint32_t> Packed(const std::vector<TimeRange>& ranges) {
    std::vector<uint32_t> out;
    for (TimeRange r : ranges) out.push_back(r.packed());
    return out;
}

TEST(RangeToolTest, SlotsFollowTheBarsGeometry) {
    // Left, top, width, height. Each slot is about 4.17 pixels high, so slots differ in pixel rows
    // and the rounding matters.
    const ChartRect bar{10, 100, 16, 200}; // 200 / 48 is not whole
    struct Case {
        int y;
        // Row 104 is 4 pixels down, 4 * 48 / 200 = 0.96, still slot 0; row 105 gives 1.2, slot 1.
        // Rows above or below the bar are clamped to the first or last slot.
        int slot;
    } cases[] = {{100, 0}, {104, 0}, {105, 1}, {299, 47}, {90, 0}, {400, 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(SlotAtY(bar, c.y), c.slot);
    }
    EXPECT_EQ(SlotTop(bar, 0), 100);
    // Slot 48 is one past the last and gives the bottom edge, which lets a caller take a slot's
    // height as the difference of two tops.
    EXPECT_EQ(SlotTop(bar, 48), 300);
    EXPECT_EQ(SlotTop(bar, 1), 104);
    EXPECT_EQ(SlotTimeText(0), "0000");
    EXPECT_EQ(SlotTimeText(17), "0830");
    EXPECT_EQ(SlotTimeText(47), "2330");

    std::array<ChartRect, kDaysPerWeek> bars;
    // Bars are 16 wide and 30 apart, so Monday covers x 10 to 25 and Tuesday starts at 40.
    for (int d = 0; d < kDaysPerWeek; ++d) bars[d] = {10 + 30 * d, 100, 16, 200};
    EXPECT_EQ(ChartHitAt(bars, 40, 150), (DaySlot{1, 12}));
    EXPECT_FALSE(ChartHitAt(bars, 27, 150)); // between Monday and Tuesday
    // Unlike SlotAtY, the hit test does not clamp: row 300 is the first one past the bar and hits
    // nothing.
    EXPECT_FALSE(ChartHitAt(bars, 40, 300)); // below the bars
    // The keys stand in the order of the RateBand values, so a hit on the third one is Weekend.
    // Row 17 falls in the gap between the second and third.
    std::array<ChartRect, kBandCount> keys{
        {{0, 0, 5, 5}, {0, 10, 5, 5}, {0, 20, 5, 5}, {0, 30, 5, 5}}};
    EXPECT_EQ(KeyHitAt(keys, 2, 22), RateBand::Weekend);
    EXPECT_FALSE(KeyHitAt(keys, 2, 17));
}

// A click names the time at which the range stops, but a range stores its last included slot, so
// the end is one slot earlier, stepping back over midnight and over the start of the week.
TEST(RangeToolTest, AnEndEndsTheRangeAtTheStartOfTheClickedSlot) {
    struct Case {
        DaySlot clicked, end;
    } cases[] = {
        {{0, 36}, {0, 35}}, // Mon 1800: last slot 1730
        {{1, 0}, {0, 47}},  // Tue 0000: Monday's last slot
        {{0, 0}, {6, 47}},  // Mon 0000: Sunday's last slot
        {{1, 1}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked.day * 100 + c.clicked.slot);
        EXPECT_EQ(EndBeforeSlotStart(c.clicked), c.end);
    }
}

// Slot moves carry into the neighbouring day and wrap from Sunday to Monday; day moves keep the
// slot. Two hours are four slots: Friday slot 46 plus 4 is 50, which is Saturday slot 2, 01:00.
TEST(RangeToolTest, TheKeyboardCursorRunsOnThroughTheWeek) {
    struct Case {
        DaySlot from;
        CursorMove move;
        DaySlot to;
        const char* spoken;
    } cases[] = {
        {{0, 16}, CursorMove::NextSlot, {0, 17}, "Monday 08:30"},
        {{0, 47}, CursorMove::NextSlot, {1, 0}, "Tuesday 00:00"},
        {{6, 47}, CursorMove::NextSlot, {0, 0}, "Monday 00:00"},
        {{0, 0}, CursorMove::PreviousSlot, {6, 47}, "Sunday 23:30"},
        {{2, 10}, CursorMove::NextDay, {3, 10}, "Thursday 05:00"},
        {{6, 10}, CursorMove::NextDay, {0, 10}, "Monday 05:00"},
        {{0, 10}, CursorMove::PreviousDay, {6, 10}, "Sunday 05:00"},
        {{4, 46}, CursorMove::TwoHoursOn, {5, 2}, "Saturday 01:00"},
        {{1, 2}, CursorMove::TwoHoursBack, {0, 46}, "Monday 23:00"},
        {{3, 20}, CursorMove::DayStart, {3, 0}, "Thursday 00:00"},
        {{3, 20}, CursorMove::DayEnd, {3, 47}, "Thursday 23:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoken);
        const DaySlot to = MoveCursor(c.from, c.move);
        EXPECT_EQ(to, c.to);
        EXPECT_EQ(CursorText(to), c.spoken);
    }
}

// ClickBar returns true just when the click completes a range, which is the signal to apply it.
// Until then its effect shows in the state, the status and the instruction.
TEST(RangeToolTest, DrawingGoesThroughItsStatesWithTheirTexts) {
    RangeTool tool;
    EXPECT_EQ(tool.instruction(), RangeTool::kChooseKey);
    EXPECT_FALSE(tool.ClickBar({0, 16})); // idle: a bar does nothing
    EXPECT_EQ(tool.state(), RangeTool::State::Idle);

    tool.ClickKey(RateBand::Peak);
    EXPECT_EQ(tool.state(), RangeTool::State::WaitingForStart);
    EXPECT_EQ(tool.status(), "Peak Rate: ");
    EXPECT_TRUE(tool.statusShown());
    EXPECT_EQ(tool.instruction(), RangeTool::kChooseStart);
    tool.ClickKey(RateBand::Other); // a key while drawing changes nothing
    EXPECT_EQ(tool.band(), RateBand::Peak);

    EXPECT_FALSE(tool.ClickBar({0, 16}));
    EXPECT_EQ(tool.state(), RangeTool::State::WaitingForEnd);
    EXPECT_EQ(tool.instruction(), RangeTool::kChooseEnd);
    EXPECT_EQ(tool.status(), "Peak Rate: Mon 0800 - ");
    EXPECT_TRUE(tool.ClickBar({0, 36}));
    EXPECT_EQ(tool.state(), RangeTool::State::Applying);
    EXPECT_EQ(tool.status(), "Peak Rate: Mon 0800 - Mon 1800");
    // The status shows the clicked 1800, slot 36, while the range holds slot 35 (0x23) as its last
    // one.
    EXPECT_EQ(tool.range().packed(), 0x00100023u);
    EXPECT_EQ(tool.instruction(), RangeTool::kChooseKey);
    // The finished range and its status stay until Finish is called; completing the range does not
    // by itself return the tool to Idle.
    tool.Finish();
    EXPECT_EQ(tool.state(), RangeTool::State::Idle);
    EXPECT_FALSE(tool.statusShown());

    // The first pass cancels while waiting for a start, the second after a start has been chosen.
    for (int clicks = 0; clicks < 2; ++clicks) {
        SCOPED_TRACE(clicks);
        tool.ClickKey(RateBand::OffPeak);
        if (clicks) tool.ClickBar({2, 3});
        tool.Cancel();
        EXPECT_EQ(tool.state(), RangeTool::State::Idle);
        EXPECT_FALSE(tool.statusShown());
        EXPECT_EQ(tool.instruction(), RangeTool::kChooseKey);
    }
}

TEST(RangeToolTest, TheWeekendBandTakesOnlyWeekendBars) {
    RangeTool tool;
    tool.ClickKey(RateBand::Weekend);
    EXPECT_FALSE(tool.ClickBar({4, 10})); // Friday start ignored
    EXPECT_EQ(tool.state(), RangeTool::State::WaitingForStart);
    tool.ClickBar({5, 10});
    // Monday 0000 would end the range at Sunday's last slot, yet the click is refused, because the
    // day of the clicked bar decides. The chosen start is kept.
    EXPECT_FALSE(tool.ClickBar({0, 0})); // Monday end ignored
    EXPECT_EQ(tool.state(), RangeTool::State::WaitingForEnd);
    EXPECT_TRUE(tool.ClickBar({6, 20}));
    EXPECT_EQ(tool.range().packed(), 0x050A0613u);
}

TEST(RangeToolTest, TheChoicesOfferedDependOnTheRange) {
    struct Case {
        uint32_t range;
        // The first flag goes with ranges that touch a weekday, the second with those that touch
        // the weekend, so Friday evening to Saturday morning sets both. A long range gets none,
        // since its daily copies would run into each other.
        ApplyOptions options;
    } cases[] = {
        {0x00100023, {true, false, true}},   // Mon 0800-1800
        {0x052C0603, {false, true, true}},   // Sat 2200-Sun 0200
        {0x002E0100, {true, false, true}},   // Mon 2300-Tue 0030
        {0x04240510, {true, true, true}},    // Fri 1800-Sat 0830
        {0x00100110, {false, false, false}}, // 24 hours: long
        {0x00100200, {false, false, false}}, // past the next day: long
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_EQ(AvailableApplyChoices(R(c.range)), c.options);
    }
}

// Each copy moves the range by whole days and keeps its slots. A copy that runs past Sunday
// becomes two ranges, one up to slot 47 and one from Monday slot 0, so seven daily copies can give
// eight entries. The last entry, 0x00000000, is a real range: Monday's first half hour.
TEST(RangeToolTest, CopiesRepeatTheRangeAndSplitAtTheWeeksEnd) {
    struct Case {
        const char* what;
        uint32_t range;
        ApplyChoice choice;
        std::vector<uint32_t> copies;
    } cases[] = {
        {"selected only", 0x00100023, ApplyChoice::SelectedDays, {0x00100023}},
        {"weekdays",
         0x00100023,
         ApplyChoice::AllWeekDays,
         {0x00100023, 0x01100123, 0x02100223, 0x03100323, 0x04100423}},
        {"weekend, Sunday's copy split",
         0x052C0603,
         ApplyChoice::BothWeekendDays,
         {0x052C0603, 0x062C062F, 0x00000003}},
        {"all days, the first half hour of Monday",
         0x002E0100,
         ApplyChoice::AllDays,
         {0x002E0100, 0x012E0200, 0x022E0300, 0x032E0400, 0x042E0500, 0x052E0600, 0x062E062F,
          0x00000000}},
        {"end day before the start day: no copies", 0x04240010, ApplyChoice::AllDays, {}},
        {"end day before the start day, as drawn",
         0x04240010,
         ApplyChoice::SelectedDays,
         {0x04240010}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Packed(RangeCopies(R(c.range), c.choice)), c.copies);
    }
}

} // namespace
} // namespace tollwick
