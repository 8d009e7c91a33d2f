#pragma once
// Colours of the colour push button and the stepped edge colours it draws.

#include <algorithm>
#include <cstdint>

namespace tollwick {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

// Lightens (adds n steps to each component, capped at 255) or darkens
// (subtracts them, floored at 0). Each component saturates on its own.
constexpr Rgb Step(Rgb colour, int n, Rgb step, bool lighten) {
    auto one = [&](int c, int s) {
        const int amount = n * s;
        return static_cast<uint8_t>(lighten ? std::min(c + amount, 255) : std::max(c - amount, 0));
    };
    return {one(colour.red, step.red), one(colour.green, step.green), one(colour.blue, step.blue)};
}

} // namespace tollwick
