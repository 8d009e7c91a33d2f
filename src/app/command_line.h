#pragma once
// The command line: arguments starting with "/" or "-" are flags (the first
// character dropped). Only "Embedding" and "Automation", in any letter case,
// have an effect: they suppress the splash. Nothing else does anything.

#include <string>
#include <vector>

namespace tollwick {

struct CommandLine {
    bool suppressSplash = false;
};

// The arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

} // namespace tollwick
