/*
 * Checks the colour button from its arithmetic up to its painted pixels. Step and the palette are
 * tested as plain values; the button is then drawn into an image and single pixels are compared
 * with the colours those steps should give. The fixture holds one red button of fixed size, and
 * each test sets the shape and state first and takes the picture afterwards, because an image does
 * not follow later changes. Captions are tested by their bounding box, since their exact pixels
 * depend on the font.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "support/qt_test_app.h"
#include "support/widget_image.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/colour_palette.h"
#include "ui/widgets/colour_step.h"

namespace tollwick {
namespace {

using test::PixelAt;

// Each component moves by n times its step, up or down, and is then held within 0 to 255. For
// {250, 100, 0} and one step of {10, 100, 200} the sums are 260, 200 and 200, giving {255, 200,
// 200}. The last case would reach -128 and stays at 0.
TEST(ColourStepTest, EachComponentSaturatesOnItsOwn) {
    struct Case {
        Rgb colour;
        int n;
        Rgb step;
        bool lighten;
        Rgb expected;
    };
    const Case cases[] = {
        {{255, 0, 0}, 2, {0, 153, 153}, true, {255, 255, 255}}, // 0 + 306 capped
        {{255, 0, 0}, 1, {0, 153, 153}, true, {255, 153, 153}},
        {{255, 0, 0}, 0, {0, 153, 153}, true, {255, 0, 0}},
        {{250, 100, 0}, 1, {10, 100, 200}, true, {255, 200, 200}},
        {{153, 0, 153}, 2, {51, 0, 51}, false, {51, 0, 51}},
        {{30, 60, 255}, 1, {31, 60, 0}, false, {0, 0, 255}}, // below zero floors at 0
        {{0, 0, 0}, 4, {32, 32, 32}, false, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Step(c.colour, c.n, c.step, c.lighten), c.expected)
            << c.colour << " n=" << c.n << " step " << c.step
            << (c.lighten ? " lighten" : " darken");
}

// The cube has six levels per component, 51 apart, and the index is r + 6g + 36b in levels. White
// is 5 + 30 + 180 = 215, the last of the 6 * 6 * 6 = 216 entries.
TEST(AppPaletteTest, HoldsTheColourCubeRedFastestThenBlack) {
    // constexpr makes the compiler build the palette, so the test also proves that it can be a
    // compile-time constant.
    constexpr AppPalette palette;
    EXPECT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(palette[1], (Rgb{51, 0, 0}));
    EXPECT_EQ(palette[6], (Rgb{0, 51, 0}));
    EXPECT_EQ(palette[36], (Rgb{0, 0, 51}));
    EXPECT_EQ(palette[215], (Rgb{255, 255, 255}));
    for (std::size_t i = 216; i < 256; ++i) EXPECT_EQ(palette[i], (Rgb{0, 0, 0})) << i;
    // {255, 153, 0} is levels 5, 3 and 0, so it is in the cube. 192 is not a multiple of 51, so
    // that grey is not.
    EXPECT_TRUE(palette.contains({255, 153, 0}));
    EXPECT_FALSE(palette.contains({192, 192, 192}));
}

// A button whose face rectangle is (0, 0, 100, 50).
class ColourButtonPixels : public ::testing::Test, private test::WithQtApp {
protected:
    ColourButtonPixels() {
        // The face is 8 pixels smaller each way to leave room for the drop shadow: 108 - 8 = 100
        // and 58 - 8 = 50.
        button_.resize(108, 58);
        // Face, lightening step, darkening step and caption colour. From red, one step up is {255,
        // 153, 153} and two give white; one step down is {204, 0, 0} and two give {153, 0, 0}. The
        // expected pixels below are these values.
        button_.SetColours({255, 0, 0}, {0, 153, 153}, {51, 0, 0}, {255, 255, 255});
    }
    QImage Picture() { return test::Grab(button_); }
    // The palette is read at the time of the call, and a disabled widget answers with its disabled
    // colours, so these three follow the button's state.
    Rgb Background() const { return toRgb(button_.palette().color(QPalette::Button)); }
    Rgb Light() const { return toRgb(button_.palette().color(QPalette::Light)); }
    Rgb Dark() const { return toRgb(button_.palette().color(QPalette::Dark)); }
    static Rgb toRgb(const QColor& c) {
        return {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
    }
    // The first n pixels of a row from the left that are not background.
    std::vector<Rgb> FromLeft(const QImage& image, int y, int n) {
        std::vector<Rgb> result;
        for (int x = 0; x < image.width() && int(result.size()) < n; ++x) {
            const Rgb p = PixelAt(image, x, y);
            // Background is skipped only until the first other pixel. From there on each pixel is
            // taken, so a gap in the edge would show up in the result.
            if (!result.empty() || p != Background()) result.push_back(p);
        }
        return result;
    }

    // A QWidget needs a QApplication. Base classes are constructed before members, so WithQtApp
    // comes first and outlives the button.
    CColourButton button_;
};

TEST_F(ColourButtonPixels, EllipseLitEdgeStepsFromOuterToInner) {
    button_.SetShape(CColourButton::Ellipse);
    const QImage image = Picture();
    // Row 25 is the middle of the 50 pixel face, where the ellipse reaches furthest left. The lit
    // edge is three pixels wide: one of two steps, two of one step, then plain face.
    EXPECT_EQ(FromLeft(image, 25, 5),
              (std::vector<Rgb>{
                  {255, 255, 255}, {255, 153, 153}, {255, 153, 153}, {255, 0, 0}, {255, 0, 0}}));
    // The shadow edge on the right, outermost first: two steps, one, one, none.
    std::vector<Rgb> right;
    // Walks inwards from the right. The drop shadow and the background can lie outside the ellipse
    // on this row, so both are passed over before collecting starts.
    for (int x = 99; x >= 90; --x) {
        const Rgb p = PixelAt(image, x, 25);
        if (p == Background() || p == CColourButton::kDropShadow) continue;
        right.push_back(p);
        if (right.size() == 4) break;
    }
    EXPECT_EQ(right, (std::vector<Rgb>{{153, 0, 0}, {204, 0, 0}, {204, 0, 0}, {255, 0, 0}}));
}

TEST_F(ColourButtonPixels, RectangleEdgesRunAlongTopLeftAndBottomRight) {
    button_.SetShape(CColourButton::Rectangle);
    const QImage image = Picture();
    const Rgb lit2{255, 255, 255}, lit1{255, 153, 153}, face{255, 0, 0};
    const Rgb dark2{153, 0, 0}, dark1{204, 0, 0};
    // The edge has the same profile as on the ellipse: one pixel of two steps, two of one step,
    // and the face from row 3 on.
    EXPECT_EQ(PixelAt(image, 50, 0), lit2);
    EXPECT_EQ(PixelAt(image, 50, 1), lit1);
    EXPECT_EQ(PixelAt(image, 50, 2), lit1);
    EXPECT_EQ(PixelAt(image, 50, 3), face);
    EXPECT_EQ(PixelAt(image, 0, 25), lit2);
    EXPECT_EQ(PixelAt(image, 3, 25), face);
    // The shadow edge starts on the face's right and bottom edges.
    EXPECT_EQ(PixelAt(image, 100, 25), dark2);
    // The shadow edge covers x = 100, 99 and 98, one pixel further out than the last face column,
    // 99, so the face colour is back at 97.
    EXPECT_EQ(PixelAt(image, 99, 25), dark1);
    EXPECT_EQ(PixelAt(image, 97, 25), face);
    EXPECT_EQ(PixelAt(image, 50, 50), dark2);
    EXPECT_EQ(PixelAt(image, 50, 48), dark1);
    // Drawn after the highlight, the shadow wins the top-right corner.
    EXPECT_EQ(PixelAt(image, 100, 0), dark2);
    // The drop shadow lies 8 pixels down and right.
    EXPECT_EQ(PixelAt(image, 105, 55), CColourButton::kDropShadow);
    // Right of the face but only 3 pixels down, above the point where the shadow, shifted by 8,
    // begins.
    EXPECT_EQ(PixelAt(image, 105, 3), Background());
}

TEST_F(ColourButtonPixels, ThickArcShapeHasNoShadowEdge) {
    button_.SetShape(CColourButton::EllipseArc);
    const QImage image = Picture();
    const Rgb face{255, 0, 0}, lit1{255, 153, 153};
    int litUpperLeft = 0, litLowerRight = 0, darkAnywhere = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            const Rgb p = PixelAt(image, x, y);
            // The conditional picks which counter to increment. Whatever is outside the upper left
            // quarter counts as lower right, so the zero below rules out lit pixels in the other
            // three quarters.
            if (p == lit1) (x < 50 && y < 25 ? litUpperLeft : litLowerRight)++;
            if (p == Rgb{204, 0, 0} || p == Rgb{153, 0, 0}) ++darkAnywhere;
        }
    // A lower bound is enough to prove that an arc was drawn, without fixing its exact pixel
    // count.
    EXPECT_GT(litUpperLeft, 40);
    EXPECT_EQ(litLowerRight, 0);
    EXPECT_EQ(darkAnywhere, 0);
    EXPECT_EQ(PixelAt(image, 0, 25), face) << "the arc sits 4 pixels in from the edge";
}

TEST_F(ColourButtonPixels, PushedFaceMovesButNotItsShadow) {
    button_.SetShape(CColourButton::Rectangle);
    const QImage up = Picture();
    // setDown shows the pressed look without a mouse press and without emitting clicked.
    button_.setDown(true);
    const QImage down = Picture();
    EXPECT_EQ(PixelAt(up, 0, 25), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(down, 0, 25), Background());
    // The face moves by 2 both ways, so the lit corner region once at (0, 25) is now at (2, 27),
    // and column 0 is bare background.
    EXPECT_EQ(PixelAt(down, 2, 27), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(down, 102, 27), (Rgb{153, 0, 0})) << "the face's right edge moved by 2";
    // The moved face ends at x = 102, so (105, 55) is still drop shadow in both pictures.
    EXPECT_EQ(PixelAt(up, 105, 55), PixelAt(down, 105, 55));
    EXPECT_EQ(PixelAt(down, 105, 55), CColourButton::kDropShadow);
}

TEST_F(ColourButtonPixels, DisabledButtonUsesSystemColoursAndEmbossesItsCaption) {
    button_.SetShape(CColourButton::Ellipse);
    button_.setText(QStringLiteral("Exit"));
    button_.setEnabled(false);
    const QImage image = Picture();
    EXPECT_EQ(PixelAt(image, 0, 25), Light());
    EXPECT_EQ(PixelAt(image, 98, 25), Light()) << "both edges in the system highlight colour";
    // This point is inside the ellipse but above the caption, so only the fill can colour it.
    EXPECT_EQ(PixelAt(image, 50, 8), Background()) << "the face colour is not used";
    int light = 0, dark = 0, red = 0;
    // This box lies wholly inside the ellipse, clear of its edges: its corner at (20, 10) gives
    // 0.36 + 0.36 = 0.72, below 1. Light and dark pixels found here therefore belong to the
    // embossed caption.
    for (int y = 10; y < 40; ++y)
        for (int x = 20; x < 80; ++x) {
            const Rgb p = PixelAt(image, x, y);
            light += p == Light();
            dark += p == Dark();
            red += p == Rgb{255, 0, 0};
        }
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
    EXPECT_EQ(red, 0);
}

// Caption pixels on a black face without edges.
QRect CaptionBounds(CColourButton& button) {
    button.SetShape(CColourButton::Rectangle);
    // Zero steps make both edges the same black as the face, so the white caption is the only
    // bright thing on it.
    button.SetColours({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255});
    const QImage image = test::Grab(button);
    const QRect face = CColourButton::FaceRect(button.rect(), false);
    // Starts null and grows by one pixel rectangle at a time. It stays empty if no caption pixel
    // is found, which the caller checks.
    QRect bounds;
    // Only the face is searched, which keeps the drop shadow and the background out of the bounds.
    for (int y = face.top(); y <= face.bottom(); ++y)
        for (int x = face.left(); x <= face.right(); ++x)
            if (image.pixelColor(x, y).lightness() > 100) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(ColourButtonCaptionTest, WrappedAndTwoLineCaptionsAreCentredAsABlock) {
    // The application must exist before the first button is made; this test has no fixture to
    // provide it.
    test::QtTestApp();
    struct Case {
        QString text;
        int width, height;
        int minLines;
    };
    const Case cases[] = {
        {QStringLiteral("A caption far too long for one line"), 98, 68, 2},
        {QStringLiteral("Other\r\nCall Types"), 108, 58, 2},
        {QStringLiteral("OK"), 68, 28, 1},
    };
    for (const Case& c : cases) {
        CColourButton button(c.text);
        button.resize(c.width, c.height);
        const QRect face = CColourButton::FaceRect(button.rect(), false);
        const QRect text = CaptionBounds(button);
        ASSERT_FALSE(text.isEmpty()) << c.text.toStdString();
        const int lineHeight = button.fontMetrics().height();
        // Glyphs do not fill the line height, so the last line counts for only half. Two lines
        // need at least one and a half line heights, which a single line cannot reach.
        EXPECT_GE(text.height(), (c.minLines - 1) * lineHeight + lineHeight / 2)
            << c.text.toStdString();
        EXPECT_LE(text.width(), face.width()) << c.text.toStdString();
        // Glyph bounds are not quite centred within their line, hence the tolerance of 3 pixels.
        EXPECT_NEAR(text.center().y(), face.center().y(), 3) << c.text.toStdString();
        EXPECT_NEAR(text.center().x(), face.center().x(), 3) << c.text.toStdString();
    }
}

} // namespace
} // namespace tollwick
