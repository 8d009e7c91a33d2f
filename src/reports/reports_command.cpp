#include "reports/reports_command.h"

#include "reports/connection_summary_dlg.h"
#include "ui/main_window/reports_link.h"
#include "ui/main_window/tollwick_dlg.h"

namespace tollwick {

void RunConnectionSummary(CTollwickApp& app, CTollwickDlg& mainWindow) {
    CConnectionSummaryDlg dialog(app, &mainWindow);
    if (!dialog.Open()) return;
    mainWindow.RunChildDialog(dialog);
}

void InstallReports() { SetReportsCommand(&RunConnectionSummary); }

} // namespace tollwick
