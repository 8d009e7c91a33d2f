#include <ostream>
#include <string>
#include <vector>

#include "calllog/log_file.h"
#include "commands.h"
#include "json_writer.h"
#include "platform/datetime.h"

namespace tollwick::cli {
namespace {

constexpr const char* kLogUsage = "usage: tollwick-cli log dump|check|repair [FILE]\n"
                                  "  FILE defaults to the user's call log\n";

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
        .key("segments")
        .beginArray();
    for (const CallSegment& s : r.segments)
        json.beginObject()
            .key("band")
            .integer(s.band)
            .key("seconds")
            .seconds(s.duration)
            .key("cost")
            .number(s.cost)
            .endObject();
    json.endArray().endObject();
    line += '\n';
    out << line;
}

std::string recordsText(size_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// Reads the log for dump and check; false (with the message given) when it
// cannot be read at all.
bool readLog(const std::string& path, std::vector<CallRecord>& records, LogReadResult& result,
             std::ostream& err) {
    result = ReadCallLog(path, records);
    if (result.status == LogReadResult::Status::Missing) {
        err << "tollwick-cli: no call log at " << path << "\n";
        return false;
    }
    if (result.status == LogReadResult::Status::Unreadable) {
        err << "tollwick-cli: " << result.message << "\n";
        return false;
    }
    return true;
}

int dump(const std::string& path, std::ostream& out, std::ostream& err) {
    std::vector<CallRecord> records;
    LogReadResult result;
    if (!readLog(path, records, result, err)) return 2;
    for (const CallRecord& record : records) dumpRecord(record, out);
    if (result.ok()) return 0;
    err << "tollwick-cli: " << path << ": " << result.message << " (after "
        << recordsText(result.records) << ")\n";
    return 1;
}

int check(const std::string& path, std::ostream& out, std::ostream& err) {
    std::vector<CallRecord> records;
    LogReadResult result;
    if (!readLog(path, records, result, err)) return 2;
    if (result.ok()) {
        out << path << ": whole, " << recordsText(result.records) << "\n";
        return 0;
    }
    out << path << ": " << result.message << " (after " << recordsText(result.records) << ")\n";
    return 1;
}

int repair(const std::string& path, std::ostream& out, std::ostream& err) {
    std::vector<CallRecord> records;
    LogReadResult before;
    if (!readLog(path, records, before, err)) return 2;
    const RepairResult result = RepairCallLog(path);
    if (!result.ok) {
        err << "tollwick-cli: " << result.message << "\n";
        return 1;
    }
    if (result.movedBytes == 0) {
        out << path << ": whole, " << recordsText(result.keptRecords) << ", nothing moved\n";
        return 0;
    }
    out << path << ": kept " << recordsText(result.keptRecords) << " (" << result.keptBytes
        << " bytes), moved " << result.movedBytes << " bytes to " << path << kDamagedSuffix << "\n";
    return 0;
}

} // namespace

int RunLogCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args.size() > 2) {
        err << kLogUsage;
        return 2;
    }
    const std::string& action = args[0];
    const std::string path = args.size() == 2 ? args[1] : DefaultLogPath();
    if (action == "dump") return dump(path, out, err);
    if (action == "check") return check(path, out, err);
    if (action == "repair") return repair(path, out, err);
    err << "tollwick-cli: unknown log command '" << action << "'\n" << kLogUsage;
    return 2;
}

} // namespace tollwick::cli
