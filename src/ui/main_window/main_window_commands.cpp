/*
 * Runs the Settings and About dialogs as children of the main window and opens help for the window
 * in use. An application-wide event filter routes F1 through RequestHelp, the same path the
 * command takes.
 */
#include "ui/main_window/main_window_commands.h"

#include <QApplication>
#include <QKeyEvent>

#include "app/help.h"
#include "app/tollwick_app.h"
#include "ui/main_window/tollwick_dlg.h"
#include "ui/settings/about_dlg.h"
#include "ui/settings/settings_dlg.h"

namespace tollwick {
namespace {

class HelpKeyFilter : public QObject {
public:
    HelpKeyFilter(CTollwickDlg& window, CTollwickApp& app)
        : QObject(&window), window_(window), app_(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt offers a key press to the native window object before the widget, and this filter
        // sees both; the widget test answers it once. Returning true keeps the press from
        // travelling on to parent widgets.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && watched->isWidgetType()) {
            RequestHelp(window_, app_);
            return true;
        }
        return false;
    }

private:
    CTollwickDlg& window_;
    CTollwickApp& app_;
};

} // namespace

void RunSettingsDialog(CTollwickDlg& window, CTollwickApp& app) {
    CSettingsDlg dialog(app, &window);
    if (window.RunChildDialog(dialog) == QDialog::Accepted) app.LoadSettings();
}

void RunAboutBox(CTollwickDlg& window, CTollwickApp& app) {
    CAboutDlg dialog(app, &window);
    window.RunChildDialog(dialog);
}

bool RequestHelp(CTollwickDlg& window, CTollwickApp& app) {
    const int context = HelpContextOf(HelpRequestWindow(&window));
    return ShowHelp(QString::fromStdString(app.GetHelpPath()), context);
}

void InstallHelpKey(CTollwickDlg& window, CTollwickApp& app) {
    // The window owns the filter as its QObject parent, so the filter's references to the window
    // do not outlive it.
    qApp->installEventFilter(new HelpKeyFilter(window, app));
}

} // namespace tollwick
