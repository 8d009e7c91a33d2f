/*
 * Renders cost charts off screen and checks them in two ways: through the geometry the view
 * reports, and through the pixels of a grabbed image. Each test builds a call record from segments
 * given as seconds, cost and rate type, lays the view out, then reads bars and boundaries from its
 * layout to know where to sample. The layout is valid only after OnInitialUpdate, so nothing is
 * sampled before it. Most tests size the view through the fixture; the dark palette test sets up
 * its own.
 */
#include "reports/cost_breakdown_view.h"

#include <gtest/gtest.h>

#include "support/call_records.h"

#include "support/dark_palette.h"
#include "support/locale_guard.h"
#include "support/qt_test_app.h"
#include "support/widget_image.h"

namespace tollwick {
namespace {

using test::RecordOf;
using test::Segment;

// Base classes are constructed before members, so WithQtApp is ready before the view is built; Qt
// needs its application object before any widget exists.
class CostBreakdownViewTest : public ::testing::Test, public test::WithQtApp {
protected:
    // A view whose bars have exactly `available` pixels.
    void Show(const CallRecord& record, int available = 500, int height = 200) {
        view.SetRecord(&record);
        view.resize(100, height);
        // This first pass, at a throwaway width, only yields the metrics. The final width depends
        // on them, so the view is resized and laid out a second time. With a label width of 80 and
        // a thickness of 15, 500 available pixels need 500 + 80 + 15 + 12 = 607.
        view.OnInitialUpdate();
        const ChartMetrics& m = view.Metrics();
        view.resize(available + m.labelWidth + m.timeLabelThickness + 12, height);
        view.OnInitialUpdate();
    }
    // Middle of the row a band is drawn in, at x.
    Rgb RowPixel(const QImage& image, int x, int row) const {
        // Rows start 8 pixels below the upright labels. With labels 50 long and rows 20 high, row
        // 2 starts at 50 + 8 + 40 = 98 and is sampled at y = 111.
        const int top = view.Metrics().timeLabelLength + 8 + row * view.Layout().rowHeight;
        return test::PixelAt(image, x, top + view.Layout().rowHeight / 2 + 3);
    }
    CCostBreakdownView view;
};

// Also used by the dark palette test below: unnamed namespaces in one source file are the same
// namespace.
const DateTime kMonday17 = DateTime::fromFields(2024, 3, 4, 17, 30, 0);

TEST_F(CostBreakdownViewTest, OneHourOfPeakIsOneRedBarOverTheWholeWidth) {
    const CallRecord record = RecordOf(kMonday17, {Segment(3600, 1.8f, 0)});
    Show(record);
    ASSERT_EQ(view.Layout().bars.size(), 1u);
    const ChartBar bar = view.Layout().bars[0];
    EXPECT_EQ(bar.rect.width(), 500);
    const QImage image = test::Grab(view);
    // Three pixels in from either end clears the outline, so the fill itself is read.
    EXPECT_EQ(RowPixel(image, bar.rect.left + 3, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(RowPixel(image, bar.rect.right - 3, 0), (Rgb{255, 0, 0}));
    // Outlined in black; nothing in the Off-Peak row.
    EXPECT_EQ(test::PixelAt(image, bar.rect.left, bar.rect.top + 5), (Rgb{0, 0, 0}));
    EXPECT_EQ(test::PixelAt(image, bar.rect.right - 1, bar.rect.top + 5), (Rgb{0, 0, 0}));
    EXPECT_NE(RowPixel(image, bar.rect.left + 3, 1), (Rgb{0, 0, 0}));
    test::SaveForReview(view, "cost_breakdown_one_hour");
}

TEST_F(CostBreakdownViewTest, PeakIntoOffPeakIsTwoBarsWithADottedLineBetween) {
    const CallRecord record = RecordOf(kMonday17, {Segment(1800, 0.9f, 0), Segment(2400, 0.3f, 1)});
    Show(record);
    ASSERT_EQ(view.Layout().bars.size(), 2u);
    const ChartBar peak = view.Layout().bars[0];
    const ChartBar offPeak = view.Layout().bars[1];
    // A bar's right edge is exclusive, its last column being right - 1. The one free column
    // between the bars, at x = right, holds the divider.
    EXPECT_EQ(offPeak.rect.left, peak.rect.right + 1);
    EXPECT_EQ(view.accessibleDescription(), "Peak Rate: 0.90; Off Peak Rate: 0.30");
    const QImage image = test::Grab(view);
    EXPECT_EQ(RowPixel(image, peak.rect.left + 3, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(RowPixel(image, offPeak.rect.left + 3, 1), (Rgb{255, 255, 0}));
    // The dotted line at the boundary crosses the Weekend row: dots and gaps.
    const int x = peak.rect.right;
    const int weekendTop = view.Metrics().timeLabelLength + 8 + 2 * view.Layout().rowHeight;
    int black = 0;
    for (int y = weekendTop + 2; y < weekendTop + 12; ++y)
        black += test::PixelAt(image, x, y) == Rgb{0, 0, 0};
    // Of the ten pixels sampled, 3 to 8 must be black: a missing line would give 0 and a solid one
    // 10.
    EXPECT_GT(black, 2);
    EXPECT_LT(black, 9);
    test::SaveForReview(view, "cost_breakdown_peak_into_off_peak");
}

TEST_F(CostBreakdownViewTest, CostTextIsTheInverseOfTheKey) {
    // A yellow Off-Peak key gives blue text; a black Other key gives white.
    const CallRecord record =
        RecordOf(kMonday17, {Segment(1800, 8.88f, 1), Segment(1800, 8.88f, 3)});
    Show(record, 500, 260);
    const QImage image = test::Grab(view);
    // Counts exact matches inside the outline. Blended pixels at glyph edges don't match, hence
    // the low threshold.
    const auto countColour = [&](const ChartBar& bar, Rgb colour) {
        int n = 0;
        for (int y = bar.rect.top + 1; y < bar.rect.bottom - 1; ++y)
            for (int x = bar.rect.left + 1; x < bar.rect.right - 1; ++x)
                n += test::PixelAt(image, x, y) == colour;
        return n;
    };
    EXPECT_GT(countColour(view.Layout().bars[0], Rgb{0, 0, 255}), 5);
    EXPECT_GT(countColour(view.Layout().bars[1], Rgb{255, 255, 255}), 5);
}

TEST_F(CostBreakdownViewTest, AMidnightBoundaryIsLabelledWithTheDateAlone) {
    test::LocaleGuard locale(LC_TIME, "en_GB.UTF-8");
    // 23:30 plus 1800 seconds is 00:00 on 5 March, so boundary 1, where the first segment ends,
    // falls on midnight.
    const CallRecord record = RecordOf(DateTime::fromFields(2024, 3, 4, 23, 30, 0),
                                       {Segment(1800, 0.3f, 1), Segment(1800, 0.3f, 1)});
    Show(record);
    const ChartBoundary midnight = view.Layout().boundaries[1];
    EXPECT_EQ(SplitDateTimeText(DateTimeText(midnight.time)).time, "05/03/24");
    // Both upright labels at the boundary carry ink: the date twice.
    const QImage image = test::Grab(view);
    const int k = view.Metrics().timeLabelThickness;
    // Counts black pixels in one upright column, k wide. The two columns of a boundary meet at its
    // x: one spans x - k to x - 1, the other x to x + k - 1.
    const auto inkIn = [&](int left) {
        int n = 0;
        for (int y = 4; y < view.Metrics().timeLabelLength + 4; ++y)
            for (int x = left; x < left + k; ++x) n += test::PixelAt(image, x, y) == Rgb{0, 0, 0};
        return n;
    };
    EXPECT_GT(inkIn(midnight.x - k), 10);
    // The same text drawn twice should leave nearly equal ink; 3 pixels of difference are allowed.
    EXPECT_NEAR(inkIn(midnight.x - k), inkIn(midnight.x), 3);
    test::SaveForReview(view, "cost_breakdown_midnight");
}

TEST_F(CostBreakdownViewTest, AWeekOfSegmentsStaysReadable) {
    std::vector<CallSegment> week;
    // 28 segments of six hours make seven days and 29 boundaries, counting both ends, so fewer
    // than 29 labels means some were dropped for room.
    for (int i = 0; i < 28; ++i)
        week.push_back(Segment(6 * 3600, 1.0f, static_cast<uint8_t>(i % 3)));
    const CallRecord record = RecordOf(kMonday17, week);
    Show(record);
    int labelled = 0;
    for (const ChartBoundary& b : view.Layout().boundaries) labelled += b.labelled;
    EXPECT_LT(labelled, 29);
    EXPECT_GE(labelled, 2);
    test::SaveForReview(view, "cost_breakdown_week");
}

} // namespace
} // namespace tollwick

namespace tollwick {
namespace {

// Under a dark palette the labels, outlines and dividers take the palette's
// text colour, where black would vanish; the bars keep the user's colours.
TEST(CostBreakdownViewDark, LinesAndLabelsFollowThePalette) {
    // There is no fixture here, so the application must be set up before the view is constructed.
    test::QtTestApp();
    test::LocaleGuard locale(LC_TIME, "en_GB.UTF-8");
    CCostBreakdownView view;
    view.setPalette(test::DarkPalette());
    view.setAutoFillBackground(true);
    const CallRecord record = RecordOf(kMonday17, {Segment(1800, 0.9f, 0), Segment(2400, 0.3f, 1)});
    view.SetRecord(&record);
    view.resize(600, 200);
    view.OnInitialUpdate();
    const QImage image = test::Grab(view);
    test::SaveForReview(view, "cost_breakdown_dark");
    // Must equal the text colour of test::DarkPalette, because the pixels are compared exactly.
    const Rgb text{236, 236, 230};
    const ChartBar peak = view.Layout().bars[0];
    EXPECT_EQ(test::PixelAt(image, peak.rect.left, peak.rect.top + 5), text); // outline
    EXPECT_EQ(test::PixelAt(image, peak.rect.left + 3, peak.rect.top + 5), (Rgb{255, 0, 0}));
    // The first boundary's upright labels carry the text colour.
    const int k = view.Metrics().timeLabelThickness;
    const int x0 = view.Layout().boundaries.front().x;
    int ink = 0;
    // Spans both columns of the boundary, so date and time ink are counted together.
    for (int y = 4; y < view.Metrics().timeLabelLength + 4; ++y)
        for (int x = x0 - k; x < x0 + k; ++x) ink += test::PixelAt(image, x, y) == text;
    EXPECT_GT(ink, 10);
    // The dotted divider crosses the Weekend row in the text colour.
    const int weekendTop = view.Metrics().timeLabelLength + 8 + 2 * view.Layout().rowHeight;
    int dots = 0;
    for (int y = weekendTop + 2; y < weekendTop + 12; ++y)
        dots += test::PixelAt(image, peak.rect.right, y) == text;
    EXPECT_GT(dots, 2);
}

} // namespace
} // namespace tollwick
