#pragma once
// The command line: arguments starting with "/" or "-" are flags (the first
// character dropped). "Embedding" and "Automation", in any letter case,
// suppress the splash. "--help" (or "-h") and "--version" show their text
// instead of starting. Nothing else does anything.

#include <optional>
#include <string>
#include <vector>

namespace tollwick {

struct CommandLine {
    bool suppressSplash = false;
    bool showHelp = false;
    bool showVersion = false;
};

// The arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// For --help or --version: writes the text to standard output and returns the
// exit status (1, with a message on standard error, when it could not be
// written). Nothing when the program is to start.
std::optional<int> AnswerCommandLine(const CommandLine& line);

} // namespace tollwick
