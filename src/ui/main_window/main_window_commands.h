#pragma once
// The main window's Settings, About and Help commands, and F1 in every
// Tollwick window.

class QWidget;

namespace tollwick {

class CTollwickApp;
class CTollwickDlg;

// Runs the Settings dialog; on OK the application reads its settings again.
void RunSettingsDialog(CTollwickDlg& window, CTollwickApp& app);
void RunAboutBox(CTollwickDlg& window, CTollwickApp& app);
// Opens the help page of the active dialog (the main window when none is);
// false when nothing was opened.
bool RequestHelp(CTollwickDlg& window, CTollwickApp& app);
// F1 anywhere in Tollwick asks for help as the Help button does.
void InstallHelpKey(CTollwickDlg& window, CTollwickApp& app);

} // namespace tollwick
