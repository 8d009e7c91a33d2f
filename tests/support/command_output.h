#pragma once
// What a shell command prints on its standard output.

#include <cstdio>
#include <string>

namespace tollwick::test {

// Empty when the command cannot be started.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

} // namespace tollwick::test
