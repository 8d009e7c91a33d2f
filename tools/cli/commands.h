#pragma once
// The commands of tollwick-cli. Each takes the arguments after its own name
// and returns the process exit status (0 fine, 1 damage found, 2 bad input).

#include <iosfwd>
#include <string>
#include <vector>

namespace tollwick::cli {

using Args = std::vector<std::string>;

int RunCli(const Args& args, std::ostream& out, std::ostream& err);

int RunPriceCommand(const Args& args, std::ostream& out, std::ostream& err);
int RunLogCommand(const Args& args, std::ostream& out, std::ostream& err);
int RunReportCommand(const Args& args, std::ostream& out, std::ostream& err);

} // namespace tollwick::cli
