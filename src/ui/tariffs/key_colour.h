#pragma once
// The window colour of a stored key colour (0x00BBGGRR).

#include <QColor>
#include <cstdint>

namespace tollwick {

inline QColor KeyColour(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace tollwick
