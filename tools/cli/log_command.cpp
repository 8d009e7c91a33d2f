#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "calllog/log_file.h"
#include "commands.h"
#include "platform/datetime.h"

namespace tollwick::cli {
namespace {

constexpr const char* kLogUsage = "usage: tollwick-cli log dump|check|repair [FILE]\n"
                                  "  FILE defaults to the user's call log\n";

// Length of the UTF-8 sequence at i, or 0 when the bytes there are not one.
size_t utf8Length(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, min = 0x80, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, min = 0x800, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, min = 0x10000, cp = c & 0x07;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void hexEscape(std::string& out, unsigned value) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[(value >> 4) & 0xF];
    out += kHex[value & 0xF];
}

// A JSON string of raw log bytes: UTF-8 passes through, any other byte is
// shown as the Latin-1 character of its value.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            hexEscape(out, c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = utf8Length(s, i)) {
            out.append(s, i, n);
            i += n;
        } else {
            hexEscape(out, c);
            ++i;
        }
    }
    out += '"';
    return out;
}

std::string jsonTime(DateTime value) {
    const std::string text = value.valid() ? IsoDateTimeText(value) : std::string();
    return text.empty() ? "null" : "\"" + text + "\"";
}

std::string jsonAmount(float value) {
    if (!(value - value == 0.0f)) return "null"; // NaN or infinite
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string jsonSeconds(TimeSpan span) {
    if (!span.valid() || !(span.days - span.days == 0.0) || span.days > 1e9 || span.days < -1e9)
        return "null";
    return std::to_string(span.totalSecondsRounded());
}

void dumpRecord(const CallRecord& r, std::ostream& out) {
    out << "{\"phone_line\":" << jsonString(r.phoneLine) << ",\"entry\":" << jsonString(r.entryName)
        << ",\"number\":" << jsonString(r.phoneNumber)
        << ",\"call_type\":" << jsonString(r.callType) << ",\"start\":" << jsonTime(r.startTime)
        << ",\"end\":" << jsonTime(r.endTime) << ",\"cost\":" << jsonAmount(r.cost)
        << ",\"segments\":[";
    for (size_t i = 0; i < r.segments.size(); ++i) {
        const CallSegment& s = r.segments[i];
        out << (i ? "," : "") << "{\"band\":" << int{s.band}
            << ",\"seconds\":" << jsonSeconds(s.duration) << ",\"cost\":" << jsonAmount(s.cost)
            << "}";
    }
    out << "]}\n";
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
