#pragma once
// One QApplication for a test executable, on the offscreen platform.

#include <QApplication>

namespace tollwick::test {

inline QApplication& QtTestApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tollwick_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: input devices Qt makes as its children on the offscreen
    // platform (Qt Test's input, key events) crash when freed from exit handlers.
    static QApplication* app = new QApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    return *app;
}

// A base that makes sure of the QApplication before any member widget.
struct WithQtApp {
    WithQtApp() { QtTestApp(); }
};

} // namespace tollwick::test
