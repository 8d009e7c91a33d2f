// A process of its own: Qt picks the font for Japanese text by the user's
// language, so this test runs under LANG=ja_JP.UTF-8.
#include "reports/cost_breakdown_view.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "support/call_records.h"
#include "support/locale_guard.h"
#include "support/qt_test_app.h"
#include "support/widget_image.h"

namespace tollwick {
namespace {

double LaidOutHeight(const std::string& text, const QFont& font) {
    QTextLayout layout(QString::fromStdString(text), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.ascent() + line.descent();
}

// Japanese dates and times are partly drawn in a CJK font whose line is taller
// than the chart font's own: each upright label must still keep to its column,
// or the date and time of a boundary, and a neighbour's, run into each other.
TEST(CostBreakdownViewJapanese, EachUprightLabelKeepsToItsColumn) {
    test::QtTestApp();
    test::LocaleGuard locale(LC_TIME, "ja_JP.UTF-8");
    CCostBreakdownView view;
    std::vector<CallSegment> segments;
    for (int i = 0; i < 12; ++i)
        segments.push_back(test::Segment(150 + 20 * i, 0.1f, static_cast<uint8_t>(i % 3)));
    const CallRecord record = test::RecordOf(DateTime::fromFields(2024, 3, 4, 17, 30, 0), segments);
    view.SetRecord(&record);
    view.resize(600, 220);
    view.OnInitialUpdate();
    const QImage image = test::Grab(view);
    test::SaveForReview(view, "cost_breakdown_japanese");

    const int k = view.Metrics().timeLabelThickness;
    std::vector<int> labelled;
    for (const ChartBoundary& b : view.Layout().boundaries) {
        if (!b.labelled) continue;
        const DateTimeLabels labels = SplitDateTimeText(DateTimeText(b.time));
        EXPECT_LE(LaidOutHeight(labels.date, view.UprightFont()), k + 1) << labels.date;
        EXPECT_LE(LaidOutHeight(labels.time, view.UprightFont()), k + 1) << labels.time;
        if (!labelled.empty()) {
            EXPECT_GE(b.x - labelled.back(), 2 * k);
        }
        labelled.push_back(b.x);
    }
    ASSERT_GE(labelled.size(), 3u);

    // No ink over the labels' strip outside the columns of labelled boundaries.
    const int labelsBottom = view.Metrics().timeLabelLength + 8;
    for (int x = 0; x < image.width(); ++x) {
        bool inColumn = false;
        for (const int b : labelled) inColumn = inColumn || (x >= b - k && x < b + k);
        if (inColumn) continue;
        for (int y = 0; y < labelsBottom; ++y)
            ASSERT_GE(qGray(image.pixel(x, y)), 128)
                << "ink outside the labels at " << x << "," << y;
    }
}

// In a chart as low as the dialog's, Japanese labels at the chart font's size
// would leave rows a few pixels high, and the band names run into each other.
TEST(CostBreakdownViewJapanese, LongLabelsLeaveTheRowsRoomForTheBandNames) {
    test::QtTestApp();
    test::LocaleGuard locale(LC_TIME, "ja_JP.UTF-8");
    CCostBreakdownView view;
    const CallRecord record =
        test::RecordOf(DateTime::fromFields(2024, 3, 4, 17, 30, 0),
                       {test::Segment(1800, 0.9f, 0), test::Segment(1800, 0.3f, 1)});
    view.SetRecord(&record);
    view.resize(600, 150);
    view.OnInitialUpdate();
    test::SaveForReview(view, "cost_breakdown_japanese_low");
    EXPECT_GE(view.Layout().rowHeight, QFontMetrics(view.HorizontalFont()).height());
    // The labels still fit above the rows, whole.
    const ChartMetrics& m = view.Metrics();
    EXPECT_LE(m.timeLabelLength + 8 + 4 * view.Layout().rowHeight, 150);
    for (const ChartBoundary& b : view.Layout().boundaries) {
        const DateTimeLabels labels = SplitDateTimeText(DateTimeText(b.time));
        EXPECT_LE(
            QFontMetrics(view.UprightFont()).horizontalAdvance(QString::fromStdString(labels.date)),
            m.timeLabelLength);
    }
}

} // namespace
} // namespace tollwick
