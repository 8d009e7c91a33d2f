#pragma once
// The frame a window manager puts around a fixed-size window: no resizing, no
// maximise button, and a minimise button only where the window has one. On
// X11 the window's own hints ask for it; elsewhere the toolkit's window flags
// already do, and this does nothing.

#include <cstdint>

namespace tollwick {

// `connection` is the display's xcb connection, `window` an X window not yet
// mapped (a window manager reads these hints when it takes a window on).
void RequestFixedFrame(void* connection, std::uint32_t window, bool minimise);

} // namespace tollwick
