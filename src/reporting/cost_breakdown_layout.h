#pragma once
// Where the cost breakdown chart puts its bars, boundary labels and band
// names, in pixels, from the call's segments and the sizes of its texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "calllog/call_record.h"
#include "platform/datetime.h"

namespace tollwick {

struct ChartRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const ChartRect&) const = default;
};

// Text sizes measured in the chart's fonts and the chart window's client size.
struct ChartMetrics {
    int labelWidth = 0;         // widest rate-band name, horizontal font
    int timeLabelLength = 0;    // longest date or time label, upright font
    int timeLabelThickness = 0; // height of a time label, upright font
    int width = 0;
    int height = 0;
};

struct ChartBar {
    ChartRect rect;
    uint8_t band = 0;
    float cost = 0.0f;
    std::size_t segment = 0; // index in the record's segments
    DateTime start;
    DateTime end;
};

// A boundary between segments (or the call's start or end) at x.
struct ChartBoundary {
    int x = 0;
    DateTime time;
    bool labelled = true; // false where its labels would overlap a neighbour's
    bool dotted = false;  // the dotted line across the rows between two bars
};

struct CostBreakdownLayout {
    double pixelsPerHour = 16;
    int rowHeight = 16;
    int x0 = 0;
    std::vector<ChartBar> bars;
    std::vector<ChartBoundary> boundaries; // the start first
    std::array<ChartRect, 4> bandNameRects{};
};

// The date and time parts of a date-time's text: split at its first space;
// a text without one gives the whole text as both.
struct DateTimeLabels {
    std::string date;
    std::string time;
};
DateTimeLabels SplitDateTimeText(const std::string& text);

// Segments under a second get no bar, no label and no line. A call under a
// second is scaled as if it lasted an hour; a call too long for whole pixels
// per hour is scaled to fit; a window too small for the rows lays out no bars.
CostBreakdownLayout LayoutCostBreakdown(const CallRecord* record, const ChartMetrics& metrics);

} // namespace tollwick
