#pragma once
// An open file, lock or watch of the operating system, kept opaque so that
// headers name no system type: a file descriptor on POSIX, a HANDLE on
// Windows (whose invalid value is -1 too).

#include <cstdint>

namespace tollwick {

using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

} // namespace tollwick
