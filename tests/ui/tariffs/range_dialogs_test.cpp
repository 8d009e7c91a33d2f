// The two small dialogs of the week chart: Apply Range's choices and Pick
// Colours' palette rows.

#include <gtest/gtest.h>

#include <QRadioButton>

#include "support/ui_fixture.h"
#include "ui/tariffs/apply_range_dlg.h"
#include "ui/tariffs/pick_colours_dlg.h"

namespace tollwick {
namespace {

class RangeDialogsTest : public test::UiFixture {
protected:
    // The band is the row, 0 for Peak and 1 for Off-Peak, and the entry is the index in the
    // palette. SwatchRect gives dialog coordinates, which is what mouseClick expects when the
    // dialog is its target.
    static void ClickSwatch(CPickColoursDlg& dialog, int band, int entry) {
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, dialog.SwatchRect(band, entry).center());
    }
};

TEST_F(RangeDialogsTest, ApplyRangeOffersOnlyTheChoicesAllowed) {
    namespace n = apply_range_controls;
    auto dialog = OpenDialog<CApplyRangeDlg>();
    // Only the weekend choice is barred, so a disabled button can be told from the enabled ones
    // around it.
    dialog->SetOptions({.allWeekDays = true, .bothWeekendDays = false, .allDays = true});
    EXPECT_EQ(dialog->windowTitle(), "Apply Range");
    EXPECT_TRUE(Control<QRadioButton>(*dialog, n::kSelectedDays)->isChecked());
    EXPECT_FALSE(Control(*dialog, n::kBothWeekendDays)->isEnabled());
    ExpectEveryControlNamed(*dialog);
    GrabPng(*dialog, "apply-range");
    Click(*dialog, n::kBothWeekendDays); // disabled: not taken
    Click(*dialog, n::kOk);
    // The click on the barred choice must leave the initial one, Selected Days, in force.
    EXPECT_EQ(dialog->Choice(), ApplyChoice::SelectedDays);

    // SetOptions is not called on this dialog, so All Days has to be on offer by default.
    auto second = OpenDialog<CApplyRangeDlg>();
    Click(*second, n::kAllDays);
    Click(*second, n::kOk);
    EXPECT_EQ(second->Choice(), ApplyChoice::AllDays);
}

// Follows a clash from start to end: two bands on one colour disable OK, and moving either band
// away enables it again.
TEST_F(RangeDialogsTest, PickColoursKeepsTheFourColoursDifferent) {
    auto dialog = OpenDialog<CPickColoursDlg>();
    dialog->SetColours(kDefaultKeyColours);
    EXPECT_EQ(dialog->windowTitle(), "Pick Colours:");
    EXPECT_EQ(dialog->Choice(RateBand::Peak), 1);    // red
    EXPECT_EQ(dialog->Choice(RateBand::OffPeak), 3); // yellow
    EXPECT_TRUE(Enabled(*dialog, pick_colours_controls::kOk));
    ExpectEveryControlNamed(*dialog);
    GrabPng(*dialog, "pick-colours");

    ClickSwatch(*dialog, 1, 1); // Off-Peak takes Peak's red
    EXPECT_EQ(dialog->Choice(RateBand::OffPeak), 1);
    EXPECT_FALSE(Enabled(*dialog, pick_colours_controls::kOk));
    ClickSwatch(*dialog, 0, 2); // Peak moves to green
    EXPECT_TRUE(Enabled(*dialog, pick_colours_controls::kOk));
    // Entry 7 ends the row. A point 20 pixels beyond its right edge must not be rounded to the
    // nearest swatch, so Peak stays on entry 2.
    const QRect row = dialog->SwatchRect(0, 7);
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, row.topRight() + QPoint(20, 0));
    EXPECT_EQ(dialog->Choice(RateBand::Peak), 2); // right of the row: no hit
    Click(*dialog, pick_colours_controls::kOk);
    // Colours are packed with red in the lowest byte: green is 0x00FF00 and red is 0x0000FF. Peak
    // and Off-Peak have changed; the other two keep their defaults.
    EXPECT_EQ(dialog->Colours(), (KeyColours{0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000}));
}

// Without a mouse: Tab goes from row to row onto each row's chosen colour, the
// arrow keys move along a row and choose, and every swatch is named for
// screen readers by its band and colour.
TEST_F(RangeDialogsTest, PickColoursIsUsedByKeysAlone) {
    namespace n = pick_colours_controls;
    auto dialog = OpenDialog<CPickColoursDlg>();
    dialog->SetColours(kDefaultKeyColours);
    // QApplication::focusWidget is null while no window of the application is active, and the key
    // presses below dereference it.
    dialog->activateWindow();
    // A swatch's object name is its row's name followed by the palette index, so this is entry 1
    // of the Peak row.
    QWidget* peakRed = Control(*dialog, "peakColours1");
    ASSERT_NE(peakRed, nullptr);
    EXPECT_EQ(peakRed->accessibleName(), "Peak Rate: Red");
    peakRed->setFocus();
    // Each key goes to whatever holds the focus at that moment, so every step here depends on the
    // one before it.
    Key(*QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control(*dialog, "offPeakColours3")); // yellow
    Key(*QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), Control(*dialog, "offPeakColours4"));
    EXPECT_EQ(dialog->Choice(RateBand::OffPeak), 4); // blue
    // Two steps back from blue: 4 to 3 to 2. The walk stops short of entry 1, Peak's red, which
    // would clash and disable OK.
    Key(*QApplication::focusWidget(), Qt::Key_Left);
    Key(*QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(dialog->Choice(RateBand::OffPeak), 2); // green
    // The first Tab lands in the Weekend row, the second on the chosen swatch of the Other row.
    Key(*QApplication::focusWidget(), Qt::Key_Tab);
    Key(*QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control(*dialog, "otherColours0")); // black
    // The rows end here, and Tab can reach OK only while it is enabled, which needs four different
    // colours.
    Key(*QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control(*dialog, n::kOk));
    Key(*QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Colours(), (KeyColours{0x0000FF, 0x00FF00, 0xFFFFFF, 0x000000}));
}

TEST_F(RangeDialogsTest, AColourNotInThePaletteShowsBlackChosen) {
    auto dialog = OpenDialog<CPickColoursDlg>();
    dialog->SetColours({0x123456, 0x0000FF, 0x00FFFF, 0xFFFFFF});
    // A colour without a palette entry has no index, so the choice reads -1, while Colours gives
    // black for that band.
    EXPECT_EQ(dialog->Choice(RateBand::Peak), -1);
    // None of the other three colours given is black, so Peak's black clashes with nothing.
    EXPECT_TRUE(Enabled(*dialog, pick_colours_controls::kOk));
    EXPECT_EQ(dialog->Colours()[0], 0x000000u);
}

} // namespace
} // namespace tollwick
