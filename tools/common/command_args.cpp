/*
 * Reads the arguments of the command-line tools and sends them to the right command. RunProgram
 * answers --version or passes on to RunCommand, which picks a command by its first argument; the
 * command then declares its options and operands on a CommandArgs and calls read. The declarations
 * hold references to the caller's variables, so these must live until read returns. Results and
 * help go to the output stream, complaints to the error stream.
 */
#include "command_args.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace tollwick::tools {

CommandArgs::CommandArgs(std::string name, std::string usage)
    : name_(std::move(name)), usage_(std::move(usage)) {}

CommandArgs& CommandArgs::flag(std::string option, bool& set) {
    // The empty second field marks an option without a value; read then calls take with the
    // option's own name, which is ignored here. The assignment also yields the true that reports
    // success.
    options_.push_back({std::move(option), {}, [&set](const std::string&) { return set = true; }});
    return *this;
}

CommandArgs& CommandArgs::option(std::string option, std::string wants, Take take) {
    options_.push_back({std::move(option), std::move(wants), std::move(take)});
    return *this;
}

CommandArgs& CommandArgs::operand(std::string what, std::string& value) {
    operands_.push_back({std::move(what), [&value](const std::string& v) { value = v; }, true});
    return *this;
}

CommandArgs& CommandArgs::operand(std::string what, std::optional<std::string>& value) {
    operands_.push_back({std::move(what), [&value](const std::string& v) { value = v; }, false});
    return *this;
}

// Joins names for a message: one gives "a", two give "a or b", three give "a, b or c".
std::string CommandArgs::Listed(std::span<const char* const> names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    return text;
}

// No value means that the command should go on; otherwise the value is the exit status, 0 after
// help and kBadInput after a mistake. Options are applied as they are met, so some variables may
// be set already when a later argument fails.
std::optional<int> CommandArgs::read(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as operands, as does everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            out << usage_;
            return 0;
        }
        const Option* option = nullptr;
        for (const Option& o : options_)
            if (o.name == arg) option = &o;
        if (!option) return fail(err, "unknown option '" + arg + "'");
        if (option->wants.empty()) {
            option->take(arg);
            continue;
        }
        if (i + 1 == args.size()) return fail(err, arg + " needs a value");
        // The next argument is taken as the value even if it begins with a dash.
        const std::string& value = args[++i];
        if (!option->take(value))
            return fail(err, arg + " wants " + option->wants + ", not '" + value + "'");
    }
    // Operands are matched by position once all options are read, so required ones must be
    // declared before optional ones.
    for (size_t i = 0; i < operands_.size(); ++i) {
        if (i < operands.size())
            operands_[i].take(operands[i]);
        else if (operands_[i].required)
            return fail(err, "missing " + operands_[i].what);
    }
    if (operands.size() > operands_.size()) {
        const std::string& extra = operands[operands_.size()];
        if (operands_.empty()) return fail(err, "unexpected argument '" + extra + "'");
        // operands_ is not empty here, so the index is at least 0. With one operand declared and
        // "a b" given, the message names 'a' and 'b'.
        return fail(err, "one " + operands_.back().what + " only ('" +
                             operands[operands_.size() - 1] + "' and '" + extra + "')");
    }
    return std::nullopt;
}

int CommandArgs::fail(std::ostream& err, const std::string& message) const {
    err << name_ << ": " << message << " (try " << name_ << " --help)\n";
    return kBadInput;
}

int RunCommand(std::string_view name, std::string_view usage, std::span<const Command> commands,
               const Args& args, std::ostream& out, std::ostream& err) {
    // No arguments is a mistake, so the usage goes to err; when help is asked for, it goes to out
    // with status 0.
    if (args.empty()) {
        err << usage;
        return kBadInput;
    }
    const std::string& first = args.front();
    if (first == "--help" || first == "-h" || first == "help") {
        out << usage;
        return 0;
    }
    const Args rest(args.begin() + 1, args.end());
    for (const Command& command : commands)
        if (first == command.name) return command.run(rest, out, err);
    err << name << ": unknown command '" << first << "' (try " << name << " --help)\n";
    return kBadInput;
}

int RunProgram(const Program& program, const Args& args, std::ostream& out, std::ostream& err) {
    int status = 0;
    if (args.size() == 1 && args[0] == "--version")
        out << VersionText(program.name) << '\n';
    else
        status = RunCommand(program.name, program.usage, program.commands, args, out, err);
    // Cleared so that a reason is added only if the flush itself sets one. A stream that failed
    // earlier is also caught here, and a failed write replaces the command's own status.
    errno = 0;
    if (out.flush()) return status;
    err << program.name << ": cannot write the output"
        << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << '\n';
    return program.writeFailed;
}

std::string VersionText(std::string_view program) {
    return std::string(program) + " " TOLLWICK_VERSION;
}

} // namespace tollwick::tools
