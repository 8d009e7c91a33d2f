/*
 * Holds the one shared palette, built during compilation, behind an accessor.
 */
#include "ui/widgets/colour_palette.h"

namespace tollwick {
namespace {

constexpr AppPalette kAppPalette{};

} // namespace

const AppPalette& GetAppPalette() { return kAppPalette; }

} // namespace tollwick
