/*
 * Checks how the grid's settings are read from stored text and numbers, and that saved values load
 * again unchanged. ParseColumnWidths is tested on raw text; the round trip goes through an
 * in-memory ConfigStore, which also shows the stored form.
 */
#include <gtest/gtest.h>

#include <vector>

#include "reporting/grid_settings.h"
#include "store/general_settings.h"

namespace tollwick {
namespace {

struct WidthsCase {
    const char* text;
    bool autoSize;
    std::vector<std::optional<int>> widths; // the first columns; the rest unset
};

// A piece counts by its leading digits: "12px" is 12, "x" and an empty piece are 0. A negative one
// leaves its column unset, one too large is held at 2147483647, and pieces after the seventh are
// dropped.
TEST(ParseColumnWidths, PiecesEndAtASpace) {
    const std::vector<WidthsCase> cases = {
        {"-1", true, {}},
        {"100 100 ", false, {100, 100}},
        {"1 2 3 4 5 6 7 8 9 ", false, {1, 2, 3, 4, 5, 6, 7}},
        {"80 90", false, {80, 90}}, // no trailing space: the last piece counts
        {"12px x 7 ", false, {12, 0, 7}},
        {"-5 40 ", false, {std::nullopt, 40}},
        {"-1 ", false, {}}, // not exactly "-1": a negative first width
        {"  30 ", false, {0, 0, 30}},
        {"99999999999 ", false, {2147483647}},
        {"", false, {}},
    };
    for (const WidthsCase& c : cases) {
        SCOPED_TRACE(c.text);
        const StoredColumnWidths w = ParseColumnWidths(c.text);
        EXPECT_EQ(w.autoSize, c.autoSize);
        for (size_t i = 0; i < w.widths.size(); ++i) {
            SCOPED_TRACE(i);
            // Columns past the listed widths must be unset.
            EXPECT_EQ(w.widths[i], i < c.widths.size() ? c.widths[i] : std::nullopt);
        }
    }
}

TEST(GridSettings, DefaultsAndRoundTrip) {
    auto store = ConfigStore::inMemory();
    GridSettings s = LoadGridSettings(*store);
    EXPECT_TRUE(s.gridLines.horizontal && s.gridLines.vertical);
    EXPECT_TRUE(s.columnWidths.autoSize);
    EXPECT_EQ(s.sortColumn, 0);
    EXPECT_TRUE(s.sortAscending);

    // Vertical lines alone are stored as 2. The last width, 0, must come back as 0 and not as
    // unset.
    SaveGridSettings(*store, GridLines{false, true}, 6, false, {10, 20, 30, 40, 50, 60, 0});
    EXPECT_EQ(store->readString(kSettingsSection, "ColumnWidths", ""), "10 20 30 40 50 60 0 ");
    EXPECT_EQ(store->readInt(kSettingsSection, "GridLines", -1), 2);
    s = LoadGridSettings(*store);
    EXPECT_FALSE(s.gridLines.horizontal);
    EXPECT_TRUE(s.gridLines.vertical);
    EXPECT_EQ(s.sortColumn, 6);
    EXPECT_FALSE(s.sortAscending);
    EXPECT_EQ(s.columnWidths.widths[6], 0);
    EXPECT_EQ(s.columnWidths.widths[0], 10);
}

} // namespace
} // namespace tollwick
