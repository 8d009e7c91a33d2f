#include "ui/widgets/colour_button.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

namespace tollwick {
namespace {

QColor toQColor(Rgb c) { return QColor(c.red, c.green, c.blue); }

bool isRound(int shape) {
    return shape == CColourButton::Ellipse || shape == CColourButton::EllipseArc;
}

// Fills the shape in r (right and bottom edges exclusive) without an outline.
void fillShape(QPainter& p, int shape, const QRect& r, const QColor& colour) {
    p.setBrush(colour);
    if (isRound(shape)) {
        // Outlined in its own colour so that it covers exactly the pixels
        // that the edge arcs of the same rectangle are drawn on.
        p.setPen(QPen(colour, 1));
        QPainterPath path;
        path.addEllipse(QRectF(r.adjusted(0, 0, -1, -1)));
        p.drawPath(path);
    } else {
        p.setPen(Qt::NoPen);
        p.drawRect(r);
    }
}

// An arc of the ellipse inscribed in r (right and bottom exclusive), angles in
// degrees counter-clockwise from three o'clock.
void drawArc(QPainter& p, const QRect& r, int startDegrees, int spanDegrees) {
    if (r.width() < 2 || r.height() < 2) return;
    const QRectF bounds(r.adjusted(0, 0, -1, -1));
    QPainterPath path;
    path.arcMoveTo(bounds, startDegrees);
    path.arcTo(bounds, startDegrees, spanDegrees);
    p.strokePath(path, p.pen());
}

// An axis-aligned line from a to b, b itself not drawn.
void drawLineExclusive(QPainter& p, QPoint a, QPoint b) {
    QPoint last = b;
    if (a.x() == b.x())
        last.ry() += a.y() < b.y() ? -1 : 1;
    else
        last.rx() += a.x() < b.x() ? -1 : 1;
    if (a == b) return;
    p.drawLine(a, last);
}

QPen onePixel(const QColor& colour, int width = 1) {
    QPen pen(colour);
    pen.setWidth(width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QString captionText(const QString& text) {
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return result;
}

} // namespace

CColourButton::CColourButton(QWidget* parent) : QPushButton(parent) {}

CColourButton::CColourButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void CColourButton::SetColours(Rgb face, Rgb highlightStep, Rgb shadowStep, Rgb text) {
    face_ = face;
    highlightStep_ = highlightStep;
    shadowStep_ = shadowStep;
    text_ = text;
    update();
}

void CColourButton::SetShape(int shape) {
    shape_ = shape;
    update();
}

QRect CColourButton::FaceRect(const QRect& client, bool pushed) {
    QRect face(client.left(), client.top(), client.width() - kShadowOffset,
               client.height() - kShadowOffset);
    if (pushed) face.translate(kPushOffset, kPushOffset);
    return face;
}

void CColourButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPalette& sys = palette();
    const QColor buttonFace = sys.color(QPalette::Button);
    const QColor sysHighlight = sys.color(QPalette::Light);
    const QColor sysShadow = sys.color(QPalette::Dark);
    const bool enabled = isEnabled();
    const QRect client = rect();

    // Outside its shape the button shows the window behind it.
    fillShape(p, shape_,
              QRect(client.left() + kShadowOffset, client.top() + kShadowOffset,
                    client.width() - kShadowOffset, client.height() - kShadowOffset),
              toQColor(kDropShadow));

    const QRect face = FaceRect(client, isDown());
    fillShape(p, shape_, face, enabled ? toQColor(face_) : buttonFace);

    p.setBrush(Qt::NoBrush);
    // Highlight edge.
    if (shape_ == EllipseArc) {
        const QRect e = face.adjusted(4, 2, -4, -2);
        p.setPen(
            onePixel(enabled ? toQColor(Step(face_, 1, highlightStep_, true)) : sysHighlight, 2));
        drawArc(p, e, 90, 90);
    } else {
        QRect e = face;
        for (int i = 0; i < 4; ++i) {
            p.setPen(onePixel(enabled ? toQColor(Step(face_, (4 - i) / 2, highlightStep_, true))
                                      : sysHighlight));
            if (shape_ == Ellipse) {
                drawArc(p, e, 45, 180);
                e.adjust(1, 1, -1, -1);
            } else {
                const int r = face.left() + face.width();
                const int b = face.top() + face.height();
                drawLineExclusive(p, {r - i, face.top() + i}, {face.left() + i, face.top() + i});
                drawLineExclusive(p, {face.left() + i, face.top() + i}, {face.left() + i, b - i});
            }
        }
    }
    // Shadow edge.
    if (shape_ != EllipseArc) {
        QRect e = face;
        for (int i = 0; i < 4; ++i) {
            p.setPen(onePixel(enabled ? toQColor(Step(face_, (4 - i) / 2, shadowStep_, false))
                                      : sysHighlight));
            if (shape_ == Ellipse) {
                drawArc(p, e, 225, 180);
                e.adjust(1, 1, -1, -1);
            } else {
                const int r = face.left() + face.width();
                const int b = face.top() + face.height();
                drawLineExclusive(p, {r - i, face.top() + i}, {r - i, b - i});
                drawLineExclusive(p, {r - i, b - i}, {face.left() + i, b - i});
            }
        }
    }

    // Caption, centred as a block in the face.
    const QString caption = captionText(text());
    // "&" marks the mnemonic letter, shown underlined.
    const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    p.setFont(font());
    QRect measured = p.fontMetrics().boundingRect(face, flags, caption);
    measured.moveTo(face.left() + (face.width() - measured.width()) / 2,
                    face.top() + (face.height() - measured.height()) / 2);
    // Drawn centred in the whole face: a rectangle just as wide as the
    // measured text can wrap it once more.
    if (enabled) {
        p.setPen(toQColor(text_));
        p.drawText(face, flags, caption);
    } else {
        p.setPen(sysHighlight);
        p.drawText(face.translated(1, 1), flags, caption);
        p.setPen(sysShadow);
        p.drawText(face.translated(-1, -1), flags, caption);
        p.setPen(buttonFace);
        p.drawText(face, flags, caption);
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = measured.adjusted(-2, -2, 2, 2);
        option.backgroundColor = enabled ? toQColor(face_) : buttonFace;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

} // namespace tollwick
