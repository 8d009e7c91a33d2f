// The dialog scaffold: a dialog's frame and its controls built from a table.

#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QLabel>

#include "support/qt_test_app.h"
#include "ui/widgets/colour_palette.h"
#include "ui/widgets/currency_edit.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

// Both sources of the name are covered: derived from the visible text, or given and then
// preferred. A newline becomes a space, a single ampersand marks a shortcut and disappears, and a
// doubled one stands for itself, so "Fish && &Chips" yields "Fish & Chips".
TEST(DialogScaffoldTest, AccessibleNamesComeFromTheTextUnlessGiven) {
    struct Case {
        const char* text;
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"&OK", "", "OK"},
        {"Other\nCall Types", "", "Other Call Types"},
        {"Fish && &Chips", "", "Fish & Chips"},
        {"&Previous <<", "Previous", "Previous"},
        {"", "Duration", "Duration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ControlDesign design = LabelDesign("x", c.text, {0, 0, 1, 1});
        // An empty string counts as not given, which is why the first three rows fall back to the
        // text.
        design.accessibleName = c.given;
        EXPECT_EQ(AccessibleNameOf(design), c.expected);
    }
}

TEST(DialogScaffoldTest, BuildsTheFrameAndEveryRowOfTheTable) {
    test::QtTestApp();
    QDialog dialog;
    // The base units returned here feed each later conversion from dialog units to pixels, so the
    // dialog has to be set up before its controls are built.
    const DialogBaseUnits units = SetUpDialog(
        dialog, {"sampleDialog", {100, 50}, kDialogFlags | Qt::WindowMinimizeButtonHint});
    EXPECT_EQ(dialog.objectName(), "sampleDialog");
    EXPECT_EQ(dialog.font(), DialogFont());
    EXPECT_EQ(dialog.size(), DialogSizeToPixels(100, 50, units));
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);

    const Rgb red{255, 0, 0}, white{255, 255, 255};
    const ControlDesign designs[] = {
        GroupBoxDesign("box", "Summary", {2, 2, 96, 30}),
        LabelDesign("label", "Name:", {4, 10, 20, 8}, Qt::AlignRight | Qt::AlignTop),
        ValueFieldDesign("value", "Name", {26, 10, 60, 16}, Qt::AlignLeft | Qt::AlignTop,
                         kWordWrap | kSunken | kHidden),
        PictureDesign("picture", "Logo", {4, 20, 10, 10}),
        ColourButtonDesign("ok", "&OK", {10, 34, 30, 12}, {red, white, white, white}, kDefault),
        ColourButtonDesign("later", "Later", {50, 34, 30, 12}, {}, kDisabled),
        AmountFieldDesign("rate", "Rate", {4, 48, 40, 10}),
        AmountFieldDesign("total", "Total", {50, 48, 40, 10}, kReadOnly),
    };
    const std::vector<QWidget*> controls = BuildControls(dialog, designs, units);
    // This must be fatal: the loop below pairs controls with table rows by index, and a longer
    // result would read past the table.
    ASSERT_EQ(controls.size(), std::size(designs));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(designs[i].objectName);
        EXPECT_EQ(controls[i]->parentWidget(), &dialog);
        EXPECT_EQ(controls[i]->objectName(), designs[i].objectName);
        EXPECT_EQ(controls[i]->geometry(), DialogRectToPixels(designs[i].rect, units));
        EXPECT_FALSE(controls[i]->accessibleName().isEmpty());
    }
    EXPECT_EQ(FindControl<QGroupBox>(dialog, "box")->title(), "Summary");

    auto* label = FindControl<QLabel>(dialog, "label");
    EXPECT_EQ(label->text(), "Name:");
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignTop);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The dialog is never shown, so isVisible() would be false for its children whatever their
    // flags. isHidden() reports just the explicit hiding that kHidden asks for.
    EXPECT_FALSE(label->isHidden());

    auto* value = FindControl<QLabel>(dialog, "value");
    EXPECT_EQ(value->accessibleName(), "Name");
    EXPECT_EQ(value->textFormat(), Qt::PlainText) << "values from outside never render as markup";
    EXPECT_TRUE(value->wordWrap());
    EXPECT_EQ(value->frameStyle(), QFrame::Panel | QFrame::Sunken);
    EXPECT_TRUE(value->isHidden());

    auto* ok = FindControl<CColourButton>(dialog, "ok");
    // The ampersand stays in the button's text, where Qt reads it as the shortcut marker, and is
    // dropped from the accessible name alone.
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(ok->accessibleName(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(ok->autoDefault()) << "Enter presses the focused button";
    EXPECT_EQ(ok->shape(), CColourButton::EllipseArc);
    // Comparing addresses proves that the button uses the shared application palette and not a
    // palette of its own.
    EXPECT_EQ(ok->appPalette(), &GetAppPalette());
    // The first colour in the row is the face and the second the text, hence red and white here.
    EXPECT_EQ(ok->faceColour(), red);
    EXPECT_EQ(ok->textColour(), white);

    auto* later = FindControl<CColourButton>(dialog, "later");
    EXPECT_FALSE(later->isEnabled());
    EXPECT_FALSE(later->isDefault());
    // The row leaves its colours empty, and the face then reads back as the grey 204, 204, 204.
    EXPECT_EQ(later->faceColour(), (Rgb{204, 204, 204}));
    EXPECT_EQ(FindControl<QGroupBox>(dialog, "ok"), nullptr) << "found by type and name";

    // An amount field accepts typing unless its row carries kReadOnly, so the two rows differ in
    // that flag.
    EXPECT_FALSE(FindControl<CCurrencyEdit>(dialog, "rate")->isReadOnly());
    EXPECT_TRUE(FindControl<CCurrencyEdit>(dialog, "total")->isReadOnly());
    EXPECT_EQ(FindControl<CCurrencyEdit>(dialog, "total")->accessibleName(), "Total");
}

} // namespace
} // namespace tollwick
