/*
 * Converts design coordinates to pixels using the measured size of a font. DialogBaseUnitsOf
 * yields the two factors, and the rectangle, size and placing functions all go through the X and Y
 * conversions, so they round alike.
 */
#include "ui/widgets/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

namespace tollwick {
namespace {

// a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c) {
    // Widened before multiplying, so that the product cannot overflow int. For c = 4, 42 gives 44
    // / 4 = 11 and -42 gives -11; c must be positive.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

QFont DialogFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    return font;
}

DialogBaseUnits DialogBaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of the 52 letters, rounded.
    const int width = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    return {width, metrics.height()};
}

int DialogXToPixels(int x, DialogBaseUnits units) { return mulDiv(x, units.charWidth, 4); }

int DialogYToPixels(int y, DialogBaseUnits units) { return mulDiv(y, units.charHeight, 8); }

QRect DialogRectToPixels(int x, int y, int width, int height, DialogBaseUnits units) {
    // Edges are converted, not sizes, so that adjacent controls stay adjacent.
    const int left = DialogXToPixels(x, units);
    // With a charWidth of 5, controls at x 1 and 3, both 2 wide, get the edges 1, 4 and 6: widths
    // of 3 and 2 pixels, with no gap or overlap.
    const int top = DialogYToPixels(y, units);
    const int right = DialogXToPixels(x + width, units);
    const int bottom = DialogYToPixels(y + height, units);
    return QRect(left, top, right - left, bottom - top);
}

QRect DialogRectToPixels(const QRect& r, DialogBaseUnits units) {
    return DialogRectToPixels(r.x(), r.y(), r.width(), r.height(), units);
}

QSize DialogSizeToPixels(int width, int height, DialogBaseUnits units) {
    return {DialogXToPixels(width, units), DialogYToPixels(height, units)};
}

void PlaceInDialogUnits(QWidget& control, int x, int y, int width, int height,
                        DialogBaseUnits units) {
    control.setGeometry(DialogRectToPixels(x, y, width, height, units));
}

} // namespace tollwick
