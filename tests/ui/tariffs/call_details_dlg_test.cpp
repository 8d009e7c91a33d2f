// The Call Details dialog over a started application: ranges drawn with
// mouse clicks or keys on the week chart and applied through Apply Range, the Apply
// mark, saving and reloading, switching call types, and the sub-dialogs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include "app/help.h"
#include "costing/key_colours.h"
#include "costing/range_tool.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "support/dark_palette.h"
#include "support/file_rewrites.h"
#include "support/locale_guard.h"
#include "support/ui_fixture.h"
#include "ui/managers/other_call_types_dlg.h"
#include "ui/tariffs/apply_range_dlg.h"
#include "ui/tariffs/call_details_dlg.h"
#include "ui/tariffs/cost_limit_dlg.h"
#include "ui/tariffs/pick_colours_dlg.h"
#include "ui/widgets/currency_edit.h"

namespace tollwick {
namespace {

namespace names = call_details_controls;

class CallDetailsDlgTest : public test::UiFixture {
protected:
    std::unique_ptr<CCallDetailsDlg> Open() { return OpenDialog<CCallDetailsDlg>(); }
    // The middle of a slot of a day bar, in dialog coordinates.
    static QPoint SlotPoint(CCallDetailsDlg& dialog, int day, int slot) {
        const QRect bar = Control(dialog, names::kDayBars[day])->geometry();
        const ChartRect chart{bar.x(), bar.y(), bar.width(), bar.height()};
        return {bar.center().x(), (SlotTop(chart, slot) + SlotTop(chart, slot + 1)) / 2};
    }
    static void ClickKey(CCallDetailsDlg& dialog, RateBand band) {
        const QRect key = Control(dialog, names::kKeySquares[BandIndex(band)])->geometry();
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, key.center());
    }
    static void ClickSlot(CCallDetailsDlg& dialog, int day, int slot,
                          Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&dialog, button, {}, SlotPoint(dialog, day, slot));
    }
    // The next Apply Range dialog: its enabled options are noted, the choice
    // taken and OK pressed (Cancel when choice is negative).
    void AnswerApplyRange(int choice) {
        QTimer::singleShot(0, [this, choice] {
            auto* ask = qobject_cast<CApplyRangeDlg*>(QApplication::activeModalWidget());
            if (!ask) return;
            namespace a = apply_range_controls;
            const char* radios[] = {a::kSelectedDays, a::kAllWeekDays, a::kBothWeekendDays,
                                    a::kAllDays};
            offered_.clear();
            for (const char* radio : radios) offered_.push_back(Control(*ask, radio)->isEnabled());
            if (choice < 0) return Click(*ask, a::kCancel);
            Click(*ask, radios[choice]);
            Click(*ask, a::kOk);
        });
    }
    // Draws a range: key, start slot, end click; then answers Apply Range.
    void Draw(CCallDetailsDlg& dialog, RateBand band, DaySlot start, DaySlot endClick, int choice) {
        ClickKey(dialog, band);
        ClickSlot(dialog, start.day, start.slot);
        AnswerApplyRange(choice);
        ClickSlot(dialog, endClick.day, endClick.slot);
    }
    static std::vector<uint32_t> AddedSince(const CCallDetailsDlg& dialog, std::size_t from) {
        std::vector<uint32_t> added;
        const auto& log = dialog.Schedule().rangeLog();
        for (std::size_t i = from; i < log.size(); ++i) added.push_back(log[i].range.packed());
        return added;
    }
    std::string Line() { return GetCurrentPhoneLine(Store(), false); }
    std::string Stored(const std::string& key, const char* name) {
        return Store().readString(ScheduleSection(Line(), key), name, "");
    }
    // Runs a sub-dialog opened by the click, driving it from the event loop.
    template <typename Dialog>
    void WithSub(std::function<void(Dialog&)> drive) {
        QTimer::singleShot(0, [drive] {
            if (auto* sub = qobject_cast<Dialog*>(QApplication::activeModalWidget())) drive(*sub);
        });
    }

    std::vector<bool> offered_;
};

TEST_F(CallDetailsDlgTest, TheRatesCaptionNamesTheCurrencyOrLeavesNoGapWithoutOne) {
    const struct {
        const char* locale;
        const char* caption;
    } cases[] = {
        {"C", "Cost Rates (per minute)"},
        {"en_GB.UTF-8", "Cost Rates (\u00a3 per minute)"},
    };
    for (const auto& c : cases) {
        const test::LocaleGuard money(LC_MONETARY, c.locale);
        if (!money.active()) continue;
        auto dialog = Open();
        EXPECT_EQ(Control<QGroupBox>(*dialog, names::kRatesGroup)->title(), QString(c.caption))
            << c.locale;
    }
}

TEST_F(CallDetailsDlgTest, OpensOnLocalCallWithTheDefaultTimetableAndApplyEnabled) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "BT Call Details");
    auto* list = Control<QComboBox>(*dialog, names::kCallTypes);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentText(), "Local Call");
    EXPECT_EQ(dialog->ShownKey(), "Local Call");
    EXPECT_TRUE(Enabled(*dialog, names::kApply));
    const auto* rates = Control<QGroupBox>(*dialog, names::kRatesGroup);
    EXPECT_TRUE(rates->title().startsWith("Cost Rates ("));
    EXPECT_EQ(rates->accessibleName(), rates->title()); // spoken as shown
    EXPECT_FLOAT_EQ(Control<CCurrencyEdit>(*dialog, names::kPeakRate)->GetAmount(), 0.03f);
    EXPECT_FLOAT_EQ(Control<CCurrencyEdit>(*dialog, names::kMinCallCost)->GetAmount(), 0.05f);
    EXPECT_EQ(Text(*dialog, names::kInstruction), RangeTool::kChooseKey);
    EXPECT_FALSE(Shown(*dialog, names::kStatus));
    EXPECT_EQ(dialog->Schedule().bandGrid()[0][16], BandIndex(RateBand::Peak));
    ExpectEveryControlNamed(*dialog);
    const QImage picture = GrabPng(*dialog, "call-details-default");
    // Monday 09:00 is painted red (Peak), Saturday noon white (Weekend).
    EXPECT_EQ(picture.pixelColor(SlotPoint(*dialog, 0, 18)), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(SlotPoint(*dialog, 5, 24)), QColor(255, 255, 255));

    // OK stores the default timetable's runs and the call type last viewed.
    Click(*dialog, names::kOk);
    EXPECT_EQ(Store().readInt(ScheduleSection(Line(), "Local Call"), "NumPeakTimeRanges", 0), 5);
    EXPECT_EQ(Store().readString(CostingsSection(Line()), "Last Viewed Call Type", ""),
              "Local Call");
}

// The half-hour ticks and the key squares' outlines take the palette's text
// colour, so a dark theme shows them; the bands keep the user's colours.
TEST_F(CallDetailsDlgTest, TicksAndKeyOutlinesFollowADarkPalette) {
    auto dialog = std::make_unique<CCallDetailsDlg>(*app_);
    dialog->setPalette(test::DarkPalette());
    dialog->show();
    QCoreApplication::processEvents();
    const QImage picture = GrabPng(*dialog, "call-details-dark");
    const QRect monday = Control(*dialog, names::kDayBars[0])->geometry();
    const ChartRect chart{monday.x(), monday.y(), monday.width(), monday.height()};
    EXPECT_EQ(picture.pixelColor(monday.left() - 2, SlotTop(chart, 2)), test::kDarkWindowText);
    EXPECT_EQ(picture.pixelColor(SlotPoint(*dialog, 0, 18)), QColor(255, 0, 0));
    // The Other square is black by default: its outline still shows.
    const QRect other = Control(*dialog, names::kKeySquares[3])->geometry();
    EXPECT_EQ(picture.pixelColor(other.topLeft() + QPoint(other.width() / 2, 0)),
              test::kDarkWindowText);
}

struct KeyPress {
    Qt::Key key;
    int times = 1;
};

// One range drawn, by the mouse and by keys, and what it must add.
struct Drawing {
    const char* what;
    RateBand band;
    DaySlot start, endClick;    // the mouse's clicks
    std::vector<KeyPress> keys; // on the chart, its cursor starting at Monday 00:00
    int choice;
    std::vector<bool> offered;
    std::vector<uint32_t> added;
    const char* status;
};

const std::vector<Drawing>& Drawings() {
    static const std::vector<Drawing> drawings = {
        {"Peak Mon 0800-1800 to all week days",
         RateBand::Peak,
         {0, 16},
         {0, 36},
         {{Qt::Key_1}, {Qt::Key_Down, 16}, {Qt::Key_Space}, {Qt::Key_Down, 20}, {Qt::Key_Return}},
         1,
         {true, true, false, true},
         {0x00100023, 0x01100123, 0x02100223, 0x03100323, 0x04100423},
         "Peak Rate: Mon 0800 - Mon 1800"},
        {"Off-Peak Sat 2200-Sun 0200 to both weekend days",
         RateBand::OffPeak,
         {5, 44},
         {6, 4},
         {{Qt::Key_2},
          {Qt::Key_Left, 2},
          {Qt::Key_End},
          {Qt::Key_Up, 3},
          {Qt::Key_Space},
          {Qt::Key_Down, 8},
          {Qt::Key_Space}},
         2,
         {true, false, true, true},
         {0x052C0603, 0x062C062F, 0x00000003},
         "Off Peak Rate: Sat 2200 - Sun 0200"},
        {"Mon 2300-Tue 0030 to all days",
         RateBand::Other,
         {0, 46},
         {1, 1},
         {{Qt::Key_4},
          {Qt::Key_End},
          {Qt::Key_Up},
          {Qt::Key_Enter},
          {Qt::Key_Down, 3},
          {Qt::Key_Enter}},
         3,
         {true, true, false, true},
         {0x002E0100, 0x012E0200, 0x022E0300, 0x032E0400, 0x042E0500, 0x052E0600, 0x062E062F,
          0x00000000},
         "Other Rate: Mon 2300 - Tue 0030"},
        {"an end at 0000 ends with the day before's last slot",
         RateBand::Peak,
         {1, 40},
         {2, 0},
         {{Qt::Key_1},
          {Qt::Key_Right},
          {Qt::Key_PageDown, 10},
          {Qt::Key_Space},
          {Qt::Key_PageDown, 2},
          {Qt::Key_Space}},
         0,
         {true, true, false, true},
         {0x0128012F},
         "Peak Rate: Tue 2000 - Wed 0000"},
    };
    return drawings;
}

TEST_F(CallDetailsDlgTest, RangesDrawnWithTheMouseOrKeysAreCopiedAsChosen) {
    for (const bool byKeys : {false, true}) {
        for (const Drawing& d : Drawings()) {
            SCOPED_TRACE(std::string(d.what) + (byKeys ? ", by keys" : ", by the mouse"));
            auto dialog = Open();
            Click(*dialog, names::kApply); // saved: Apply off
            ASSERT_FALSE(Enabled(*dialog, names::kApply));
            const std::size_t before = dialog->Schedule().rangeLog().size();
            if (byKeys) {
                QWidget* chart = Control(*dialog, names::kWeekChart);
                ASSERT_NE(chart, nullptr);
                AnswerApplyRange(d.choice);
                for (const KeyPress& press : d.keys)
                    for (int i = 0; i < press.times; ++i) Key(*chart, press.key);
            } else {
                ClickKey(*dialog, d.band);
                EXPECT_TRUE(Shown(*dialog, names::kStatus));
                EXPECT_EQ(Text(*dialog, names::kInstruction), RangeTool::kChooseStart);
                ClickSlot(*dialog, d.start.day, d.start.slot);
                EXPECT_EQ(Text(*dialog, names::kInstruction), RangeTool::kChooseEnd);
                AnswerApplyRange(d.choice);
                ClickSlot(*dialog, d.endClick.day, d.endClick.slot);
                EXPECT_EQ(Text(*dialog, names::kInstruction), RangeTool::kChooseKey);
            }
            EXPECT_EQ(offered_, d.offered);
            EXPECT_EQ(AddedSince(*dialog, before), d.added);
            EXPECT_EQ(Text(*dialog, names::kStatus), d.status);
            EXPECT_FALSE(Shown(*dialog, names::kStatus));
            EXPECT_EQ(dialog->Tool().state(), RangeTool::State::Idle);
            EXPECT_TRUE(Enabled(*dialog, names::kApply));
            EXPECT_TRUE(dialog->isVisible()); // Enter on the chart is not OK
            dialog->reject();
        }
    }
}

TEST_F(CallDetailsDlgTest, TheChartAndKeySquaresAreTabStopsThatSayWhereTheCursorIs) {
    auto dialog = Open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QWidget* chart = Control(*dialog, names::kWeekChart);
    Control(*dialog, names::kMinCallCost)->setFocus();
    std::vector<std::string> order;
    for (int i = 0; i < 6; ++i) {
        Key(*QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{names::kWeekChart, names::kKeySquares[0],
                                               names::kKeySquares[1], names::kKeySquares[2],
                                               names::kKeySquares[3], names::kOk}));

    // Space on a key square is a click on it, and the start is chosen next.
    QWidget* weekendKey = Control(*dialog, names::kKeySquares[2]);
    weekendKey->setFocus();
    Key(*weekendKey, Qt::Key_Space);
    EXPECT_EQ(dialog->Tool().state(), RangeTool::State::WaitingForStart);
    EXPECT_EQ(Text(*dialog, names::kInstruction), RangeTool::kChooseStart);
    EXPECT_EQ(QApplication::focusWidget(), chart);
    EXPECT_EQ(chart->accessibleName(), "Week chart");
    EXPECT_TRUE(chart->accessibleDescription().startsWith(
        "Monday 00:00. Weekend Rate: choose the start. Left and Right change the day"));

    // The Weekend band's rules hold for keys as for clicks.
    Key(*chart, Qt::Key_Space); // Monday: ignored
    EXPECT_EQ(dialog->Tool().state(), RangeTool::State::WaitingForStart);
    for (int i = 0; i < 5; ++i) Key(*chart, Qt::Key_Right);
    for (int i = 0; i < 17; ++i) Key(*chart, Qt::Key_Down);
    EXPECT_EQ(dialog->ChartCursor(), (DaySlot{5, 17}));
    EXPECT_EQ(Text(*dialog, names::kTimeAtCursor), "0830");
    Key(*chart, Qt::Key_Space);
    EXPECT_EQ(Text(*dialog, names::kStatus), "Weekend Rate: Sat 0830 - ");
    EXPECT_TRUE(chart->accessibleDescription().startsWith(
        "Saturday 08:30. Weekend Rate: Sat 0830, choose the end. "));
    Key(*chart, Qt::Key_1); // a key while drawing changes nothing
    EXPECT_EQ(dialog->Tool().band(), RateBand::Weekend);
    Key(*chart, Qt::Key_Down, Qt::NoModifier);
    for (int i = 0; i < 3; ++i) Key(*chart, Qt::Key_PageDown);
    const QImage picture = GrabPng(*dialog, "call-details-keyboard");
    // The cursor at Saturday 15:00 is outlined in black over the Weekend colour.
    const QRect saturday = Control(*dialog, names::kDayBars[5])->geometry();
    const ChartRect bar{saturday.x(), saturday.y(), saturday.width(), saturday.height()};
    EXPECT_EQ(picture.pixelColor(saturday.x() + 1, SlotTop(bar, 30)), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(saturday.center().x(), (SlotTop(bar, 30) + SlotTop(bar, 31)) / 2),
              QColor(255, 255, 255));

    // Esc on the chart stops the drawing and never closes the dialog.
    Key(*chart, Qt::Key_Escape);
    EXPECT_EQ(dialog->Tool().state(), RangeTool::State::Idle);
    EXPECT_FALSE(Shown(*dialog, names::kStatus));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(chart->accessibleDescription().startsWith("Saturday 15:00. Left and Right"));
}

TEST_F(CallDetailsDlgTest, SavingStoresTheDrawnChartAndAReloadShowsIt) {
    auto dialog = Open();
    // Other over Wednesday 12:00-14:00, on that day only.
    Draw(*dialog, RateBand::Other, {2, 24}, {2, 28}, 0);
    EXPECT_TRUE(Enabled(*dialog, names::kApply));
    auto* peak = Control<CCurrencyEdit>(*dialog, names::kPeakRate);
    peak->SetAmount(0.10f);
    const RateSchedule::BandGrid drawn = dialog->Schedule().bandGrid();
    GrabPng(*dialog, "call-details-drawn");

    test::FileRewrites rewrites(Store().filePath());
    Click(*dialog, names::kOk);
    EXPECT_EQ(rewrites.take(), 1); // one OK, one rewrite of the store
    dialog.reset();

    const std::string key = "Local Call";
    EXPECT_EQ(Stored(key, "Peak Rate"), "0.100000");
    EXPECT_EQ(Store().readInt(ScheduleSection(Line(), key), "NumOtherTimeRanges", 0), 1);
    EXPECT_EQ(Stored(key, "Other Rate Range1"), "0218021B");
    // Wednesday's Peak is cut in two around it.
    EXPECT_EQ(Store().readInt(ScheduleSection(Line(), key), "NumPeakTimeRanges", 0), 6);
    EXPECT_EQ(Stored(key, "Peak Rate Range3"), "02100217");
    EXPECT_EQ(Stored(key, "Peak Rate Range4"), "021C0223");

    auto again = Open();
    EXPECT_EQ(again->Schedule().bandGrid(), drawn);
    EXPECT_FALSE(Enabled(*again, names::kApply));
    EXPECT_FLOAT_EQ(Control<CCurrencyEdit>(*again, names::kPeakRate)->GetAmount(), 0.10f);
}

TEST_F(CallDetailsDlgTest, TypedAmountsCountWhenOkTakesNoFocus) {
    auto dialog = Open();
    auto* peak = Control<CCurrencyEdit>(*dialog, names::kPeakRate);
    peak->setFocus();
    peak->setCursorPosition(static_cast<int>(peak->text().size()));
    Key(*peak, Qt::Key_Left, Qt::ShiftModifier);
    Key(*peak, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(peak, "10");
    dialog->OnOk(); // as a screen reader presses it: the field keeps the focus
    EXPECT_EQ(Stored("Local Call", "Peak Rate"), "0.100000");
}

TEST_F(CallDetailsDlgTest, TheWeekendBandTakesOnlyWeekendBarsAndDrawingCanBeStopped) {
    auto dialog = Open();
    ClickKey(*dialog, RateBand::Weekend);
    ClickSlot(*dialog, 2, 10); // Wednesday: ignored
    EXPECT_EQ(dialog->Tool().state(), RangeTool::State::WaitingForStart);
    ClickSlot(*dialog, 5, 10);
    ClickSlot(*dialog, 0, 0); // Monday: ignored
    EXPECT_EQ(dialog->Tool().state(), RangeTool::State::WaitingForEnd);
    EXPECT_EQ(Text(*dialog, names::kStatus), "Weekend Rate: Sat 0500 - ");

    Key(*Control(*dialog, names::kPeakRate), Qt::Key_Escape); // Esc stops, never closes
    EXPECT_EQ(dialog->Tool().state(), RangeTool::State::Idle);
    EXPECT_FALSE(Shown(*dialog, names::kStatus));
    EXPECT_TRUE(dialog->isVisible());
    Key(*dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());

    ClickKey(*dialog, RateBand::Peak);
    ClickSlot(*dialog, 1, 3, Qt::RightButton);
    EXPECT_EQ(dialog->Tool().state(), RangeTool::State::Idle);
    EXPECT_EQ(Text(*dialog, names::kInstruction), RangeTool::kChooseKey);

    // Cancel in Apply Range adds nothing.
    const std::size_t before = dialog->Schedule().rangeLog().size();
    Draw(*dialog, RateBand::Peak, {1, 3}, {1, 5}, -1);
    EXPECT_EQ(dialog->Schedule().rangeLog().size(), before);
    EXPECT_EQ(dialog->Tool().state(), RangeTool::State::Idle);

    // The time under the cursor follows the mouse over the bars.
    QTest::mouseMove(dialog.get(), SlotPoint(*dialog, 3, 17));
    EXPECT_EQ(Text(*dialog, names::kTimeAtCursor), "0830");
}

TEST_F(CallDetailsDlgTest, SwitchingCallTypesAsksToApplyChanges) {
    {
        auto dialog = Open();
        Click(*dialog, names::kApply);
        Control<CCurrencyEdit>(*dialog, names::kPeakRate)->SetAmount(0.5f);
        ASSERT_TRUE(Enabled(*dialog, names::kApply));
        PresetAnswers({MessageAnswer::No});
        Control<QComboBox>(*dialog, names::kCallTypes)->setCurrentIndex(0);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "Apply changes to Local Call?");
        EXPECT_EQ(Boxes()[0].caption, "Apply changes?");
        EXPECT_EQ(dialog->ShownKey(), "National Call");
        EXPECT_EQ(Stored("Local Call", "Peak Rate"), "0.030000"); // discarded

        Control<CCurrencyEdit>(*dialog, names::kPeakRate)->SetAmount(0.25f);
        PresetAnswers({MessageAnswer::Yes});
        Control<QComboBox>(*dialog, names::kCallTypes)->setCurrentIndex(2);
        EXPECT_EQ(Stored("National Call", "Peak Rate"), "0.250000");
        EXPECT_EQ(dialog->ShownKey(), "Low Call");
        Click(*dialog, names::kApply);
        Control<QComboBox>(*dialog, names::kCallTypes)->setCurrentIndex(3); // nothing to ask
        EXPECT_EQ(Boxes().size(), 2u);
        Click(*dialog, names::kCancel); // Last Viewed is not written
    }
    EXPECT_EQ(Store().readString(CostingsSection(Line()), "Last Viewed Call Type", "none"), "none");

    // The call type last viewed opens again; a spare slot's key gives Local Call.
    const int slot = AddOtherCallType(Store(), "Mobile");
    Store().writeString(CostingsSection(Line()), "Last Viewed Call Type", OtherCallTypeKey(slot));
    EXPECT_EQ(Open()->ShownKey(), "Other Call 1");
    DeleteOtherCallType(Store(), slot);
    EXPECT_EQ(Open()->ShownKey(), "Local Call");
}

TEST_F(CallDetailsDlgTest, CostLimitIsTakenBackAndItsResetWrittenAtOnce) {
    SetLimitTotals("Local Call", 3.5f, TimeSpan::fromParts(0, 2, 0, 0));
    auto dialog = Open();
    Click(*dialog, names::kApply);
    WithSub<CCostLimitDlg>([](CCostLimitDlg& limit) {
        namespace c = cost_limit_controls;
        Click(limit, c::kCostLimit);
        EXPECT_TRUE(limit.ResetRequested()); // another type restarts the totals
        Control<CCurrencyEdit>(limit, c::kCostLimitField)->SetAmount(2.0f);
        Click(limit, c::kOk);
    });
    Click(*dialog, names::kCostLimit);
    EXPECT_EQ(dialog->Schedule().GetLimitType(), kCostLimit);
    EXPECT_FLOAT_EQ(dialog->Schedule().GetCostLimit(), 2.0f);
    EXPECT_EQ(dialog->Schedule().GetCostRateLimitFlags(), 0xF);
    EXPECT_TRUE(Enabled(*dialog, names::kApply));
    EXPECT_EQ(Stored("Local Call", "TotalCost"), "0.000000");
    EXPECT_EQ(Stored("Local Call", "TotalHours"), "0 0 0 0");
    EXPECT_EQ(Store().readInt(ScheduleSection(Line(), "Local Call"), "LimitType", 0), 0);
    Click(*dialog, names::kOk);
    EXPECT_EQ(Store().readInt(ScheduleSection(Line(), "Local Call"), "LimitType", 0), 2);
    EXPECT_EQ(Stored("Local Call", "CostLimit"), "2.000000");
}

TEST_F(CallDetailsDlgTest, KeyColoursAreWrittenAtOnceWithoutTouchingApply) {
    auto dialog = Open();
    Click(*dialog, names::kApply);
    WithSub<CPickColoursDlg>([](CPickColoursDlg& pick) {
        // Peak becomes green.
        QTest::mouseClick(&pick, Qt::LeftButton, {}, pick.SwatchRect(0, 2).center());
        Click(pick, pick_colours_controls::kOk);
    });
    Click(*dialog, names::kChangeKeyColours);
    EXPECT_EQ(LoadKeyColours(Store())[0], 0x00FF00u);
    EXPECT_FALSE(Enabled(*dialog, names::kApply));
    const QImage picture = test::Grab(*dialog);
    EXPECT_EQ(picture.pixelColor(SlotPoint(*dialog, 0, 18)), QColor(0, 255, 0));
}

TEST_F(CallDetailsDlgTest, OtherCallTypesRefillsTheListAndLoadsTheChosenType) {
    auto dialog = Open();
    WithSub<COtherCallTypesDlg>([this](COtherCallTypesDlg& types) {
        AddOtherCallType(Store(), "Mobile"); // as if added there
        types.accept();
    });
    Click(*dialog, names::kOtherCallTypes);
    auto* list = Control<QComboBox>(*dialog, names::kCallTypes);
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->currentText(), "Local Call");
    EXPECT_EQ(dialog->ShownKey(), "Local Call");
}

TEST_F(CallDetailsDlgTest, ATypeDeletedInOtherCallTypesIsNotShownOrSavedAgain) {
    const int slot = AddOtherCallType(Store(), "Mobile");
    Store().writeString(CostingsSection(Line()), "Last Viewed Call Type", OtherCallTypeKey(slot));
    auto dialog = Open();
    ASSERT_EQ(dialog->ShownKey(), "Other Call 1");
    WithSub<COtherCallTypesDlg>([this, slot](COtherCallTypesDlg& types) {
        DeleteOtherCallType(Store(), slot); // as if deleted there
        types.reject();                     // closed with the close box
    });
    Click(*dialog, names::kOtherCallTypes);
    EXPECT_EQ(Control<QComboBox>(*dialog, names::kCallTypes)->count(), 4);
    EXPECT_EQ(dialog->ShownKey(), "Local Call");
    Click(*dialog, names::kOk);
    EXPECT_FALSE(
        Store().keyExists(std::string(kAppKeyPath) + ScheduleSection(Line(), "Other Call 1")));
}

TEST_F(CallDetailsDlgTest, ACloseRequestClosesTheOpenSubDialogFirst) {
    auto dialog = Open();
    bool subWasOpen = false;
    WithSub<CCostLimitDlg>([&](CCostLimitDlg&) {
        subWasOpen = dialog->OpenSubDialog() != nullptr;
        dialog->reject();
    });
    Click(*dialog, names::kCostLimit);
    EXPECT_TRUE(subWasOpen);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->Schedule().GetLimitType(), kNoLimit);
}

TEST_F(CallDetailsDlgTest, EachWindowHasItsHelpPage) {
    CCallDetailsDlg details(*app_);
    CApplyRangeDlg apply(*app_);
    CPickColoursDlg pick(*app_);
    CCostLimitDlg limit(*app_, {});
    EXPECT_EQ(HelpPageFor(HelpContextOf(&details)), "call-details.html");
    EXPECT_EQ(HelpPageFor(HelpContextOf(&apply)), "apply-range.html");
    EXPECT_EQ(HelpPageFor(HelpContextOf(&pick)), "pick-colours.html");
    EXPECT_EQ(HelpPageFor(HelpContextOf(&limit)), "cost-limit.html");
}

TEST_F(CallDetailsDlgTest, TheMainWindowsCostingsButtonRunsIt) {
    bool opened = false;
    WithSub<CCallDetailsDlg>([&](CCallDetailsDlg& details) {
        opened = true;
        details.reject();
    });
    Click(MainWindow(), main_controls::kCostings);
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace tollwick
