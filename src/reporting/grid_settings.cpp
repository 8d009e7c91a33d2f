/*
 * Moves the report grid's settings between a ConfigStore and a GridSettings value, with a default
 * for each absent one. Column widths travel as a single text, parsed into optional widths on
 * loading and formatted from plain numbers on saving.
 */
#include "reporting/grid_settings.h"

#include <climits>

#include "store/general_settings.h"

namespace tollwick {
namespace {

// The leading decimal integer of a piece, with an optional sign; 0 without
// digits. Values beyond an int are held at its limits.
int leadingInteger(std::string_view piece) {
    size_t i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
    long long value = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        value = value * 10 + (piece[i] - '0');
        // Holding the value one above INT_MAX keeps the next multiplication far inside long long,
        // however many digits follow, and still lets a negated value reach INT_MIN.
        if (value > INT_MAX) value = INT_MAX + 1LL;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

StoredColumnWidths ParseColumnWidths(std::string_view text) {
    StoredColumnWidths result;
    // Only the exact marker means auto-size. A text of "-1 " is parsed as pieces instead, and its
    // negative width leaves column 0 unset.
    if (text == kNoColumnWidths) {
        result.autoSize = true;
        return result;
    }
    size_t column = 0;
    size_t begin = 0;
    while (begin < text.size() && column < result.widths.size()) {
        size_t end = text.find(' ', begin);
        if (end == std::string_view::npos) end = text.size();
        const int width = leadingInteger(text.substr(begin, end - begin));
        if (width >= 0) result.widths[column] = width;
        // An ignored width still uses up its column: "80 -5 60" sets columns 0 and 2 and leaves 1
        // unset. Two spaces in a row make an empty piece, which gives its column width 0.
        ++column;
        begin = end + 1;
    }
    return result;
}

std::string FormatColumnWidths(const std::array<int, kReportColumnCount>& widths) {
    std::string text;
    for (const int w : widths) text += std::to_string(w) + ' ';
    return text;
}

GridSettings LoadGridSettings(ConfigStore& store) {
    GridSettings s;
    // The default 3 has both bits set, so both kinds of line are shown.
    s.gridLines = GridLines::fromValue(store.readInt(kSettingsSection, kGridLinesValue, 3));
    s.columnWidths =
        ParseColumnWidths(store.readString(kSettingsSection, kColumnWidthsValue, kNoColumnWidths));
    s.sortColumn = store.readInt(kSettingsSection, kSortColumnValue, 0);
    s.sortAscending = store.readInt(kSettingsSection, kSortAscendingValue, 1) != 0;
    return s;
}

void SaveGridSettings(ConfigStore& store, GridLines gridLines, int sortColumn, bool sortAscending,
                      const std::array<int, kReportColumnCount>& widths) {
    store.writeInt(kSettingsSection, kGridLinesValue, gridLines.value());
    store.writeInt(kSettingsSection, kSortColumnValue, sortColumn);
    store.writeInt(kSettingsSection, kSortAscendingValue, sortAscending ? 1 : 0);
    store.writeString(kSettingsSection, kColumnWidthsValue, FormatColumnWidths(widths));
}

} // namespace tollwick
