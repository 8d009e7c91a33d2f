#include "app/pictures.h"

#include <QApplication>
#include <QImageReader>

static void initPictureResources() { Q_INIT_RESOURCE(tollwick); }

namespace tollwick {

QPixmap LoadPicture(const QString& name) {
    initPictureResources();
    QImageReader reader(name, "png");
    // A reader left to guess the format loads every image-format plugin.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QSize PictureSize(const QString& name) {
    initPictureResources();
    QImageReader reader(name, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.canRead() ? reader.size() : QSize();
}

QIcon TollwickIcon() {
    QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) return icon;
    // No larger size: a 256-pixel copy would stay in memory for as long as
    // the program runs; desktops take large icons from the installed entry.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        const QPixmap picture =
            LoadPicture(QStringLiteral(":/tollwick/icons/%1x%1/tollwick.png").arg(size));
        if (!picture.isNull()) icon.addPixmap(picture);
    }
    QApplication::setWindowIcon(icon);
    return icon;
}

} // namespace tollwick
