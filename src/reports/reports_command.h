#pragma once
// Installs the report windows behind the main window's Reports button.

namespace tollwick {

class CTollwickApp;
class CTollwickDlg;

// Runs the Connection Summary modally over the main window.
void RunConnectionSummary(CTollwickApp& app, CTollwickDlg& mainWindow);
// Makes the Reports button run it.
void InstallReports();

} // namespace tollwick
