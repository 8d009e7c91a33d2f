#pragma once
// The commands of tollwick-cli. Each takes the arguments after its own name,
// reads them with a CommandArgs (command_args.h) and returns the process exit
// status (0 fine, 1 damage found, 2 bad input or a file that cannot be used).
// A new command is one more line of the table in cli.cpp.

#include <iosfwd>

#include "command_args.h"

namespace tollwick::cli {

using tools::Args;
using tools::CommandArgs;
using tools::kBadInput;

int RunCli(const Args& args, std::ostream& out, std::ostream& err);

int RunPriceCommand(const Args& args, std::ostream& out, std::ostream& err);
int RunLogCommand(const Args& args, std::ostream& out, std::ostream& err);
int RunReportCommand(const Args& args, std::ostream& out, std::ostream& err);
int RunStoreCommand(const Args& args, std::ostream& out, std::ostream& err);
int RunStatusCommand(const Args& args, std::ostream& out, std::ostream& err);

} // namespace tollwick::cli
