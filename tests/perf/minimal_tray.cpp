// The smallest tray program of Tollwick's kind: a hidden dialog, a tray icon
// and a one-second timer. The yardstick of scripts/measure-cost.
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Minimal"));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setToolTip(QStringLiteral("Minimal"));
    icon.show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1000);
    return QApplication::exec();
}
