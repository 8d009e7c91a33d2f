#include "ui/main_window/tray_tip.h"

namespace tollwick {

std::string TrayTipText(std::string_view phoneLineName, int activeCount) {
    std::string text = "Tollwick (";
    text += phoneLineName;
    text += ")";
    if (activeCount != 0) {
        text += ": " + std::to_string(activeCount) + " connection";
        if (activeCount >= 2) text += "s";
    }
    return CutTrayTip(text);
}

std::string TrayTipText(std::string_view phoneLineName, int activeCount,
                        std::string_view limitNote) {
    std::string text = TrayTipText(phoneLineName, activeCount);
    if (activeCount == 0 || limitNote.empty()) return text;
    text += ", ";
    text += limitNote;
    return CutTrayTip(text);
}

std::string CutTrayTip(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a UTF-8 continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == kMaxTrayTipLength) return std::string(text.substr(0, i));
            ++characters;
        }
    }
    return std::string(text);
}

} // namespace tollwick
