/*
 * Finds the help folder by trying the candidates in order and taking the first that holds an
 * index.html file, so the installed folder wins over the source tree.
 */
#include "app/resource_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tollwick {

QString HelpDirectory() {
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/" TOLLWICK_BIN_TO_DATA "/help"),
#ifdef TOLLWICK_SOURCE_RESOURCES
        QStringLiteral(TOLLWICK_SOURCE_RESOURCES "/help"),
#endif
    };
    for (const QString& dir : candidates)
        if (QFileInfo(dir + QStringLiteral("/index.html")).isFile()) return QDir::cleanPath(dir);
    return {};
}

} // namespace tollwick
