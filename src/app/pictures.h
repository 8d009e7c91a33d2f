#pragma once
// Tollwick's pictures from its resources.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tollwick {

// A PNG picture, read by the built-in reader alone (no image-format plugin is
// loaded for it); null when it cannot be read.
QPixmap LoadPicture(const QString& name);
// Its size from its header, without decoding it; invalid when it cannot be read.
QSize PictureSize(const QString& name);

// The program's icon at the sizes trays and window frames use, read once and
// kept as the application's window icon.
QIcon TollwickIcon();

} // namespace tollwick
