/*
 * Turns the first argument into a command and hands the remaining ones to that command's function,
 * whose exit status is returned unchanged. Results and requested help go to out, complaints to
 * err, so output can be piped without mixing the two. The streams are passed in, so a caller can
 * capture both.
 */
#include <ostream>

#include "commands.h"

namespace tollwick::cli {
namespace {

constexpr const char* kUsage =
    "usage: tollwick-cli COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  price --type KEY --start \"YYYY-MM-DD HH:MM:SS\" --end \"YYYY-MM-DD HH:MM:SS\" [--json]\n"
    "        what a call costs on the current phone line, with its segments\n"
    "  log dump [FILE]    every record of a call log, one JSON object per line\n"
    "  log check [FILE]   whether a call log is whole\n"
    "  log repair [FILE]  move damaged bytes out of a call log (to FILE.damaged)\n"
    "  report [--period today|week|month|all] [--from DATE] [--to DATE]\n"
    "         [--sort date|entry|number|line|type|time|cost] [--reverse] [--format tsv|csv|json]\n"
    "         [LOG]\n"
    "        the Connection Summary rows of a call log, newest first\n"
    "  help               this text\n";

} // namespace

int RunCli(const Args& args, std::ostream& out, std::ostream& err) {
    // No command is bad input: the same usage text goes to err with status 2, while asking for
    // help gives status 0. This check also keeps front() and begin() + 1 below valid.
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args.front();
    const Args rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command == "price") return RunPriceCommand(rest, out, err);
    if (command == "log") return RunLogCommand(rest, out, err);
    if (command == "report") return RunReportCommand(rest, out, err);
    err << "tollwick-cli: unknown command '" << command << "' (try tollwick-cli --help)\n";
    return 2;
}

} // namespace tollwick::cli
