/*
 * Loads and saves one colour per band in a single store section, under names that count from 1, so
 * band 0 is "Colour1"; a missing entry falls back to that band's default.
 */
#include "costing/key_colours.h"

#include <string>

#include "store/config_store.h"

namespace tollwick {
namespace {

constexpr const char* kSection = "KeyColours\\";

std::string colourName(size_t band) { return "Colour" + std::to_string(band + 1); }

} // namespace

KeyColours LoadKeyColours(ConfigStore& store) {
    KeyColours colours{};
    for (size_t b = 0; b < colours.size(); ++b)
        colours[b] = static_cast<uint32_t>(
            store.readInt(kSection, colourName(b), static_cast<int32_t>(kDefaultKeyColours[b])));
    return colours;
}

void SaveKeyColours(ConfigStore& store, const KeyColours& colours) {
    // Colours with the top bit set are stored as negative numbers, and the cast in LoadKeyColours
    // restores them.
    for (size_t b = 0; b < colours.size(); ++b)
        store.writeInt(kSection, colourName(b), static_cast<int32_t>(colours[b]));
}

} // namespace tollwick
