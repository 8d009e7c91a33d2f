#pragma once
// Asks the window manager to frame a fixed-size window as one: no resizing and
// no maximise button; a minimise button only when the window's flags have one.

class QWidget;

namespace tollwick {

// Before the window is first shown, once its flags are final.
void RequestFixedFrame(QWidget& window);

} // namespace tollwick
