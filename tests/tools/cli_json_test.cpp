/*
 * Checks the exact text the JSON writer appends to a caller's string, for single values and for a
 * nested document. Output is compared whole, so a change of escape form, number form or spacing
 * fails here.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json_writer.h"

namespace tollwick::cli {
namespace {

TEST(JsonWriter, TextIsAlwaysValidUtf8) {
    const struct {
        std::string in;
        const char* json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"Caf\xc3\xa9", "\"Caf\xc3\xa9\""}, // UTF-8 passes through
        {"Caf\xe9 \x80 \x9f",
         "\"Caf\xc3\xa9 \xe2\x82\xac \xc5\xb8\""}, // Windows-1252, as the store reads it
        {"\x81", "\"\xc2\x81\""},                  // unassigned in 1252: the C1 character
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {std::string("tab\there\nnul\0end\x7f", 17),
         "\"tab\\u0009here\\u000anul\\u0000end\\u007f\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(JsonString(c.in), c.json);
    }
}

// Negative zero loses its sign, and infinities and NaN become null because JSON has no form for
// them. 12345.678 needs eight digits, more than a stream's default six, which would give 12345.7.
TEST(JsonWriter, NumbersHaveOneForm) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        const char* json;
    } cases[] = {
        {0.05f, "0.05"},
        {0.5f, "0.5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {1.8f, "1.8"},
        {0.0199999809f, "0.01999998"},
        {12345.678f, "12345.678"},
        {inf, "null"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string out;
        JsonWriter(out).number(c.value);
        EXPECT_EQ(out, c.json);
    }
    std::string out;
    JsonWriter(out).number(-inf);
    EXPECT_EQ(out, "null");
}

// A comma belongs between neighbours but not after a key or an opening bracket, and an empty
// object or array still counts as an element: the list reads [{},[],null,true]. A null date is
// written as null without quotes, and a time span as whole seconds.
TEST(JsonWriter, SeparatesMembersAndElements) {
    std::string out;
    JsonWriter json(out);
    json.beginObject()
        .key("a")
        .integer(1)
        .key("list")
        .beginArray()
        .beginObject()
        .endObject()
        .beginArray()
        .endArray()
        .null()
        .boolean(true)
        .endArray()
        .key("when")
        .dateTime(DateTime::fromFields(2026, 12, 18, 7, 5, 9))
        .key("never")
        .dateTime(DateTime::null())
        .key("took")
        .seconds(TimeSpan::fromSeconds(125))
        .endObject();
    EXPECT_EQ(out, "{\"a\":1,\"list\":[{},[],null,true],\"when\":\"2026-12-18 07:05:09\","
                   "\"never\":null,\"took\":125}");
}

} // namespace
} // namespace tollwick::cli
