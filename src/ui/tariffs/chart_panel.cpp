#include "ui/tariffs/chart_panel.h"

#include <QKeyEvent>
#include <QPainter>

namespace tollwick {

ChartPanel::ChartPanel(QWidget* parent, Painter painter, Frame frame)
    : QWidget(parent), painter_(std::move(painter)), frame_(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChartPanel::SetKeyHandler(KeyHandler handler) {
    keys_ = std::move(handler);
    setFocusPolicy(Qt::TabFocus);
}

void ChartPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_(painter, rect());
    painter.setBrush(Qt::NoBrush);
    if (frame_ == Frame::Outline) {
        // The window's text colour: black on a light palette, and still seen on a dark one.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        // Black and white dashes show on any band colour.
        const QRect mark = rect().adjusted(2, 2, -3, -3);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRect(mark);
        painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
        painter.drawRect(mark);
    }
}

void ChartPanel::keyPressEvent(QKeyEvent* event) {
    if (keys_ && keys_(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChartPanel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ChartPanel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace tollwick
