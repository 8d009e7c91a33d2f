#include <QApplication>

#include "tollwick/run_tollwick.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tollwick"));
    QApplication::setOrganizationName(QStringLiteral("Brackwater"));
    QApplication::setApplicationVersion(QStringLiteral(TOLLWICK_VERSION));
    return tollwick::RunTollwick(application);
}
