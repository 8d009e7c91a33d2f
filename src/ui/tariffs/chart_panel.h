#pragma once
// An area of the Call Details week chart (a day bar, a key square or the
// chart as a whole) that its dialog paints through a function. Mouse events
// go through it to the dialog; one given a key handler is a Tab stop that
// shows a focus mark while it has the keyboard focus.

#include <QWidget>

#include <functional>

class QKeyEvent;
class QPainter;

namespace tollwick {

class ChartPanel : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;
    // True when the key was taken.
    using KeyHandler = std::function<bool(const QKeyEvent&)>;

    enum class Frame { Outline, None };
    ChartPanel(QWidget* parent, Painter painter, Frame frame = Frame::Outline);

    void SetKeyHandler(KeyHandler handler);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Painter painter_;
    KeyHandler keys_;
    Frame frame_;
};

} // namespace tollwick
