/*
 * Carries out the log commands: dump and check walk the log from start to end without changing it,
 * while repair rewrites it through RepairCallLog. The walk hands over whole records and sums up
 * the damaged stretches, and the exit status is taken from that summary. Dump keeps out for
 * records and reports damage on err; check and repair print their findings on out.
 */
#include <memory>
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

constexpr const char* kLogUsage = "usage: tollwick-cli log dump|check|repair [FILE]\n"
                                  "  FILE defaults to the user's call log\n";

// Collects the record in one string and writes it with its newline in one go, so each record takes
// exactly one line.
void dumpRecord(const CallRecord& r, std::ostream& out) {
    std::string line;
    JsonWriter json(line);
    json.beginObject()
        .key("phone_line")
        .string(r.phoneLine)
        .key("entry")
        .string(r.entryName)
        .key("number")
        .string(r.phoneNumber)
        .key("call_type")
        .string(r.callType)
        .key("start")
        .dateTime(r.startTime)
        .key("end")
        .dateTime(r.endTime)
        .key("cost")
        .number(r.cost)
        .key("segments");
    // Fills the value the "segments" key is waiting for, then closes the record's object.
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
    // A null walker is the callers' sign to stop with status 2. The move is spelled out because a
    // member of a local is not moved by itself on return.
    return std::move(opened.walker);
}

int dump(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto walker = openLog(path, err);
    if (!walker) return 2;
    // Records are printed during the walk, so some may already be out when a failure or damage is
    // reported.
    const LogSummary summary =
        WalkToEnd(*walker, [&](CallRecord& record, LogWalker&) { dumpRecord(record, out); });
    // Tested before whole(), so that a walk that broke off is never judged by the part it managed
    // to read.
    if (summary.failed) {
        err << "tollwick-cli: " << summary.error << "\n";
        return 2;
    }
    if (summary.whole()) return 0;
    err << "tollwick-cli: " << path << ": " << DamageText(summary.damage) << " (skipped; "
        << recordsText(summary.records) << " read)\n";
    return 1;
}

int check(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto walker = openLog(path, err);
    if (!walker) return 2;
    const LogSummary summary = WalkToEnd(*walker);
    if (summary.failed) {
        err << "tollwick-cli: " << summary.error << "\n";
        return 2;
    }
    if (summary.whole()) {
        out << path << ": whole, " << recordsText(summary.records) << "\n";
        return 0;
    }
    out << path << ": " << DamageText(summary.damage) << "; " << summary.records
        << " whole records\n";
    for (const LogDamage& d : summary.damage) out << damageLine(d);
    // Damage is a finding, not an error: status 1, with one line for each stretch.
    return 1;
}

int repair(const std::string& path, std::ostream& out, std::ostream& err) {
    // A missing log is bad input, status 2, and is caught before the repair starts. A repair that
    // fails gives 1.
    if (!PathExists(path)) {
        err << "tollwick-cli: no call log at " << path << "\n";
        return 2;
    }
    const RepairResult result = RepairCallLog(path);
    if (!result.ok) {
        err << "tollwick-cli: " << result.message << "\n";
        return 1;
    }
    // With no bytes moved the log was already whole, so no file for damaged bytes is mentioned.
    if (result.movedBytes == 0) {
        out << path << ": whole, " << recordsText(result.keptRecords) << ", nothing moved\n";
        return 0;
    }
    out << path << ": kept " << recordsText(result.keptRecords) << " (" << result.keptBytes
        << " bytes), moved " << result.movedBytes << " bytes to " << path << kDamagedSuffix << "\n";
    for (const LogDamage& d : result.moved) out << damageLine(d);
    // Damage that was moved out counts as success, unlike in check, where the same log gives 1.
    return 0;
}

} // namespace

int RunLogCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args.size() > 2) {
        err << kLogUsage;
        return 2;
    }
    const std::string& action = args[0];
    // The file is optional; without it the action works on the user's own log, and that includes
    // repair.
    const std::string path = args.size() == 2 ? args[1] : DefaultLogPath();
    if (action == "dump") return dump(path, out, err);
    if (action == "check") return check(path, out, err);
    if (action == "repair") return repair(path, out, err);
    err << "tollwick-cli: unknown log command '" << action << "'\n" << kLogUsage;
    return 2;
}

} // namespace tollwick::cli
