#include "reports/reports_command.h"

#include "platform/memory.h"
#include "reports/connection_summary_dlg.h"
#include "ui/main_window/reports_link.h"
#include "ui/main_window/tollwick_dlg.h"

namespace tollwick {

void RunConnectionSummary(CTollwickApp& app, CTollwickDlg& mainWindow) {
    {
        CConnectionSummaryDlg dialog(app, &mainWindow);
        if (dialog.Open()) mainWindow.RunChildDialog(dialog);
    }
    // The report's calls are freed with the dialog: the heap they held goes
    // back to the system.
    ReturnFreedMemory();
}

void InstallReports() { SetReportsCommand(&RunConnectionSummary); }

} // namespace tollwick
