#include "tollwick/run_tollwick.h"

#include <QApplication>

#include "reports/reports_command.h"
#include "ui/tollwick_dlg.h"

namespace tollwick {

int RunTollwick(QApplication& application, CTollwickApp::Environment environment) {
    // Message boxes and dialogs come and go while the main window hides in the tray.
    application.setQuitOnLastWindowClosed(false);
    CTollwickApp app;
    if (app.StartUp(application.arguments(), std::move(environment)) ==
        CTollwickApp::StartResult::AlreadyRunning)
        return 0;
    {
        InstallReports();
        CTollwickDlg window(app);
        app.SetMainWindow(&window);
        QObject::connect(&window, &CTollwickDlg::ended, &application, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QObject::connect(&app, &CTollwickApp::terminationRequested, &window,
                         &CTollwickDlg::EndDialog);
        window.Initialise();
        app.SetOwnLoopLevel(1);
        if (!window.IsEnded()) application.exec();
        app.SetOwnLoopLevel(0);
        // The window's destruction logs the calls still queued.
    }
    return 0;
}

} // namespace tollwick
