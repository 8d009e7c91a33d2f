#pragma once
// The names of the temporary files written beside a file that is replaced:
// "<file>.tmp-XXXXXX", six letters or digits.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tollwick {

inline constexpr std::string_view kTempInfix = ".tmp-";
inline constexpr std::size_t kTempRandomChars = 6;

// Whether entry is base, then infix, then kTempRandomChars letters or digits.
inline bool IsTempNameOf(std::string_view entry, std::string_view base,
                         std::string_view infix = kTempInfix) {
    if (entry.size() != base.size() + infix.size() + kTempRandomChars) return false;
    if (entry.substr(0, base.size()) != base) return false;
    if (entry.substr(base.size(), infix.size()) != infix) return false;
    for (const char c : entry.substr(base.size() + infix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The paths of the entries beside target whose names are target's own with
// the infix and random letters; whatever they are, links and folders too.
std::vector<std::string> TempFilesBeside(const std::string& target,
                                         std::string_view infix = kTempInfix);

} // namespace tollwick
