#include "app/fixed_frame.h"

#include <QGuiApplication>
#include <QWidget>

#include "platform/window_frame.h"

namespace tollwick {

void RequestFixedFrame(QWidget& window) {
#if QT_CONFIG(xcb)
    // X11 only: elsewhere (Wayland, Windows) the window flags are enough.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window.isWindow()) return;
    RequestFixedFrame(x11->connection(), static_cast<std::uint32_t>(window.winId()),
                      window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
#else
    (void)window;
#endif
}

} // namespace tollwick
