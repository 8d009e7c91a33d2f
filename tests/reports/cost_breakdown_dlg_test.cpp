/*
 * Checks the cost breakdown dialog against one two-segment call held by the fixture. A test hands
 * the record to the dialog before showing it, then reads back the controls, the chart's layout or
 * its painted pixels. Processing events between show and the checks lets layout and painting take
 * place. The last test runs the dialog modally instead, with its closing input queued beforehand.
 */
#include "reports/cost_breakdown_dlg.h"

#include <QTimer>

#include "costing/key_colours.h"
#include "reports/cost_breakdown_view.h"
#include "support/ui_fixture.h"

namespace tollwick {
namespace {

using namespace cost_breakdown_controls;

class CostBreakdownDlgTest : public test::UiFixture {
protected:
    CostBreakdownDlgTest() {
        record_.phoneLine = "PhoneLine1";
        record_.entryName = "Home";
        record_.startTime = DateTime::fromFields(2026, 12, 14, 17, 40, 0);
        // The lengths add up to the duration, 1200 + 1800 = 3000 s, while the costs add up to 1.10
        // and not to the logged 1.50.
        record_.segments = {{TimeSpan::fromSeconds(1200), 0.8f, 0},
                            {TimeSpan::fromSeconds(1800), 0.3f, 1}};
        record_.duration = TimeSpan::fromSeconds(3000);
        record_.endTime = record_.startTime + record_.duration;
        // A minimum call cost: the total is not the sum of the bars.
        record_.cost = 1.5f;
    }
    CallRecord record_;
};

TEST_F(CostBreakdownDlgTest, ShowsTheChartOfTheSegmentsAndTheTotalAsLogged) {
    CCostBreakdownDlg dialog(*app_);
    dialog.SetRecord(&record_);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "Cost Breakdown");
    EXPECT_EQ(Text(dialog, kTotalCost), "1.50");
    EXPECT_EQ(Text(dialog, "totalCostLabel"), "Total Cost:");
    CCostBreakdownView* chart = dialog.Chart();
    ASSERT_EQ(chart->Layout().bars.size(), 2u);
    EXPECT_EQ(chart->Layout().bars[1].rect.top - chart->Layout().bars[0].rect.top,
              chart->Layout().rowHeight);
    // The chart fills the frame of the design.
    QWidget* frame = Control(dialog, kChartFrame);
    EXPECT_TRUE(frame->contentsRect().contains(chart->geometry()));
    EXPECT_GT(chart->width(), frame->width() - 4);
    ExpectEveryControlNamed(dialog);
    GrabPng(dialog, "cost_breakdown_dialog");
}

TEST_F(CostBreakdownDlgTest, TheStoredKeyColoursPaintTheBars) {
    KeyColours colours = kDefaultKeyColours;
    // Red sits in the low byte and blue in bits 16 to 23, so this value is painted as Rgb{0, 0,
    // 255}.
    colours[0] = 0x00FF0000; // blue Peak
    SaveKeyColours(Store(), colours);
    CCostBreakdownDlg dialog(*app_);
    dialog.SetRecord(&record_);
    dialog.show();
    QCoreApplication::processEvents();
    const ChartBar bar = dialog.Chart()->Layout().bars[0];
    const QImage image = test::Grab(*dialog.Chart());
    EXPECT_EQ(test::PixelAt(image, bar.rect.left + 2, bar.rect.top + 2), (Rgb{0, 0, 255}));
}

TEST_F(CostBreakdownDlgTest, OkEnterAndEscapeClose) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_unknown}) {
        SCOPED_TRACE(key);
        CCostBreakdownDlg dialog(*app_);
        dialog.SetRecord(&record_);
        // exec() blocks, so the input is queued first and delivered by the dialog's own loop.
        // Key_unknown stands for a click on OK.
        QTimer::singleShot(0, &dialog, [&] {
            if (key == Qt::Key_unknown)
                Click(dialog, kOk);
            else
                Key(dialog, key);
        });
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
} // namespace tollwick
