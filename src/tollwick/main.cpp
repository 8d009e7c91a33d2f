#include <QApplication>
#include <QIcon>

#include "tollwick/run_tollwick.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(tollwick);
    QApplication::setApplicationName(QStringLiteral("Tollwick"));
    QApplication::setOrganizationName(QStringLiteral("Brackwater"));
    QApplication::setApplicationVersion(QStringLiteral(TOLLWICK_VERSION));
    // The desktop matches the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brackwater.Tollwick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tollwick/tollwick.png")));
    return tollwick::RunTollwick(application);
}
