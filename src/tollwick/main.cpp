#include <QApplication>

#include "app/pictures.h"
#include "tollwick/run_tollwick.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tollwick"));
    QApplication::setOrganizationName(QStringLiteral("Brackwater"));
    QApplication::setApplicationVersion(QStringLiteral(TOLLWICK_VERSION));
    // The desktop matches the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brackwater.Tollwick"));
    tollwick::TollwickIcon();
    return tollwick::RunTollwick(application);
}
