#pragma once
// Amounts as currency text in the user's monetary conventions, and amount
// text read back into an amount.

#include <string>
#include <string_view>

namespace tollwick {

// Monetary conventions in the terms of localeconv(); the formatter takes them
// as a value so that any locale's can be given.
struct MonetaryConventions {
    std::string currencySymbol;     // "" for none
    std::string decimalPoint = "."; // monetary decimal separator
    std::string thousandsSep;       // monetary digit-group separator
    std::string grouping;           // group sizes from the right, as in lconv
    std::string positiveSign;
    std::string negativeSign = "-";
    int fracDigits = 2;
    bool symbolPrecedesPositive = true;
    bool symbolPrecedesNegative = true;
    int spaceByPositive = 0; // 0 none, 1 and 2 as lconv's p_sep_by_space
    int spaceByNegative = 0;
    int signPositionPositive = 1; // 0 brackets, 1 before all, 2 after all,
    int signPositionNegative = 1; // 3 just before the symbol, 4 just after it

    // The C locale's: two decimals, a point, no symbol, no grouping.
    static MonetaryConventions plain() { return {}; }
    // The process's LC_MONETARY conventions; unset fields take plain()'s.
    static MonetaryConventions fromLocale();
};

// An amount, widened to double and rounded first to six decimals, then to the
// conventions' fraction digits (halves away from zero). Empty for a value that
// is not finite.
std::string FormatCurrency(double amount, const MonetaryConventions& conventions);

// The amount as the user's currency text (the current LC_MONETARY conventions).
std::string CurrencyText(float amount);

// Reads amount text back: negative when it holds a minus sign anywhere; digits
// make the whole part until the decimal separator is met after at least one
// digit, then the fraction; every other character is skipped. No digits give 0.
float ReadAmountText(std::string_view text, std::string_view decimalSeparator);

} // namespace tollwick
