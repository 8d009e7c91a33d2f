#pragma once
// The whole run of Tollwick: start-up, the main window until it ends, shutdown.

#include "app/tollwick_app.h"

class QApplication;

namespace tollwick {

// The process's exit status.
int RunTollwick(QApplication& application, CTollwickApp::Environment environment = {});

} // namespace tollwick
