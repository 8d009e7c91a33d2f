#pragma once
// Pictures of widgets for pixel checks and for review.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include "ui/widgets/colour_step.h"

namespace tollwick::test {

inline QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline Rgb PixelAt(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
            static_cast<uint8_t>(c.blue())};
}

// Saves a picture of the widget into the build tree for review.
inline QString SaveForReview(QWidget& widget, const QString& name) {
    const QString dir = QStringLiteral(TOLLWICK_BINARY_DIR "/review");
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    widget.grab().save(path);
    return path;
}

} // namespace tollwick::test

namespace tollwick {
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << ")";
}
} // namespace tollwick
