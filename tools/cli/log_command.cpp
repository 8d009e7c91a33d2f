/*
 * Carries out the log command's actions on one call log. RunLogCommand makes a command table from
 * kActions, and runAction reads the optional path and calls the chosen function. dump and check
 * both go through walkLog, which gives a summary, or nothing once the reason is printed; repair
 * walks the log only when RepairCallLog reports no success. The status is 0 for a log that is
 * whole or was repaired, 1 for damage left in place and 2 for a log that cannot be read.
 */
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calllog/log_file.h"
#include "calllog/log_reader.h"
#include "commands.h"
#include "json_writer.h"
#include "platform/datetime.h"

namespace tollwick::cli {
namespace {

// The line is built in full and then written in one go. After key("segments") the object is still
// open and waits for a value, which WriteSegments supplies before endObject closes the record.
void dumpRecord(const CallRecord& r, std::ostream& out) {
    std::string line;
    JsonWriter json(line);
    using enum CallMember;
    WriteCallMembers(json.beginObject(), r, {PhoneLine, Entry, Number, CallType, Start, End, Cost})
        .key("segments");
    WriteSegments(json, r.segments).endObject();
    line += '\n';
    out << line;
}

std::string recordsText(size_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// One line per damaged stretch: its range, why, and what follows it.
std::string damageLine(const LogDamage& d) {
    return "  " + DamageRangeText(d) + " (" + std::to_string(d.length) + " bytes): " + d.problem +
           (d.torn ? "; a torn tail\n" : "; whole records follow\n");
}

// Opens the log for dump and check; nothing (with the message given) when it
// cannot be read at all.
std::unique_ptr<LogWalker> openLog(const std::string& path, std::ostream& err) {
    OpenedLog opened = OpenLogForWalk(path);
    if (opened.status == ReadStatus::Missing)
        err << "tollwick-cli: no call log at " << path << "\n";
    if (opened.status == ReadStatus::Failed) err << "tollwick-cli: " << opened.error << "\n";
    return std::move(opened.walker);
}

// Walks the whole log, handing each record to `each` when given; nothing
// (with the message given) when it cannot be read.
std::optional<LogSummary> walkLog(const std::string& path, std::ostream& err,
                                  const std::function<void(CallRecord&, LogWalker&)>& each = {}) {
    const auto walker = openLog(path, err);
    if (!walker) return std::nullopt;
    LogSummary summary = WalkToEnd(*walker, each);
    // This is known only after the walk has returned, so records already handed to the callback
    // stay printed.
    if (summary.failed) {
        err << "tollwick-cli: " << summary.error << "\n";
        return std::nullopt;
    }
    return summary;
}

// Records go to out as the walk meets them and the note on damage goes to err, so out holds
// nothing but JSON lines even for a damaged log.
int dump(const std::string& path, std::ostream& out, std::ostream& err) {
    const std::optional<LogSummary> walked =
        walkLog(path, err, [&](CallRecord& record, LogWalker&) { dumpRecord(record, out); });
    if (!walked) return 2;
    const LogSummary& summary = *walked;
    if (summary.whole()) return 0;
    err << "tollwick-cli: " << path << ": " << DamageText(summary.damage) << " (skipped; "
        << recordsText(summary.records) << " read)\n";
    return 1;
}

// Walks without a callback, as only the summary matters. Here the damage goes to out, because it
// is the answer the user asked for.
int check(const std::string& path, std::ostream& out, std::ostream& err) {
    const std::optional<LogSummary> walked = walkLog(path, err);
    if (!walked) return 2;
    const LogSummary& summary = *walked;
    if (summary.whole()) {
        out << path << ": whole, " << recordsText(summary.records) << "\n";
        return 0;
    }
    out << path << ": " << DamageText(summary.damage) << "; " << summary.records
        << " whole records\n";
    for (const LogDamage& d : summary.damage) out << damageLine(d);
    return 1;
}

int repair(const std::string& path, std::ostream& out, std::ostream& err) {
    // Tested before RepairCallLog is called, so a mistyped path ends here with the same message
    // that openLog gives.
    if (!PathExists(path)) {
        err << "tollwick-cli: no call log at " << path << "\n";
        return 2;
    }
    const RepairResult result = RepairCallLog(path);
    if (!result.ok) {
        // Why it failed decides the status: a log that cannot be read (2), a
        // whole one that needed nothing (0), a damaged one left as it was (1).
        const std::optional<LogSummary> walked = walkLog(path, err);
        if (!walked) return 2;
        const LogSummary& summary = *walked;
        if (summary.whole()) {
            out << path << ": whole, " << recordsText(summary.records) << ", nothing moved\n";
            return 0;
        }
        err << "tollwick-cli: " << path << ": " << DamageText(summary.damage)
            << "; left as it was: " << result.message << "\n";
        return 1;
    }
    // A repair can also succeed with nothing to move; the wording then matches that for a whole
    // log above.
    if (result.movedBytes == 0) {
        out << path << ": whole, " << recordsText(result.keptRecords) << ", nothing moved\n";
        return 0;
    }
    out << path << ": kept " << recordsText(result.keptRecords) << " (" << result.keptBytes
        << " bytes), moved " << result.movedBytes << " bytes to " << path << kDamagedSuffix << "\n";
    // These are the stretches the repair reports as moved; the log is not walked again.
    for (const LogDamage& d : result.moved) out << damageLine(d);
    return 0;
}

// One row supplies the name the user types, the help line and the function to run, so the action
// functions must share this signature.
struct LogAction {
    const char* name;
    const char* summary;
    int (*act)(const std::string& path, std::ostream& out, std::ostream& err);
};

// A new row reaches the command table and the list in logUsage by itself, but the first usage line
// there spells the names out by hand.
constexpr LogAction kActions[] = {
    {"dump", "every record of a call log, one JSON object per line", dump},
    {"check", "whether a call log is whole", check},
    {"repair", "move damaged bytes out of a call log (to FILE.damaged)", repair},
};

constexpr const char* kFileDefault = "FILE defaults to the user's call log";

// Each action takes the call log as its one operand, else the user's own.
int runAction(const LogAction& action, const Args& rest, std::ostream& out, std::ostream& err) {
    const std::string name = std::string("tollwick-cli log ") + action.name;
    // For dump the text starts with "usage: tollwick-cli log dump [FILE]", followed by the summary
    // from its row.
    CommandArgs args(name, "usage: " + name + " [FILE]\n  " + action.summary + "\n  " +
                               kFileDefault + "\n");
    std::optional<std::string> path;
    args.operand("call log", path);
    // A status here means the arguments already ended the run, so the action must not start.
    if (const auto status = args.read(rest, out, err)) return *status;
    return action.act(path.value_or(DefaultLogPath()), out, err);
}

// Names are padded to eight columns: "dump" plus eight spaces, cut to eight characters, leaves
// four spaces before the summary. A name of eight letters would touch its summary, and a longer
// one would be cut.
std::string logUsage() {
    std::string usage = "usage: tollwick-cli log dump|check|repair [FILE]\n";
    for (const LogAction& a : kActions)
        usage += "  " + (std::string(a.name) + "        ").substr(0, 8) + a.summary + "\n";
    return usage + kFileDefault + "; tollwick-cli log COMMAND --help shows one command\n";
}

} // namespace

int RunLogCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<tools::Command> commands;
    // The lambda keeps a reference to the element of kActions, not to a loop copy, so it stays
    // valid after the loop ends.
    for (const LogAction& action : kActions)
        commands.push_back(
            {action.name, [&action](const Args& rest, std::ostream& o, std::ostream& e) {
                 return runAction(action, rest, o, e);
             }});
    return tools::RunCommand("tollwick-cli log", logUsage(), commands, args, out, err);
}

} // namespace tollwick::cli
