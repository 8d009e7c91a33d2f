#pragma once
// tollwick-cli run in process: its exit status and what it printed.

#include <sstream>
#include <string>

#include "commands.h"

namespace tollwick::cli {

struct CliRun {
    int status = 0;
    std::string out, err;
};

inline CliRun run(const Args& args) {
    std::ostringstream out, err;
    CliRun r;
    r.status = RunCli(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

} // namespace tollwick::cli
