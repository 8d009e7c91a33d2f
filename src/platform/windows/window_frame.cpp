#include "platform/window_frame.h"

namespace tollwick {

// The window flags give a fixed-size dialog its frame on Windows.
void RequestFixedFrame(void*, std::uint32_t, bool) {}

} // namespace tollwick
