/*
 * Adds stepping to an existing line edit from outside, through an event filter for the keys and
 * two buttons for the mouse. Both routes end in Step, which takes up what the user typed, moves
 * position_ and writes the text back. position_ stays within the range even when the text does
 * not.
 */
#include "ui/widgets/wrapping_spin.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace tollwick {

// The field owns the spin and the validator, while the arrows belong to the field's parent, so the
// field must already have its parent. min must not exceed max.
WrappingSpin::WrappingSpin(QLineEdit& field, const QRect& arrows, int min, int max, Names names)
    : QObject(&field), field_(field), min_(min), max_(max), position_(min) {
    field_.setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &field_));
    field_.installEventFilter(this);
    auto arrow = [&](const char* name, const char* text, Qt::ArrowType type, int top, int height) {
        auto* button = new QToolButton(field_.parentWidget());
        button->setObjectName(QString::fromUtf8(name));
        button->setAccessibleName(QString::fromUtf8(text));
        button->setArrowType(type);
        button->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it is.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(arrows.x(), top, arrows.width(), height);
        return button;
    };
    // The lower arrow takes the odd pixel: a height of 21 is split into 10 and 11.
    const int half = arrows.height() / 2;
    up_ = arrow(names.up, "Up", Qt::UpArrow, arrows.y(), half);
    down_ = arrow(names.down, "Down", Qt::DownArrow, arrows.y() + half, arrows.height() - half);
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void WrappingSpin::SetValue(int value) {
    // The text shows the value unclamped. In a range of 0 to 59, SetValue(75) shows 75 but stands
    // at 59, so a step up wraps to 0.
    position_ = std::clamp(value, min_, max_);
    field_.setText(QString::number(value));
}

void WrappingSpin::Step(int direction) {
    if (!field_.isEnabled()) return;
    bool number = false;
    const int typed = field_.text().trimmed().toInt(&number);
    // An empty text or a number too large for int fails to convert, and the step starts from the
    // old position.
    if (number && typed >= min_ && typed <= max_) position_ = typed;
    int next = position_ + direction;
    if (next > max_) next = min_;
    if (next < min_) next = max_;
    position_ = next;
    field_.setText(QString::number(next));
}

void WrappingSpin::SetEnabled(bool on) {
    for (QWidget* control :
         {static_cast<QWidget*>(&field_), static_cast<QWidget*>(up_), static_cast<QWidget*>(down_)})
        control->setEnabled(on);
}

void WrappingSpin::SetVisible(bool on) {
    for (QWidget* control :
         {static_cast<QWidget*>(&field_), static_cast<QWidget*>(up_), static_cast<QWidget*>(down_)})
        control->setVisible(on);
}

bool WrappingSpin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // Consumes the key, so neither the field nor its dialog handles it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tollwick
