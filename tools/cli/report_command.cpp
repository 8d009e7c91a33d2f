// tollwick-cli report: the rows of the Connection Summary for a period, in the
// report's order, as the export text, CSV or JSON lines.

#include <optional>
#include <ostream>
#include <string>

#include "calllog/log_file.h"
#include "commands.h"
#include "json_writer.h"
#include "platform/clock.h"
#include "reporting/report_history.h"
#include "reporting/report_output.h"

namespace tollwick::cli {
namespace {

constexpr const char* kName = "tollwick-cli report: ";

constexpr const char* kReportUsage =
    "usage: tollwick-cli report [--period today|week|month|all] [--from DATE] [--to DATE]\n"
    "                           [--sort date|entry|number|line|type|time|cost] [--reverse]\n"
    "                           [--format tsv|csv|json] [LOG]\n"
    "  DATE is YYYY-MM-DD (start dates, both ends included); LOG defaults to the user's call "
    "log\n";

enum class OutputFormat { Tsv, Csv, Json };

// The initial values are what applies when an option is absent: sort column 0 is the date, and an
// unset log stands for DefaultLogPath.
struct ReportOptions {
    ReportFilter filter;
    int sortColumn = 0;
    // Handed to ReportRowsFor inverted: without --reverse its last argument is true.
    bool reverse = false;
    OutputFormat format = OutputFormat::Tsv;
    std::optional<std::string> log;
};

// N is deduced from the table passed in, so a table can grow without a separate count. The value
// is written only on a match, and a failed lookup leaves the default as it was.
template <typename T, size_t N>
bool pick(const std::string& text, const std::pair<const char*, T> (&choices)[N], T& value) {
    // The match is exact, including case. The comma expression stores the choice and then makes
    // the function return true.
    for (const auto& [name, choice] : choices)
        if (text == name) return value = choice, true;
    return false;
}

constexpr std::pair<const char*, ReportPeriod> kPeriods[] = {{"today", ReportPeriod::Today},
                                                             {"week", ReportPeriod::ThisWeek},
                                                             {"month", ReportPeriod::ThisMonth},
                                                             {"all", ReportPeriod::AllEntries}};
// The numbers are the column indexes that ReportRowsFor receives, so they must agree with its
// numbering.
constexpr std::pair<const char*, int> kSortColumns[] = {
    {"date", 0}, {"entry", 1}, {"number", 2}, {"line", 3}, {"type", 4}, {"time", 5}, {"cost", 6}};
constexpr std::pair<const char*, OutputFormat> kFormats[] = {
    {"tsv", OutputFormat::Tsv}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}};

std::optional<DateTime> parseDay(const std::string& text) {
    // ParseIsoDateTime also reads texts with a time of day; the length test admits only the ten
    // characters of YYYY-MM-DD.
    if (text.size() != 10) return std::nullopt;
    return ParseIsoDateTime(text);
}

// False, with the message given, when the arguments are not usable.
bool parseOptions(const Args& args, ReportOptions& o, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--reverse") {
            o.reverse = true;
            continue;
        }
        // The options that take a value are gathered here so that the check for a missing value is
        // made once, before the argument after it is read.
        if (a == "--period" || a == "--from" || a == "--to" || a == "--sort" || a == "--format") {
            if (i + 1 == args.size()) {
                err << kName << a << " needs a value\n" << kReportUsage;
                return false;
            }
            const std::string& v = args[++i];
            bool ok = true;
            if (a == "--period") {
                ok = pick(v, kPeriods, o.filter.period);
            } else if (a == "--sort") {
                ok = pick(v, kSortColumns, o.sortColumn);
            } else if (a == "--format") {
                ok = pick(v, kFormats, o.format);
            } else {
                // A bad date has its own message and returns here, so the general check on ok
                // below concerns only the options looked up in a table.
                const std::optional<DateTime> day = parseDay(v);
                if (!day) {
                    err << kName << a << " wants a date as YYYY-MM-DD, not '" << v << "'\n";
                    return false;
                }
                (a == "--from" ? o.filter.fromDate : o.filter.toDate) = day;
            }
            if (!ok) {
                // substr(2) drops the dashes, so "--sort size" is reported as "unknown sort
                // 'size'".
                err << kName << "unknown " << a.substr(2) << " '" << v << "'\n" << kReportUsage;
                return false;
            }
            continue;
        }
        // A lone "-" is not treated as an option; it falls through and becomes the log path.
        if (a.size() > 1 && a[0] == '-') {
            err << kName << "unknown option '" << a << "'\n" << kReportUsage;
            return false;
        }
        if (o.log) {
            err << kName << "one call log only ('" << *o.log << "' and '" << a << "')\n";
            return false;
        }
        o.log = a;
    }
    // Equal dates pass, which is how a single day is asked for. The check waits until the loop is
    // done because the two options may come in either order.
    if (o.filter.fromDate && o.filter.toDate && *o.filter.toDate < *o.filter.fromDate) {
        err << kName << "--from is after --to\n";
        return false;
    }
    return true;
}

// One object per row and line, with the cell texts of the call type and cost.
std::string jsonLines(const ReportHistory& history, const ReportRows& rows,
                      const ReportCellFormatter& formatter) {
    std::string out;
    // The rows hold indexes into history.records(), already filtered and sorted, so following them
    // keeps the report's order.
    for (const uint32_t index : rows) {
        const CallRecord& r = history.records()[index];
        // Each row gets its own writer on the shared string, which makes every line a complete
        // object that can be parsed alone.
        JsonWriter json(out);
        json.beginObject()
            .key("entry")
            .string(r.entryName)
            .key("number")
            .string(r.phoneNumber)
            .key("phone_line")
            .string(r.phoneLine)
            .key("call_type")
            .string(formatter.text(r, ReportColumn::CallType))
            .key("start")
            .dateTime(r.startTime)
            .key("end")
            .dateTime(r.endTime)
            .key("duration_s")
            .seconds(r.duration)
            .key("cost")
            .number(r.cost)
            .key("cost_text")
            .string(formatter.text(r, ReportColumn::CallCost))
            .endObject();
        out += '\n';
    }
    return out;
}

} // namespace

// Returns 2 for bad arguments or a log that is missing or unreadable, 1 when rows were printed but
// the log was not read cleanly, and 0 otherwise.
int RunReportCommand(const Args& args, std::ostream& out, std::ostream& err) {
    ReportOptions o;
    if (!parseOptions(args, o, err)) return 2;
    const std::string path = o.log ? *o.log : DefaultLogPath();

    ReportHistory history;
    const LogReadResult read = history.load(path);
    // Missing and Unreadable end the command before anything is printed. Any other result that is
    // not ok goes on, and is reported after the rows.
    if (read.status == LogReadResult::Status::Missing) {
        err << kName << "no call log at " << path << "\n";
        return 2;
    }
    if (read.status == LogReadResult::Status::Unreadable) {
        err << kName << read.message << "\n";
        return 2;
    }
    // The report's default order is ascending by date: the newest call first.
    const ReportRows rows =
        ReportRowsFor(history, o.filter, Clock::current().now(), o.sortColumn, !o.reverse);
    const ReportCellFormatter formatter;
    // Json is handled here by jsonLines; the two remaining formats map onto ReportFormat, with Tsv
    // as the fallback.
    if (o.format == OutputFormat::Json)
        out << jsonLines(history, rows, formatter);
    else
        out << ReportText(o.format == OutputFormat::Csv ? ReportFormat::Csv : ReportFormat::Tsv,
                          history, rows, formatter);
    // The warning goes to err and the rows to out, so redirected output holds rows only; a script
    // learns of the damage from status 1.
    if (read.ok()) return 0;
    // The rows of every whole record are shown, also of those after the damage.
    err << kName << path << ": " << read.message << " (" << read.records
        << (read.records == 1 ? " whole record" : " whole records") << " read)\n";
    return 1;
}

} // namespace tollwick::cli
