#pragma once
// The owner-drawn push button of every Tollwick window: a flat or round
// coloured face with a drop shadow, stepped highlight and shadow edges and a
// centred, word-wrapped caption.

#include <QPushButton>

#include "ui/widgets/colour_palette.h"
#include "ui/widgets/colour_step.h"

namespace tollwick {

class CColourButton : public QPushButton {
    Q_OBJECT
public:
    enum Shape {
        Rectangle = 0, // 0 and 1 both draw a rectangle
        Rectangle1 = 1,
        Ellipse = 2,
        EllipseArc = 3, // ellipse with a single thick highlight arc, no shadow edge
    };

    static constexpr Rgb kDefaultFace{192, 192, 192};
    static constexpr Rgb kDefaultStep{32, 32, 32};
    static constexpr Rgb kDropShadow{153, 153, 153};
    static constexpr int kShadowOffset = 8;
    static constexpr int kPushOffset = 2;

    explicit CColourButton(QWidget* parent = nullptr);
    CColourButton(const QString& text, QWidget* parent = nullptr);

    void SetColours(Rgb face, Rgb highlightStep, Rgb shadowStep, Rgb text);
    void SetShape(int shape);
    // Borrowed; owned by the application.
    void SetPalette(const AppPalette* palette) { palette_ = palette; }

    int shape() const { return shape_; }
    Rgb faceColour() const { return face_; }
    Rgb highlightStep() const { return highlightStep_; }
    Rgb shadowStep() const { return shadowStep_; }
    Rgb textColour() const { return text_; }
    const AppPalette* appPalette() const { return palette_; }

    // The face rectangle for a client rectangle: shadow room taken off, moved
    // by the push offset when pushed.
    static QRect FaceRect(const QRect& client, bool pushed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int shape_ = Rectangle;
    const AppPalette* palette_ = nullptr;
    Rgb text_{0, 0, 0};
    Rgb shadowStep_ = kDefaultStep;
    Rgb highlightStep_ = kDefaultStep;
    Rgb face_ = kDefaultFace;
};

} // namespace tollwick
