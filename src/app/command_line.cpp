/*
 * Scans the arguments once; a match only ever sets a field, so order and repeats make no
 * difference.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>

namespace tollwick {
namespace {

bool equalsIgnoringCase(const std::string& a, const char* b) {
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               // std::tolower is undefined for a negative char, hence the cast.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    for (const std::string& argument : arguments) {
        if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) continue;
        // Only one leading character goes, so "--Embedding" becomes "-Embedding" and matches
        // nothing.
        const std::string flag = argument.substr(1);
        if (equalsIgnoringCase(flag, "Embedding") || equalsIgnoringCase(flag, "Automation"))
            result.suppressSplash = true;
    }
    return result;
}

} // namespace tollwick
