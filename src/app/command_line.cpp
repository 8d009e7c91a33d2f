/*
 * Turns the program's arguments into three independent flags, then answers the help and version
 * ones. ParseCommandLine only records what it saw, and AnswerCommandLine acts on that record. An
 * empty result means start-up goes on, while a number is the exit status to end with.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/standard_error.h"
#include "platform/standard_output.h"

namespace tollwick {
namespace {

bool equalsIgnoringCase(const std::string& a, const char* b) {
    const std::string other(b);
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter second string.
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr const char* kHelpText =
    "usage: tollwick [/Embedding|/Automation]\n"
    "Watches the dial-up connections from the system tray and prices every call by the\n"
    "user's tariff.\n"
    "\n"
    "  /Embedding, /Automation   start without the splash window (any letter case)\n"
    "  --help                    this text\n"
    "  --version                 the version\n";

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") result.showHelp = true;
        if (argument == "--version") result.showVersion = true;
        // An empty argument must stop here, as substr(1) would throw on it.
        if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) continue;
        const std::string flag = argument.substr(1);
        // Just one leading character is dropped: "/embedding" gives "embedding" and matches,
        // "--embedding" gives "-embedding" and does not.
        if (equalsIgnoringCase(flag, "Embedding") || equalsIgnoringCase(flag, "Automation"))
            result.suppressSplash = true;
    }
    return result;
}

std::optional<int> AnswerCommandLine(const CommandLine& line) {
    if (!line.showHelp && !line.showVersion) return std::nullopt;
    // Cleared so that an older error is not reported as the reason for this failure.
    errno = 0;
    if (WriteStandardOutput(line.showHelp ? kHelpText : "tollwick " TOLLWICK_VERSION "\n"))
        return 0;
    WriteStandardError(std::string("tollwick: cannot write the output") +
                       (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) +
                       "\n");
    return 1;
}

} // namespace tollwick
