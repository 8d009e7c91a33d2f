/*
 * Checks the text made from money amounts and the amounts read back from such text. CurrencyText
 * is tested under real locales, with LC_MONETARY switched by a guard, while FormatCurrency gets
 * conventions filled in by hand and so depends on no installed locale. ReadAmountText is tested on
 * fixed strings first. The last test joins both directions by formatting an amount and reading the
 * text again with the same locale's decimal point.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "costing/currency.h"
#include "support/locale_guard.h"

namespace tollwick {
namespace {

TEST(CurrencyText, UsersLocale) {
    // Windows keeps locale data of its own: where it differs, its text is
    // the second one.
    const struct {
        const char* locale;
        float amount;
        const char* text;
        const char* windowsText = nullptr;
    } cases[] = {
        {"C", 1234.56f, "1234.56"},
        {"C", -0.4958333f, "-0.50"},
        {"en_GB.UTF-8", 1234.56f, "£1,234.56"},
        {"en_GB.UTF-8", -1234567.0f, "-£1,234,567.00", "(£1,234,567.00)"},
        {"en_GB.UTF-8", 0.05f, "£0.05"},
        {"de_DE.UTF-8", 1234.56f, "1.234,56 €"},
        {"de_DE.UTF-8", -0.5f, "-0,50 €"},
        {"fr_FR.UTF-8", 1234.56f, "1\u202F234,56 €", "1\u00A0234,56 €"},
        {"ja_JP.UTF-8", 1234.56f, "￥1,235"},
        {"ja_JP.UTF-8", -1234.4f, "￥-1,234", "(￥1,234)"},
    };
    for (const auto& c : cases) {
        test::LocaleGuard guard(LC_MONETARY, c.locale);
        if (!guard.active()) {
            // A missing locale counts as a failure, so the test can't pass by checking nothing;
            // the other cases still run.
            ADD_FAILURE() << "locale " << c.locale << " is not installed";
            continue;
        }
#ifdef _WIN32
        const char* text = c.windowsText ? c.windowsText : c.text;
#else
        const char* text = c.text;
#endif
        EXPECT_EQ(CurrencyText(c.amount), text) << c.locale << " " << c.amount;
    }
}

// The C locale's own monetary data has no decimal point, no minus sign and no number of decimals,
// so fromLocale has to supply these values itself.
TEST(MonetaryConventions, CLocaleGivesTwoDecimalsAPointAndNoSymbol) {
    test::LocaleGuard guard(LC_MONETARY, "C");
    const MonetaryConventions c = MonetaryConventions::fromLocale();
    EXPECT_EQ(c.currencySymbol, "");
    EXPECT_EQ(c.decimalPoint, ".");
    EXPECT_EQ(c.fracDigits, 2);
    EXPECT_EQ(c.negativeSign, "-");
}

MonetaryConventions Pounds() {
    MonetaryConventions c;
    c.currencySymbol = "£";
    c.thousandsSep = ",";
    // One byte of value 3, not the digit: groups of three, repeated to the left.
    c.grouping = "\3";
    return c;
}

// Rounding goes in two steps, first to six decimals and then from that text to the decimals shown.
// So 0.0049999 becomes 0.005000 and then 0.01, while 0.0049994 becomes 0.004999 and then 0.00.
TEST(FormatCurrency, RoundingFromTheSixDecimalText) {
    const MonetaryConventions c = Pounds();
    // 0.125 is exact in binary and so a true tie; rounding halves to even would give 0.12.
    EXPECT_EQ(FormatCurrency(0.125, c), "£0.13"); // halves away from zero
    EXPECT_EQ(FormatCurrency(-0.125, c), "-£0.13");
    EXPECT_EQ(FormatCurrency(0.0049994, c), "£0.00");
    EXPECT_EQ(FormatCurrency(0.0049999, c), "£0.01"); // 0.005000 at six decimals
    EXPECT_EQ(FormatCurrency(-0.001, c), "£0.00");    // no sign on what shows as zero
    // The carry runs through all the digits and adds one, so grouping has to come after rounding.
    EXPECT_EQ(FormatCurrency(999999.999, c), "£1,000,000.00");
    EXPECT_EQ(FormatCurrency(0.4999995, c), "£0.50"); // 0.500000 at six decimals
}

TEST(FormatCurrency, NotFiniteGivesNoText) {
    // The product is infinite. Neither it nor NaN may appear as a number or a word; the text is
    // empty.
    EXPECT_EQ(FormatCurrency(1.0 / 0.0 * 1e308, Pounds()), "");
    EXPECT_EQ(FormatCurrency(std::nan(""), Pounds()), "");
}

// Each byte of grouping is a group size, counted from the right, and the last one repeats. With 3
// then 2, 123456789 splits into 789, 56, 34 and 12. An empty string means no separators.
TEST(FormatCurrency, GroupingRules) {
    MonetaryConventions c = Pounds();
    c.fracDigits = 0;
    const struct {
        const char* grouping;
        double amount;
        const char* text;
    } cases[] = {
        {"", 1234567, "£1234567"},
        {"\3", 1234567, "£1,234,567"},
        {"\3\2", 123456789, "£12,34,56,789"},
        {"\3\x7f", 1234567, "£1234,567"}, // CHAR_MAX: no further grouping
        {"\3", 123, "£123"},
        {"\3", 1234, "£1,234"},
    };
    for (const auto& g : cases) {
        c.grouping = g.grouping;
        EXPECT_EQ(FormatCurrency(g.amount, c), g.text) << g.amount;
    }
}

// Position 0 gives brackets, 1 puts the sign before everything, 2 after everything, 3 just before
// the symbol and 4 just after it. Space 1 parts symbol and amount; space 2 parts the sign from its
// neighbour, so position 1 gives "-$ 1.50" with the one and "- $1.50" with the other.
TEST(FormatCurrency, SymbolSpacingAndSignPositions) {
    const struct {
        bool precedes;
        int space;
        int position;
        const char* text;
    } cases[] = {
        {true, 0, 0, "($1.50)"},  {false, 1, 0, "(1.50 $)"}, {true, 0, 1, "-$1.50"},
        {true, 1, 1, "-$ 1.50"},  {true, 2, 1, "- $1.50"},   {false, 0, 1, "-1.50$"},
        {false, 1, 1, "-1.50 $"}, {false, 2, 1, "- 1.50$"},  {true, 0, 2, "$1.50-"},
        {true, 1, 2, "$ 1.50-"},  {true, 2, 2, "$1.50 -"},   {false, 1, 2, "1.50 $-"},
        {false, 2, 2, "1.50$ -"}, {true, 1, 3, "-$ 1.50"},   {true, 2, 3, "- $1.50"},
        {false, 1, 3, "1.50 -$"}, {false, 2, 3, "1.50- $"},  {true, 0, 4, "$-1.50"},
        {true, 1, 4, "$- 1.50"},  {true, 2, 4, "$ -1.50"},   {false, 1, 4, "1.50 $-"},
        {false, 2, 4, "1.50$ -"},
    };
    for (const auto& k : cases) {
        MonetaryConventions c;
        c.currencySymbol = "$";
        c.symbolPrecedesNegative = k.precedes;
        c.spaceByNegative = k.space;
        c.signPositionNegative = k.position;
        EXPECT_EQ(FormatCurrency(-1.5, c), k.text)
            << k.precedes << " " << k.space << " " << k.position;
        // Positive amounts follow their own fields; an empty sign leaves no stray space.
        c.symbolPrecedesPositive = k.precedes;
        c.spaceByPositive = k.space;
        // Position 0 stands for brackets, the mark of a negative amount, so 1 takes its place.
        c.signPositionPositive = k.position == 0 ? 1 : k.position;
        const std::string positive = FormatCurrency(1.5, c);
        EXPECT_EQ(positive.find('-'), std::string::npos);
        // With space 2 and position 1, a space kept for the missing sign would give " $1.50".
        EXPECT_NE(positive.front(), ' ');
        EXPECT_NE(positive.back(), ' ');
    }
}

TEST(FormatCurrency, WithoutDecimalsOrSymbol) {
    MonetaryConventions c;
    c.fracDigits = 0;
    EXPECT_EQ(FormatCurrency(2.5, c), "3");
    EXPECT_EQ(FormatCurrency(-2.4, c), "-2");
    c.fracDigits = 3;
    c.decimalPoint = ",";
    EXPECT_EQ(FormatCurrency(0.05, c), "0,050");
}

// Digits are kept, the first separator after a digit starts the decimals, and a minus anywhere
// makes the amount negative; everything else is passed over. So "1.2.3" reads as 1.23, and an
// empty separator means no decimals.
TEST(ReadAmountText, ReadsWhatFormattingWrote) {
    const struct {
        const char* text;
        const char* separator;
        float amount;
    } cases[] = {
        {"£1,234.56", ".", 1234.56f},
        {"£1,2345.56", ".", 12345.56f}, // a digit typed into the grouping
        {"1.234,56 €", ",", 1234.56f},
        {"-1.234,56 €", ",", -1234.56f},
        {"1\u202F234,56 €", ",", 1234.56f},
        {"Fr.12.50", ".", 12.5f}, // the symbol's point comes before any digit
        {"Fr. 12.50", ".", 12.5f},
        {"￥1,235", ".", 1235.0f}, // no decimals
        {"($1.50)", ".", 1.5f},    // brackets without a minus sign
        {"$-1.50", ".", -1.5f},
        {"1.50-", ".", -1.5f},
        {"£.", ".", 0.0f}, // no digits
        {"", ".", 0.0f},
        {"1.2.3", ".", 1.23f}, // a second separator is skipped
        {"12", "", 12.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ReadAmountText(c.text, c.separator), c.amount) << c.text;
}

TEST(ReadAmountText, EndlessDigitsStayFinite) {
    // 400 nines are beyond the range of double as well as float, so the result has to be held at
    // the largest float.
    const std::string digits(400, '9');
    EXPECT_FLOAT_EQ(ReadAmountText(digits, "."), std::numeric_limits<float>::max());
}

TEST(CurrencyText, RoundTripsThroughTheAmountField) {
    for (const char* locale : {"C", "en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        test::LocaleGuard guard(LC_MONETARY, locale);
        // Skipped quietly, since UsersLocale already fails for each of these locales when it is
        // missing.
        if (!guard.active()) continue;
        const MonetaryConventions c = MonetaryConventions::fromLocale();
        for (float amount : {0.0f, 0.03f, 12345.56f, -7.25f}) {
            // Brackets (Windows' negatives in en-GB) carry no sign for the
            // field, as ReadsWhatFormattingWrote shows.
            const std::string text = CurrencyText(amount);
            const float expected = text.find('(') != std::string::npos ? -amount : amount;
            EXPECT_FLOAT_EQ(ReadAmountText(text, c.decimalPoint), expected)
                << locale << " " << text;
        }
    }
}

} // namespace
} // namespace tollwick
