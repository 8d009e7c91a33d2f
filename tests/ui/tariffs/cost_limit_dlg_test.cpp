// The Cost Limit dialog: its two layouts in the same rectangles, the limit
// type radios with their reset, the hours range check and the spin.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <string>

#include "support/ui_fixture.h"
#include "ui/tariffs/cost_limit_dlg.h"
#include "ui/widgets/currency_edit.h"

namespace tollwick {
namespace {

namespace names = cost_limit_controls;

// Limit types in these tests are 0 for none, 1 for hours and 2 for cost. countedBands is a bit
// mask, so 0x3 counts two bands. The fields not set here, such as the costs and the reset mode,
// keep the defaults of CostLimitValues.
CostLimitValues Values(int limitType, int hoursLimit = 1, int countedBands = 0,
                       TimeSpan totalHours = {}) {
    CostLimitValues values;
    values.limitType = limitType;
    values.hoursLimit = hoursLimit;
    values.countedBands = countedBands;
    values.totalHours = totalHours;
    return values;
}

class CostLimitDlgTest : public test::UiFixture {
protected:
    // The caller owns the dialog, so a loop that opens one per case destroys it at the end of each
    // pass.
    std::unique_ptr<CCostLimitDlg> Open(const CostLimitValues& values) {
        auto dialog = std::make_unique<CCostLimitDlg>(*app_, values);
        dialog->show();
        // Delivers the pending show, layout and focus events, so that tests can read geometry and
        // the focus widget straight away.
        QCoreApplication::processEvents();
        return dialog;
    }
    // Screen readers speak the labels as they read.
    static void ExpectSpokenAsShown(QWidget& dialog) {
        for (const char* name : {names::kTotalLabel, names::kLimitLabel}) {
            auto* label = Control<QLabel>(dialog, name);
            // A failed ASSERT returns from this helper only; the calling test carries on with its
            // next line.
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(label->accessibleName(), label->text()) << name;
        }
    }
    static QLineEdit* Hours(QWidget& dialog) {
        return Control<QLineEdit>(dialog, names::kHoursLimitField);
    }
};

// The mask passed in has a single bit set, yet all four boxes must show ticked: with limit type 0
// the boxes do not follow the stored mask.
TEST_F(CostLimitDlgTest, NoLimitShowsTheCostLayoutDisabledWithEveryBandCounted) {
    auto dialog = Open(Values(0, 1, 0x1));
    EXPECT_TRUE(Control<QRadioButton>(*dialog, names::kNoLimit)->isChecked());
    EXPECT_EQ(Text(*dialog, names::kTotalLabel), "Total Cost:");
    EXPECT_EQ(Text(*dialog, names::kLimitLabel), "Limit Cost:");
    ExpectSpokenAsShown(*dialog);
    // Enter at once must not press Reset.
    EXPECT_EQ(dialog->focusWidget(), Control(*dialog, names::kNoLimit));
    EXPECT_TRUE(Shown(*dialog, names::kCostLimitField));
    EXPECT_FALSE(Shown(*dialog, names::kHoursLimitField));
    for (const char* band : {names::kPeak, names::kOffPeak, names::kWeekend, names::kOther}) {
        SCOPED_TRACE(band);
        EXPECT_TRUE(Control<QCheckBox>(*dialog, band)->isChecked());
        EXPECT_FALSE(Enabled(*dialog, band));
    }
    EXPECT_FALSE(Enabled(*dialog, names::kCostLimitField));
    EXPECT_FALSE(Enabled(*dialog, names::kMonthly));
    EXPECT_FALSE(Enabled(*dialog, names::kTotalCost));
    // The hours layout takes the cost layout's rectangles.
    EXPECT_EQ(Control(*dialog, names::kTotalHours)->geometry(),
              Control(*dialog, names::kTotalCost)->geometry());
    const QRect limit = Control(*dialog, names::kCostLimitField)->geometry();
    EXPECT_EQ(Hours(*dialog)->geometry().left(), limit.left());
    // The hours field shares the cost field's rectangle with the spin buttons, so the field is
    // checked on the left edge and the spin on the right.
    EXPECT_EQ(Control(*dialog, names::kSpinUp)->geometry().right(), limit.right());
    ExpectEveryControlNamed(*dialog);
    GrabPng(*dialog, "cost-limit-none");
}

TEST_F(CostLimitDlgTest, AnotherLimitTypeSwitchesTheLayoutAndZeroesTheTotals) {
    // Both totals start above zero, so the zero seen after the switch can only come from the
    // reset. Mask 0x3 ticks Off-Peak and leaves Weekend clear.
    CostLimitValues values = Values(2, 12, 0x3, TimeSpan::fromParts(1, 2, 5, 0));
    values.totalCost = 4.5f;
    values.costLimit = 10.0f;
    auto dialog = Open(values);
    EXPECT_FALSE(Control<QCheckBox>(*dialog, names::kWeekend)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(*dialog, names::kOffPeak)->isChecked());
    Click(*dialog, names::kCostLimit); // the type already chosen: no reset
    EXPECT_FALSE(dialog->ResetRequested());
    EXPECT_FLOAT_EQ(Control<CCurrencyEdit>(*dialog, names::kTotalCost)->GetAmount(), 4.5f);

    // Checked as a screen reader or the arrow keys check it.
    Control<QRadioButton>(*dialog, names::kHoursLimit)->setChecked(true);
    // QAbstractButton::setChecked emits toggled but not clicked, so this holds only if the dialog
    // reacts to the change of state and not to the mouse.
    EXPECT_TRUE(dialog->ResetRequested());
    EXPECT_EQ(Text(*dialog, names::kTotalLabel), "Total Hours:");
    EXPECT_EQ(Text(*dialog, names::kLimitLabel), "Limit Hours:");
    ExpectSpokenAsShown(*dialog);
    EXPECT_TRUE(Shown(*dialog, names::kHoursLimitField));
    EXPECT_FALSE(Shown(*dialog, names::kCostLimitField));
    // The hours are padded to three places: two spaces before 0 here, one space before 26 in the
    // next test.
    EXPECT_EQ(Control<QLineEdit>(*dialog, names::kTotalHours)->text(), "  0:00:00");
    // The reset clears what has been used up, not the limit: the 12 passed in appears in the hours
    // field.
    EXPECT_EQ(Hours(*dialog)->text(), "12");
    // With a reset already requested, there is nothing more for the button to do.
    EXPECT_FALSE(Enabled(*dialog, names::kReset));
    GrabPng(*dialog, "cost-limit-hours");

    Click(*dialog, names::kWeekly);
    Click(*dialog, names::kOk);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Accepted values carry the new type together with what the switch must not disturb: the 12
    // hours and the band mask 0x3. Weekly is reset mode 1.
    EXPECT_EQ(dialog->Values().limitType, 1);
    EXPECT_EQ(dialog->Values().hoursLimit, 12);
    EXPECT_EQ(dialog->Values().resetMode, 1);
    EXPECT_EQ(dialog->Values().countedBands, 0x3);
}

// One day, 2 hours and 5 minutes must show as 24 + 2 = 26 hours, because the text has no place for
// days.
TEST_F(CostLimitDlgTest, TotalHoursShowAsADurationAndResetZeroesThem) {
    auto dialog = Open(Values(1, 1, 0, TimeSpan::fromParts(1, 2, 5, 0)));
    EXPECT_EQ(Control<QLineEdit>(*dialog, names::kTotalHours)->text(), " 26:05:00");
    Click(*dialog, names::kReset);
    EXPECT_TRUE(dialog->ResetRequested());
    EXPECT_FALSE(Enabled(*dialog, names::kReset));
    EXPECT_EQ(Control<QLineEdit>(*dialog, names::kTotalHours)->text(), "  0:00:00");
}

// An empty field and a number out of range get different messages. 0 and 301 are the first values
// beyond each end of the range 1 to 300.
TEST_F(CostLimitDlgTest, HoursOutsideTheRangeAreRefused) {
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", "Please enter an integer."},
        {"0", "Please enter an integer between 1 and 300."},
        {"301", "Please enter an integer between 1 and 300."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The fixture gathers boxes for the whole test, so without this the count of one below
        // would fail from the second case on.
        boxes_.ClearShown();
        auto dialog = Open(Values(1, 5));
        Hours(*dialog)->setText(QString::fromUtf8(c.typed));
        Click(*dialog, names::kOk);
        // ASSERT stops the test here if no box came up, since the next line indexes the first one.
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.message);
        EXPECT_TRUE(dialog->isVisible());
        // A refused OK leaves the dialog open and puts the focus back in the field to be
        // corrected.
        EXPECT_EQ(dialog->focusWidget(), Hours(*dialog));
        // A type click still takes the new type after the refusal.
        Click(*dialog, names::kCostLimit);
        // Values is read here while the dialog is still open, so it must reflect the chosen radio
        // without an accepted OK.
        EXPECT_EQ(dialog->Values().limitType, 2);
    }
}

// Starts at the upper end: up from 300 gives 1, down from 1 gives 300 again, and the Down key then
// gives 299.
TEST_F(CostLimitDlgTest, TheSpinWrapsAtItsEnds) {
    auto dialog = Open(Values(1, 300));
    Click(*dialog, names::kSpinUp);
    EXPECT_EQ(Hours(*dialog)->text(), "1");
    Click(*dialog, names::kSpinDown);
    EXPECT_EQ(Hours(*dialog)->text(), "300");
    // The key goes to the text field, not to a spin button, so the field itself must pass arrow
    // keys on to the spin.
    Key(*Hours(*dialog), Qt::Key_Down);
    EXPECT_EQ(Hours(*dialog)->text(), "299");
    Click(*dialog, names::kCancel);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(CostLimitDlgTest, TheSpinStepsFromATypedValueOnlyInsideItsRange) {
    struct Case {
        const char* typed;
        const char* button;
        const char* after;
    };
    // Opened at 5: a typed value outside 1 to 300 leaves the spin where it stood.
    const Case cases[] = {
        {"300", names::kSpinUp, "1"},   {"1", names::kSpinDown, "300"},
        {"150", names::kSpinUp, "151"}, {"150", names::kSpinDown, "149"},
        {"500", names::kSpinUp, "6"},   {"301", names::kSpinDown, "4"},
        {"0", names::kSpinDown, "4"},   {"", names::kSpinUp, "6"},
    };
    for (const Case& c : cases) {
        // The same text occurs with both buttons, so the trace needs the two together to tell the
        // cases apart.
        SCOPED_TRACE(std::string(c.typed) + " " + c.button);
        auto dialog = Open(Values(1, 5));
        // setText changes the field without touching the spin, which has to pick the text up when
        // its button is clicked. For 150 it steps to 151 or 149; for 500 it ignores the text and
        // steps from 5 to 6.
        Hours(*dialog)->setText(QString::fromUtf8(c.typed));
        Click(*dialog, c.button);
        EXPECT_EQ(Hours(*dialog)->text(), c.after);
    }
    // A stored limit outside the range shows as it is; the spin starts at the nearer end.
    auto dialog = Open(Values(1, 900));
    EXPECT_EQ(Hours(*dialog)->text(), "900");
    // 900 is above the range, so the spin stands at 300 and one step up wraps to 1.
    Click(*dialog, names::kSpinUp);
    EXPECT_EQ(Hours(*dialog)->text(), "1");
}

} // namespace
} // namespace tollwick
