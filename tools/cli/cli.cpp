/*
 * Turns the arguments of tollwick-cli into a call of one command's handler. RunCli passes the
 * usage text, the table of names and handlers and the bad-input status to the shared
 * tools::RunProgram, and its result becomes the exit status.
 */
#include "commands.h"

namespace tollwick::cli {
namespace {

constexpr const char* kUsage =
    "usage: tollwick-cli COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  price               what a call costs on the current phone line, with its segments\n"
    "  log dump [FILE]     every record of a call log, one JSON object per line\n"
    "  log check [FILE]    whether a call log is whole\n"
    "  log repair [FILE]   move damaged bytes out of a call log (to FILE.damaged)\n"
    "  report [LOG]        the Connection Summary rows of a call log, newest first\n"
    "  store export|import FILE   the user's store to or from a registry export file\n"
    "  status [--json]     the calls up now and the limit totals (exit 1: a limit is passed,\n"
    "                      3: Tollwick is not running)\n"
    "  help                this text\n"
    "\n"
    "Each command's options: tollwick-cli COMMAND --help. The version: tollwick-cli --version.\n";

// The name is what the user types. kUsage lists the same commands by hand, so a new entry here
// needs its line there too.
const tools::Command kCommands[] = {
    {"price", RunPriceCommand}, {"log", RunLogCommand},       {"report", RunReportCommand},
    {"store", RunStoreCommand}, {"status", RunStatusCommand},
};

} // namespace

int RunCli(const Args& args, std::ostream& out, std::ostream& err) {
    return tools::RunProgram({"tollwick-cli", kUsage, kCommands, kBadInput}, args, out, err);
}

} // namespace tollwick::cli
