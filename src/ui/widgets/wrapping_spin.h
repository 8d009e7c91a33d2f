#pragma once
// The arrow pair at the right of a digits-only field. The arrows and the
// field's Up and Down keys step its number by one, wrapping from one end of
// the range to the other.

#include <QObject>
#include <QRect>

class QLineEdit;
class QToolButton;

namespace tollwick {

class WrappingSpin : public QObject {
    Q_OBJECT

public:
    struct Names {
        const char* up;
        const char* down;
    };

    // Makes the field digits-only and puts the two arrows into `arrows`
    // (pixels in the field's parent), the up arrow on top.
    WrappingSpin(QLineEdit& field, const QRect& arrows, int min, int max, Names names);

    // Shows the value in the field; the spin stands at it, or at the nearer
    // end of its range when it lies outside.
    void SetValue(int value);
    // One step, +1 up or -1 down, from the field's number when it lies in the
    // range and otherwise from where the spin last stood. Nothing while the
    // field is disabled.
    void Step(int direction);
    int Position() const { return position_; }

    // The field and both arrows.
    void SetEnabled(bool on);
    void SetVisible(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& field_;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int min_;
    int max_;
    int position_;
};

} // namespace tollwick
