/*
 * Turns a call's segments into pixel geometry for a chart with four band rows. A horizontal scale
 * comes from the call's total duration; the segments are then walked in order, carrying a running
 * time and the previous bar's right edge, and each one of a second or more adds a bar and a
 * boundary. A last pass decides which boundary labels have room.
 */
#include "reporting/cost_breakdown_layout.h"

#include <algorithm>
#include <cmath>

namespace tollwick {

DateTimeLabels SplitDateTimeText(const std::string& text) {
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) return {text, text};
    return {text.substr(0, space), text.substr(space + 1)};
}

namespace {

// Keeps the start and end labels; drops a boundary label that would overlap
// the previous kept one, or the end's.
void SpreadLabels(std::vector<ChartBoundary>& boundaries, int thickness) {
    if (boundaries.size() < 2) return;
    const int room = 2 * thickness;
    int lastX = boundaries.front().x;
    const int endX = boundaries.back().x;
    // With thickness 12 the room is 24: for boundaries at 0, 20, 50 and 60, the one at 20 is too
    // near the start and the one at 50 too near the end, so both lose their labels.
    for (std::size_t i = 1; i + 1 < boundaries.size(); ++i) {
        ChartBoundary& b = boundaries[i];
        b.labelled = b.x - lastX >= room && endX - b.x >= room;
        if (b.labelled) lastX = b.x;
    }
}

} // namespace

CostBreakdownLayout LayoutCostBreakdown(const CallRecord* record, const ChartMetrics& m) {
    CostBreakdownLayout layout;
    const int t = m.timeLabelLength;
    layout.x0 = m.labelWidth + 8;
    if (!record) {
        for (int r = 0; r < 4; ++r)
            layout.bandNameRects[r] = {4, t + r * 16 + 8, m.labelWidth + 4, t + (r + 1) * 16 + 8};
        return layout;
    }

    const long long seconds = record->duration.totalSecondsTruncated();
    const int available = m.width - m.labelWidth - m.timeLabelThickness - 12;
    if (seconds >= 1) {
        // Whole pixels per hour: 500 available pixels and a 5400-second call give trunc(500 / 1.5)
        // = 333.
        layout.pixelsPerHour = std::trunc(available / (static_cast<double>(seconds) / 3600.0));
        // Longer than the width has hours: a fractional scale instead of none.
        if (layout.pixelsPerHour < 1 && available > 0)
            layout.pixelsPerHour = available * 3600.0 / static_cast<double>(seconds);
    } else {
        layout.pixelsPerHour = available;
    }
    layout.rowHeight = (m.height - t - 8) / 4;
    const int r = layout.rowHeight;
    for (int row = 0; row < 4; ++row)
        layout.bandNameRects[row] = {4, t + row * r + 8, m.labelWidth + 4, t + (row + 1) * r + 8};
    // The band name rectangles are already set, so a window too small for bars still gets them.
    if (available <= 0 || r <= 0) return layout;

    DateTime running = record->startTime;
    layout.boundaries.push_back({layout.x0, running, true, false});
    int previousRight = layout.x0;
    for (std::size_t i = 0; i < record->segments.size(); ++i) {
        const CallSegment& segment = record->segments[i];
        const long long segmentSeconds = segment.duration.totalSecondsTruncated();
        if (segmentSeconds <= 0) continue;
        ChartBar bar;
        bar.band = segment.band;
        bar.cost = segment.cost;
        bar.segment = i;
        bar.start = running;
        bar.rect.left = previousRight + 1;
        bar.rect.top = t + segment.band * r + 8;
        // Each width is cut to whole pixels: 1800 seconds at 333 pixels per hour give 166, not
        // 166.5.
        bar.rect.right =
            bar.rect.left +
            static_cast<int>(std::trunc(segmentSeconds * layout.pixelsPerHour / 3600.0));
        bar.rect.bottom = bar.rect.top + r;
        running = running + segment.duration;
        bar.end = running;
        layout.bars.push_back(bar);
        layout.boundaries.push_back({bar.rect.right, running, true, true});
        previousRight = bar.rect.right;
    }
    // The last boundary is the call's end with no bar after it, so it gets no dotted line.
    if (layout.boundaries.size() > 1) layout.boundaries.back().dotted = false;
    SpreadLabels(layout.boundaries, m.timeLabelThickness);
    return layout;
}

} // namespace tollwick
