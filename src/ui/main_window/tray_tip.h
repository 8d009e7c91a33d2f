#pragma once
// The tray icon's tool-tip text.

#include <cstddef>
#include <string>
#include <string_view>

namespace tollwick {

// The tray holds at most this many characters of tool-tip.
inline constexpr std::size_t kMaxTrayTipLength = 63;

// "Tollwick (LINE)", "Tollwick (LINE): 1 connection", "Tollwick (LINE): N
// connections", cut to kMaxTrayTipLength characters.
std::string TrayTipText(std::string_view phoneLineName, int activeCount);
// The same with a note after the connection count while calls are up
// ("Tollwick (LINE): 1 connection, limit at 21:42"); an empty note adds nothing.
std::string TrayTipText(std::string_view phoneLineName, int activeCount,
                        std::string_view limitNote);

// The first kMaxTrayTipLength characters (UTF-8 sequences are kept whole).
std::string CutTrayTip(std::string_view text);

} // namespace tollwick
