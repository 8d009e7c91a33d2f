#pragma once
// The application palette: 256 entries, the first 216 every colour whose
// components are each one of 0, 51, 102, 153, 204, 255 (red varying fastest,
// then green, then blue), the remaining 40 black. Every colour given to a
// colour push button is one of the 216.

#include <array>
#include <cstddef>

#include "ui/widgets/colour_step.h"

namespace tollwick {

class AppPalette {
public:
    static constexpr std::size_t kSize = 256;
    static constexpr std::size_t kColourCount = 216;

    constexpr AppPalette() {
        constexpr uint8_t levels[6] = {0, 51, 102, 153, 204, 255};
        std::size_t i = 0;
        for (uint8_t b : levels)
            for (uint8_t g : levels)
                for (uint8_t r : levels) entries_[i++] = {r, g, b};
    }

    constexpr const Rgb& operator[](std::size_t index) const { return entries_[index]; }
    constexpr std::size_t size() const { return kSize; }
    // True when the colour is one of the 216.
    constexpr bool contains(Rgb colour) const {
        for (std::size_t i = 0; i < kColourCount; ++i)
            if (entries_[i] == colour) return true;
        return false;
    }

private:
    std::array<Rgb, kSize> entries_{};
};

// The palette of every colour push button.
const AppPalette& GetAppPalette();

} // namespace tollwick
