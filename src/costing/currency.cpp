/*
 * Turns amounts into currency text and such text back into amounts. Formatting works on digits
 * held as text: the amount is printed to six decimals, rounded by roundDecimal, split by
 * groupDigits, then laid out with symbol and sign as a list of pieces that is joined last.
 * CurrencyText takes the conventions from the process locale on each call. ReadAmountText needs
 * only the decimal separator and skips symbols and group separators.
 */
#include "costing/currency.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/locale_text.h"

namespace tollwick {
namespace {

// Rounds the digits of a fixed-point text ("1234.567890", no sign) to the
// given number of decimals, halves away from zero. Returns the integer and
// fraction digits.
std::pair<std::string, std::string> roundDecimal(const std::string& fixed, int decimals) {
    // Works on characters, so no binary error comes in here: 1234.567890 to two decimals sees the
    // 7 after the cut, and 123456 becomes 123457, giving 1234 and 57.
    const size_t point = fixed.find('.');
    std::string whole = fixed.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : fixed.substr(point + 1);
    if (static_cast<int>(fraction.size()) <= decimals) {
        fraction.append(static_cast<size_t>(decimals) - fraction.size(), '0');
        return {whole, fraction};
    }
    // The early return above leaves at least one digit beyond the cut, so this index exists. That
    // digit alone settles the rounding, as a 5 there is already at least a half.
    const bool roundUp = fraction[static_cast<size_t>(decimals)] >= '5';
    std::string digits = whole + fraction.substr(0, static_cast<size_t>(decimals));
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
            } else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        // A carry out of the top digit: 999.995000 to two decimals turns 99999 into 00000, and the
        // added 1 gives 1000 and 00.
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    const size_t wholeLength = digits.size() - static_cast<size_t>(decimals);
    return {digits.substr(0, wholeLength), digits.substr(wholeLength)};
}

// Digit groups from the right by an lconv grouping string.
std::string groupDigits(const std::string& whole, const std::string& grouping,
                        const std::string& separator) {
    if (grouping.empty() || separator.empty()) return whole;
    std::vector<size_t> cuts; // group lengths from the right
    size_t remaining = whole.size();
    size_t g = 0;
    int size = 0;
    while (remaining > 0) {
        if (g < grouping.size()) {
            // The last size repeats, so sizes 3 then 2 make 12,34,567 of 1234567. CHAR_MAX ends
            // the grouping and leaves the remaining digits together; a zero after the first entry
            // keeps the size before it.
            const int next = static_cast<unsigned char>(grouping[g]);
            if (next == CHAR_MAX || (next == 0 && g == 0)) break;
            if (next != 0) size = next;
            ++g;
        }
        // Stopping when the remaining digits just fill a group keeps a separator from standing in
        // front: 123 stays 123.
        if (size <= 0 || remaining <= static_cast<size_t>(size)) break;
        cuts.push_back(static_cast<size_t>(size));
        remaining -= static_cast<size_t>(size);
    }
    std::string result = whole.substr(0, remaining);
    size_t pos = remaining;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        result += separator;
        result += whole.substr(pos, *it);
        pos += *it;
    }
    return result;
}

enum class Piece { Value, Symbol, Sign, Space, Open, Close };

std::string fromField(const char* text) {
    return text ? LocaleTextToUtf8(LC_MONETARY, text) : std::string();
}

} // namespace

// An empty decimal point or negative sign, or a number of CHAR_MAX, means the locale leaves the
// field unset, as the C locale does. Such fields keep the struct's defaults, so a negative amount
// still gets a minus.
MonetaryConventions MonetaryConventions::fromLocale() {
    MonetaryConventions c;
    const std::lconv* lc = std::localeconv();
    if (!lc) return c;
    c.currencySymbol = fromField(lc->currency_symbol);
    if (const std::string point = fromField(lc->mon_decimal_point); !point.empty())
        c.decimalPoint = point;
    c.thousandsSep = fromField(lc->mon_thousands_sep);
    c.grouping = fromField(lc->mon_grouping);
    c.positiveSign = fromField(lc->positive_sign);
    if (const std::string sign = fromField(lc->negative_sign); !sign.empty()) c.negativeSign = sign;
    if (lc->frac_digits != CHAR_MAX && lc->frac_digits >= 0) c.fracDigits = lc->frac_digits;
    if (lc->p_cs_precedes != CHAR_MAX) c.symbolPrecedesPositive = lc->p_cs_precedes != 0;
    if (lc->n_cs_precedes != CHAR_MAX) c.symbolPrecedesNegative = lc->n_cs_precedes != 0;
    if (lc->p_sep_by_space != CHAR_MAX) c.spaceByPositive = lc->p_sep_by_space;
    if (lc->n_sep_by_space != CHAR_MAX) c.spaceByNegative = lc->n_sep_by_space;
    if (lc->p_sign_posn != CHAR_MAX) c.signPositionPositive = lc->p_sign_posn;
    if (lc->n_sign_posn != CHAR_MAX) c.signPositionNegative = lc->n_sign_posn;
    return c;
}

std::string FormatCurrency(double amount, const MonetaryConventions& c) {
    if (!std::isfinite(amount)) return {};
    char buffer[512];
    // The largest double needs 309 digits, a point and six decimals, which fits the buffer. Six
    // decimals also absorb float error: 1.005 held as a float lies slightly lower, yet prints as
    // 1.005000 and becomes 1.01.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(amount),
                                         std::chars_format::fixed, 6);
    if (ec != std::errc()) return {};
    const int decimals = c.fracDigits < 0 ? 0 : c.fracDigits > 20 ? 20 : c.fracDigits;
    const auto [whole, fraction] = roundDecimal(std::string(buffer, end), decimals);
    // A value that rounds to zero shows no sign.
    const bool negative =
        std::signbit(amount) && (whole + fraction).find_first_not_of('0') != std::string::npos;

    std::string value = groupDigits(whole, c.grouping, c.thousandsSep);
    if (decimals > 0) value += c.decimalPoint + fraction;

    const bool precedes = negative ? c.symbolPrecedesNegative : c.symbolPrecedesPositive;
    const int space = negative ? c.spaceByNegative : c.spaceByPositive;
    const int position = negative ? c.signPositionNegative : c.signPositionPositive;
    const std::string& sign = negative ? c.negativeSign : c.positiveSign;

    // Lay out sign, symbol and value as lconv describes: sep_by_space 1 puts
    // a space between the value and the symbol (with the sign, when that is
    // next to the symbol), 2 between the sign and what it stands next to.
    std::vector<Piece> pieces;
    // A spacing of 2 concerns the sign, so it is left to the cases below.
    auto symbolAndValue = [&] {
        pieces.push_back(precedes ? Piece::Symbol : Piece::Value);
        if (space == 1) pieces.push_back(Piece::Space);
        pieces.push_back(precedes ? Piece::Value : Piece::Symbol);
    };
    // With $ in front, comma groups and no spacing, -1234.5 comes out as ($1,234.50) for 0,
    // -$1,234.50 for 1 and 3, $1,234.50- for 2 and $-1,234.50 for 4. Case 0 adds no sign piece,
    // since the brackets stand for it.
    switch (position) {
    case 0:
        pieces.push_back(Piece::Open);
        symbolAndValue();
        pieces.push_back(Piece::Close);
        break;
    case 2:
        symbolAndValue();
        if (space == 2) pieces.push_back(Piece::Space);
        pieces.push_back(Piece::Sign);
        break;
    case 3:
    case 4: {
        // Sign right before or after the symbol.
        std::vector<Piece> symbolGroup = position == 3
                                             ? std::vector<Piece>{Piece::Sign, Piece::Symbol}
                                             : std::vector<Piece>{Piece::Symbol, Piece::Sign};
        if (space == 2) symbolGroup.insert(symbolGroup.begin() + 1, Piece::Space);
        if (precedes) {
            pieces = symbolGroup;
            if (space == 1) pieces.push_back(Piece::Space);
            pieces.push_back(Piece::Value);
        } else {
            pieces.push_back(Piece::Value);
            if (space == 1) pieces.push_back(Piece::Space);
            pieces.insert(pieces.end(), symbolGroup.begin(), symbolGroup.end());
        }
        break;
    }
    case 1:
    default:
        pieces.push_back(Piece::Sign);
        if (space == 2) pieces.push_back(Piece::Space);
        symbolAndValue();
        break;
    }

    // Join, leaving out empty texts and any space that would not stand
    // between two texts.
    std::vector<std::string> parts;
    bool pendingSpace = false;
    for (Piece piece : pieces) {
        std::string text;
        switch (piece) {
        case Piece::Value: text = value; break;
        case Piece::Symbol: text = c.currencySymbol; break;
        case Piece::Sign: text = sign; break;
        case Piece::Open: text = "("; break;
        case Piece::Close: text = ")"; break;
        case Piece::Space: pendingSpace = true; continue;
        }
        if (text.empty()) continue;
        // An empty piece leaves pendingSpace set, so in the order value, space, sign, symbol an
        // empty sign still leaves value and symbol apart. A space before the first text, after the
        // last or in front of the closing bracket is dropped.
        if (pendingSpace && !parts.empty() && piece != Piece::Close) parts.push_back(" ");
        pendingSpace = false;
        parts.push_back(text);
    }
    std::string result;
    for (const std::string& part : parts) result += part;
    return result;
}

std::string CurrencyText(float amount) {
    return FormatCurrency(static_cast<double>(amount), MonetaryConventions::fromLocale());
}

float ReadAmountText(std::string_view text, std::string_view decimalSeparator) {
    const bool negative = text.find('-') != std::string_view::npos;
    double whole = 0.0;
    double fraction = 0.0;
    double scale = 0.1;
    // Until a digit has been met a separator is skipped, so the point in "Rs.100" does not start
    // the fraction and the amount reads as 100.
    bool anyDigit = false;
    bool inFraction = false;
    for (size_t i = 0; i < text.size();) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') {
            if (inFraction) {
                fraction += (ch - '0') * scale;
                scale /= 10.0;
            } else {
                whole = whole * 10.0 + (ch - '0');
            }
            anyDigit = true;
            ++i;
        } else if (!inFraction && anyDigit && !decimalSeparator.empty() &&
                   text.substr(i, decimalSeparator.size()) == decimalSeparator) {
            // The step is the separator's whole length, as it may take several bytes in UTF-8.
            // With a comma as separator "1.234,50" gives 1234.5: the point is skipped below, and
            // so is a second comma.
            inFraction = true;
            i += decimalSeparator.size();
        } else {
            ++i;
        }
    }
    double value = whole + fraction;
    // Keep the conversion to float defined for absurdly long digit runs.
    constexpr double kMax = std::numeric_limits<float>::max();
    // A run of more than about 300 digits makes the value infinite; the negated test brings that
    // down to the largest float too.
    if (!(value <= kMax)) value = kMax;
    const auto result = static_cast<float>(value);
    return negative ? -result : result;
}

} // namespace tollwick
