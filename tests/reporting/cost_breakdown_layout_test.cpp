/*
 * Checks the pixel geometry that LayoutCostBreakdown derives from a call record: bars, the
 * boundaries between them and the labels on those boundaries. The layout tests build a record with
 * RecordOf, starting at kMonday9, and lay it out with kMetrics or a smaller window. The last test
 * splits the text of a date and time, with no chart involved.
 */
#include "reporting/cost_breakdown_layout.h"

#include <gtest/gtest.h>

#include "support/call_records.h"

namespace tollwick {
namespace {

using test::RecordOf;
using test::Segment;

// Sizes that give 500 pixels of bars and rows of 20 pixels.
constexpr ChartMetrics kMetrics{.labelWidth = 80,
                                .timeLabelLength = 60,
                                .timeLabelThickness = 18,
                                .width = 500 + 80 + 18 + 12,
                                .height = 60 + 8 + 4 * 20};

const DateTime kMonday9 = DateTime::fromFields(2024, 3, 4, 9, 0, 0);

TEST(CostBreakdownLayout, BarsFollowTheirSegmentsAcrossTheRows) {
    struct Case {
        const char* name;
        std::vector<CallSegment> segments;
        std::vector<ChartRect> bars;
        std::vector<bool> dotted; // per boundary after the start
    };
    // The chart starts 8 pixels right of the 80 pixel labels, and its first row 8 below the 60
    // pixel time labels, at y = 68. Band n has its top at 68 + 20 * n: band 1 at 88, band 5 at
    // 168.
    const int x0 = 88;
    // Half an hour at 500 pixels per hour is 250 wide. A bar starts one pixel after its boundary,
    // so the first covers x0 + 1 to x0 + 251 and the second x0 + 252 to x0 + 502. The middle
    // segment of zero seconds adds neither a bar nor a boundary.
    const std::vector<Case> cases = {
        {"one hour of Peak fills the width",
         {Segment(3600, 1.8f, 0)},
         {{x0 + 1, 68, x0 + 501, 88}},
         {false}},
        {"Peak into Off-Peak",
         {Segment(1800, 0.9f, 0), Segment(1800, 0.3f, 1)},
         {{x0 + 1, 68, x0 + 251, 88}, {x0 + 252, 88, x0 + 502, 108}},
         {true, false}},
        {"a segment under a second leaves no gap",
         {Segment(1800, 0.9f, 0), Segment(0, 0.0f, 2), Segment(1800, 0.3f, 1)},
         {{x0 + 1, 68, x0 + 251, 88}, {x0 + 252, 88, x0 + 502, 108}},
         {true, false}},
        {"a band above 3 is drawn in its own row",
         {Segment(3600, 1.0f, 5)},
         {{x0 + 1, 168, x0 + 501, 188}},
         {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallRecord record = RecordOf(kMonday9, c.segments);
        const CostBreakdownLayout layout = LayoutCostBreakdown(&record, kMetrics);
        EXPECT_EQ(layout.pixelsPerHour, 500);
        EXPECT_EQ(layout.rowHeight, 20);
        ASSERT_EQ(layout.bars.size(), c.bars.size());
        for (std::size_t i = 0; i < c.bars.size(); ++i) EXPECT_EQ(layout.bars[i].rect, c.bars[i]);
        // One boundary more than the flags: the start of the call comes first, and its line style
        // is not checked.
        ASSERT_EQ(layout.boundaries.size(), c.dotted.size() + 1);
        EXPECT_EQ(layout.boundaries.front().x, x0);
        for (std::size_t i = 0; i < c.dotted.size(); ++i)
            EXPECT_EQ(layout.boundaries[i + 1].dotted, c.dotted[i]);
        // Rounded seconds absorb tiny differences between floating point times.
        EXPECT_EQ((layout.boundaries.back().time - record.endTime).totalSecondsRounded(), 0);
    }
}

TEST(CostBreakdownLayout, ScalesThatWouldFailStillFitTheWindow) {
    struct Case {
        const char* name;
        std::vector<CallSegment> segments;
        ChartMetrics metrics;
        std::size_t bars;
    };
    // Both sides are below what the labels alone take: 50 against 80 wide, 30 against 60 high.
    ChartMetrics tiny = kMetrics;
    tiny.width = 50;
    tiny.height = 30;
    const std::vector<Case> cases = {
        {"a call under a second draws nothing", {Segment(0, 0.1f, 0)}, kMetrics, 0},
        {"a call longer than the width has hours",
         {Segment(40 * 24 * 3600, 50.0f, 1)},
         kMetrics,
         1},
        {"a window too small for the chart", {Segment(3600, 1.0f, 0)}, tiny, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallRecord record = RecordOf(kMonday9, c.segments);
        const CostBreakdownLayout layout = LayoutCostBreakdown(&record, c.metrics);
        ASSERT_EQ(layout.bars.size(), c.bars);
        // Runs for the 40 day call alone: its 960 hours on 500 pixels leave less than one pixel
        // per hour.
        for (const ChartBar& bar : layout.bars) {
            EXPECT_GT(bar.rect.width(), 0);
            EXPECT_LE(bar.rect.right, c.metrics.width);
        }
    }
}

TEST(CostBreakdownLayout, LabelsThatWouldOverlapAreLeftOutButTheEndsStay) {
    // A week of half-hour segments alternating bands: 336 boundaries in 500 px.
    std::vector<CallSegment> week;
    // Half an hour is about 1.5 pixels wide here: 500 pixels for 168 hours.
    for (int i = 0; i < 336; ++i) week.push_back(Segment(1800, 0.1f, static_cast<uint8_t>(i % 2)));
    const CallRecord record = RecordOf(kMonday9, week);
    const CostBreakdownLayout layout = LayoutCostBreakdown(&record, kMetrics);
    ASSERT_EQ(layout.boundaries.size(), 337u);
    EXPECT_TRUE(layout.boundaries.front().labelled);
    EXPECT_TRUE(layout.boundaries.back().labelled);
    // Far enough left for the first label to pass the distance check.
    int lastX = -1000;
    for (const ChartBoundary& b : layout.boundaries) {
        if (!b.labelled) continue;
        EXPECT_GE(b.x - lastX, 2 * kMetrics.timeLabelThickness);
        lastX = b.x;
    }
}

TEST(CostBreakdownLayout, DateTimeTextSplitsAtItsFirstSpace) {
    EXPECT_EQ(SplitDateTimeText("28/12/88 12:38:38").date, "28/12/88");
    EXPECT_EQ(SplitDateTimeText("28/12/88 12:38:38").time, "12:38:38");
    // Midnight writes the date alone: both labels show it.
    EXPECT_EQ(SplitDateTimeText("05/03/24").date, "05/03/24");
    EXPECT_EQ(SplitDateTimeText("05/03/24").time, "05/03/24");
}

} // namespace
} // namespace tollwick
