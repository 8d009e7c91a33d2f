#include "tollwick/run_tollwick.h"

#include <QApplication>
#include <QTimer>

#include "app/idle_memory.h"
#include "app/splash_wnd.h"
#include "reports/reports_command.h"
#include "ui/main_window/tollwick_dlg.h"

namespace tollwick {
namespace {

// Long enough for the tray icon's requests to reach the display first.
constexpr int kStartUpWriteDelayMs = 250;

} // namespace

int RunTollwick(QApplication& application, CTollwickApp::Environment environment) {
    // Message boxes and dialogs come and go while the main window hides in the tray.
    application.setQuitOnLastWindowClosed(false);
    CTollwickApp app;
    const CTollwickApp::StartResult started =
        app.StartUp(application.arguments(), std::move(environment));
    if (started == CTollwickApp::StartResult::AlreadyRunning) return 0;
    if (started == CTollwickApp::StartResult::CannotLock) return 1;
    {
        InstallReports();
        CTollwickDlg window(app, nullptr, CTollwickDlg::Controls::WhenShown);
        app.SetMainWindow(&window);
        QObject::connect(&window, &CTollwickDlg::ended, &application, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QObject::connect(&app, &CTollwickApp::terminationRequested, &window,
                         &CTollwickDlg::EndDialog);
        // Start-up's store changes are written once the icon has had its
        // moment: from the event loop, after the first events went out. With
        // no splash up (none, or gone already) start-up's memory goes then.
        QTimer::singleShot(kStartUpWriteDelayMs, &app, [&app] {
            app.FinishStartUp();
            if (!CSplashWnd::Current()) ReleaseStartUpMemory();
        });
        window.Initialise();
        app.SetOwnLoopLevel(1);
        if (!window.IsEnded()) application.exec();
        app.SetOwnLoopLevel(0);
        app.FinishStartUp();
        // The window's destruction logs the calls still queued.
    }
    return 0;
}

} // namespace tollwick
