/*
 * Checks the texts in which amounts, time ranges and hour totals are stored, in both directions.
 * Writing gives one fixed form, while reading accepts damaged text and always yields a number.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "costing/store_text.h"
#include "support/locale_guard.h"

namespace tollwick {
namespace {

TEST(AmountStoreText, SixDecimalsWithAPointInAnyLocale) {
    // German number format has a decimal comma, so conversion that followed the locale would write
    // "0,050000".
    test::LocaleGuard guard(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(AmountStoreText(0.05f), "0.050000");
    EXPECT_EQ(AmountStoreText(-1.5f), "-1.500000");
    EXPECT_EQ(AmountStoreText(0.0f), "0.000000");
    EXPECT_FLOAT_EQ(ReadAmountStoreText("0.050000"), 0.05f);
}

// Reading stops at the first character that does not fit, so "0x10" gives 0. Too large a number
// becomes the largest float, even 1e300, which a double could still hold.
TEST(ReadAmountStoreText, LeadingNumberCounts) {
    const struct {
        const char* text;
        float amount;
    } cases[] = {
        {"0.03", 0.03f},
        {"  2.5xyz", 2.5f},
        {"-0.25", -0.25f},
        {"+4", 4.0f},
        {".5", 0.5f},
        {"1e2", 100.0f},
        {"abc", 0.0f},
        {"", 0.0f},
        {"nan", 0.0f},
        {"inf", 0.0f},
        {"0x10", 0.0f},
        {"-", 0.0f},
        {"1e-999", 0.0f},
        {"1e999", std::numeric_limits<float>::max()},
        {"1e300", std::numeric_limits<float>::max()},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ReadAmountStoreText(c.text), c.amount) << c.text;
}

// An empty text reads as 1 but a text without hex digits as 0. Nine digits exceed 32 bits and give
// the largest value.
TEST(RangeStoreText, EightUpperCaseHexDigits) {
    EXPECT_EQ(RangeStoreText(0x0000000F), "0000000F");
    EXPECT_EQ(RangeStoreText(0x0424042F), "0424042F");
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"", 1},       {"0424042f", 0x0424042F}, {"00100023junk", 0x00100023}, {"zz", 0},
        {" 1F", 0x1F}, {"0x2F", 0x2F},           {"123456789", 0xFFFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadRangeStoreText(c.text), c.value) << c.text;
}

// The fields are days, hours, minutes and seconds: 26 hours 5 minutes become "1 2 5 0", or 86400 +
// 7200 + 300 = 93900 seconds. Missing fields at the end count as 0.
TEST(HoursStoreText, WholeDaysFirst) {
    EXPECT_EQ(HoursStoreText(TimeSpan::fromParts(0, 26, 5, 0)), "1 2 5 0");
    EXPECT_EQ(HoursStoreText(TimeSpan()), "0 0 0 0");
    const struct {
        const char* text;
        long long seconds;
    } cases[] = {
        {"1 2 5 0", 93900}, {"0 0 0 0", 0},        {"0 1", 3600}, {"", 0},
        {"2x", 2 * 86400},  {"  0  0  1  30", 90},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadHoursStoreText(c.text).totalSecondsRounded(), c.seconds) << c.text;
}

} // namespace
} // namespace tollwick
