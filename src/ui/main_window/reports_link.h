#pragma once
// The report windows are built above the main window; the executable tells
// the main window how its Reports button runs them.

#include <functional>

namespace tollwick {

class CTollwickApp;
class CTollwickDlg;

using ReportsCommand = std::function<void(CTollwickApp& app, CTollwickDlg& mainWindow)>;

void SetReportsCommand(ReportsCommand command);
const ReportsCommand& GetReportsCommand();

} // namespace tollwick
