#pragma once
// The command lines of tollwick-cli and tollwick-sim, read one way.
//
// A command declares its options and operands, then reads its arguments:
//
//   CommandArgs args("tollwick-cli report", kReportUsage);
//   args.flag("--reverse", reverse);                 // a switch
//   args.text("--type", type);                       // any text, as given
//   args.choice("--format", kFormats, format);       // one of a list of names
//   args.parsed("--from", "a date as YYYY-MM-DD",    // read by ParseDay, which gives
//               from, ParseDay);                     // std::optional<DateTime>
//   args.operand("call log", log);                   // std::optional: may be left out
//   if (const auto status = args.read(rest, out, err)) return *status;
//
// read() answers --help or -h with the usage on out (status 0). An unknown
// option, a missing or refused value, a missing operand or one too many get
// one line on err (status 2); fail() reports a problem found after read() in
// the same form. Options come in any order, also among the operands; "--"
// ends them.

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tollwick::tools {

using Args = std::vector<std::string>;

constexpr int kBadInput = 2;

class CommandArgs {
public:
    // Takes a value; false refuses it.
    using Take = std::function<bool(const std::string& value)>;

    // name: the program and command as the messages start ("tollwick-cli log dump").
    CommandArgs(std::string name, std::string usage);

    CommandArgs& flag(std::string option, bool& set);
    // Into a std::string or a std::optional<std::string>.
    template <typename Text>
    CommandArgs& text(std::string option, Text& value);
    // wants: what the message asks for when take() refuses a value.
    CommandArgs& option(std::string option, std::string wants, Take take);
    // A value that parse() turns into a T, or refuses with nothing.
    template <typename T, typename Parse>
    CommandArgs& parsed(std::string option, std::string wants, std::optional<T>& value,
                        Parse parse);
    template <typename T, size_t N>
    CommandArgs& choice(std::string option, const std::pair<const char*, T> (&choices)[N],
                        T& value);
    // The operands in the order declared; a required one is a plain string.
    CommandArgs& operand(std::string what, std::string& value);
    CommandArgs& operand(std::string what, std::optional<std::string>& value);

    // The exit status when the command is done (help shown or input refused);
    // nothing when it should run.
    std::optional<int> read(const Args& args, std::ostream& out, std::ostream& err);
    // The message on err; returns kBadInput.
    int fail(std::ostream& err, const std::string& message) const;

private:
    struct Option {
        std::string name;
        std::string wants; // empty for a flag
        Take take;
    };
    struct Operand {
        std::string what;
        std::function<void(const std::string&)> take;
        bool required;
    };
    static std::string Listed(std::span<const char* const> names);

    std::string name_, usage_;
    std::vector<Option> options_;
    std::vector<Operand> operands_;
};

template <typename Text>
CommandArgs& CommandArgs::text(std::string option, Text& value) {
    return this->option(std::move(option), "a value", [&value](const std::string& v) {
        value = v;
        return true;
    });
}

template <typename T, typename Parse>
CommandArgs& CommandArgs::parsed(std::string option, std::string wants, std::optional<T>& value,
                                 Parse parse) {
    return this->option(std::move(option), std::move(wants), [&value, parse](const std::string& v) {
        return (value = parse(v)).has_value();
    });
}

template <typename T, size_t N>
CommandArgs& CommandArgs::choice(std::string option, const std::pair<const char*, T> (&choices)[N],
                                 T& value) {
    std::vector<const char*> names;
    for (const auto& choice : choices) names.push_back(choice.first);
    return this->option(std::move(option), Listed(names), [&choices, &value](const std::string& v) {
        for (const auto& [name, choice] : choices)
            if (v == name) return value = choice, true;
        return false;
    });
}

// A command of a program: its name and what runs it with the arguments after
// the name.
struct Command {
    const char* name;
    std::function<int(const Args& args, std::ostream& out, std::ostream& err)> run;
};

// Runs the command that the first argument names. "--help", "-h" and "help"
// show the usage on out (status 0); no command shows it on err and an
// unknown one gets a message (status 2).
int RunCommand(std::string_view name, std::string_view usage, std::span<const Command> commands,
               const Args& args, std::ostream& out, std::ostream& err);

// A whole program: "--version" as the only argument shows the name and the
// project's version, else RunCommand. A run whose output could not all be
// written (a full disk, a closed pipe) says so on err and ends with
// writeFailed instead of its own status.
struct Program {
    std::string_view name;
    std::string_view usage;
    std::span<const Command> commands;
    int writeFailed;
};
int RunProgram(const Program& program, const Args& args, std::ostream& out, std::ostream& err);

// "tollwick-cli 0.1.0"
std::string VersionText(std::string_view program);

} // namespace tollwick::tools
