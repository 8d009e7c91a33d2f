#pragma once
// Window layouts are designed in dialog units: a horizontal unit is a quarter
// of the dialog font's average character width, a vertical unit an eighth of
// its character height, so windows keep their design and scale with the font.

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace tollwick {

struct DialogBaseUnits {
    int charWidth = 0;  // average character width in pixels
    int charHeight = 0; // character height in pixels
};

// The font every Tollwick window is laid out in: the desktop's sans-serif
// font at 8 points.
QFont DialogFont();

DialogBaseUnits DialogBaseUnitsOf(const QFont& font);

// x * charWidth / 4 and y * charHeight / 8, rounded to the nearest pixel.
int DialogXToPixels(int x, DialogBaseUnits units);
int DialogYToPixels(int y, DialogBaseUnits units);
QRect DialogRectToPixels(const QRect& dialogUnits, DialogBaseUnits units);
QRect DialogRectToPixels(int x, int y, int width, int height, DialogBaseUnits units);
QSize DialogSizeToPixels(int width, int height, DialogBaseUnits units);

// Places a control at its design rectangle in its parent.
void PlaceInDialogUnits(QWidget& control, int x, int y, int width, int height,
                        DialogBaseUnits units);

} // namespace tollwick
