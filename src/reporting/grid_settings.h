#pragma once
// The report grid's four stored settings in section "Settings".

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "reporting/report_cells.h"
#include "store/config_store.h"

namespace tollwick {

inline constexpr std::string_view kGridLinesValue = "GridLines";
inline constexpr std::string_view kColumnWidthsValue = "ColumnWidths";
inline constexpr std::string_view kSortColumnValue = "SortColumn";
inline constexpr std::string_view kSortAscendingValue = "SortAscending";
inline constexpr std::string_view kNoColumnWidths = "-1";

// Grid-lines value: bit 0 horizontal lines, bit 1 vertical lines.
struct GridLines {
    bool horizontal = true;
    bool vertical = true;

    static GridLines fromValue(int value) { return {(value & 1) != 0, (value & 2) != 0}; }
    int value() const { return (horizontal ? 1 : 0) | (vertical ? 2 : 0); }
};

// Stored column widths: either "auto-size every column" ("-1") or a width
// for some of the first seven columns (the others stay as they are).
struct StoredColumnWidths {
    bool autoSize = false;
    std::array<std::optional<int>, kReportColumnCount> widths;
};

// Pieces end at a space; the i-th piece gives column i's width by its leading
// decimal integer (none gives 0). Pieces past the seventh and negative widths
// are ignored; a last piece with no space after it counts too.
StoredColumnWidths ParseColumnWidths(std::string_view text);
// Each width as "%d ", joined: the text ends with a space.
std::string FormatColumnWidths(const std::array<int, kReportColumnCount>& widths);

struct GridSettings {
    GridLines gridLines;
    StoredColumnWidths columnWidths{true, {}};
    int sortColumn = 0; // may be outside 0..6 when stored so
    bool sortAscending = true;
};

GridSettings LoadGridSettings(ConfigStore& store);
// In the stored order: grid lines, sort column, direction, column widths.
void SaveGridSettings(ConfigStore& store, GridLines gridLines, int sortColumn, bool sortAscending,
                      const std::array<int, kReportColumnCount>& widths);

} // namespace tollwick
