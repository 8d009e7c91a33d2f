// tollwick-cli report: the rows of the Connection Summary for a period, in the
// report's order, as the export text, CSV or JSON lines.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calllog/log_file.h"
#include "commands.h"
#include "costing/limit_period.h"
#include "costing/reprice.h"
#include "json_writer.h"
#include "model/phone_lines.h"
#include "platform/clock.h"
#include "platform/duration.h"
#include "reporting/report_history.h"
#include "reporting/report_output.h"
#include "reporting/report_summary.h"
#include "store/config_store.h"

namespace tollwick::cli {
namespace {

constexpr const char* kName = "tollwick-cli report: ";

constexpr const char* kReportUsage =
    "usage: tollwick-cli report [--period today|week|month|last-month|all] [--from DATE]\n"
    "                           [--to DATE] [--sort date|entry|number|line|type|time|cost]\n"
    "                           [--reverse] [--format tsv|csv|json]\n"
    "                           [--summary day|week|month|entry|number|line|type]\n"
    "                           [--reprice LINE] [LOG]\n"
    "  DATE is YYYY-MM-DD (start dates, both ends included); LOG defaults to the user's call "
    "log;\n"
    "  month and last-month follow the current phone line's bill start day;\n"
    "  --summary prints one row per group (calls, time, cost) and a total row;\n"
    "  --reprice adds each call's cost under phone line LINE (a name or PhoneLineN) and both\n"
    "  totals; a call whose type LINE has no tariff for is priced by the default one (marked)\n";

enum class OutputFormat { Tsv, Csv, Json };

// Filled in place by readOptions, so the initial values are the defaults for options not given:
// sorted by date, not reversed, TSV. Once readOptions lets the run go on, summary and repriceLine
// are not both set.
struct ReportOptions {
    ReportFilter filter;
    int sortColumn = 0;
    bool reverse = false;
    OutputFormat format = OutputFormat::Tsv;
    std::optional<std::string> log;
    std::optional<SummaryGroup> summary;
    std::optional<std::string> repriceLine;
};

constexpr std::pair<const char*, ReportPeriod> kPeriods[] = {
    {"today", ReportPeriod::Today},
    {"week", ReportPeriod::ThisWeek},
    {"month", ReportPeriod::ThisMonth},
    {"last-month", ReportPeriod::LastMonth},
    {"all", ReportPeriod::AllEntries}};
// The number is handed on unchanged as the sort column to WriteLogReportText or ReportRowsFor; 0,
// the date, is also the default in ReportOptions.
constexpr std::pair<const char*, int> kSortColumns[] = {
    {"date", 0}, {"entry", 1}, {"number", 2}, {"line", 3}, {"type", 4}, {"time", 5}, {"cost", 6}};
constexpr std::pair<const char*, OutputFormat> kFormats[] = {
    {"tsv", OutputFormat::Tsv}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}};

// The length is tested first because ParseIsoDateTime also takes a time of day: "2024-03-05"
// passes, "2024-03-05 10:00:00" does not.
std::optional<DateTime> parseDay(const std::string& text) {
    if (text.size() != 10) return std::nullopt;
    return ParseIsoDateTime(text);
}

// Adapts ParseSummaryGroup, which returns a bool and fills its argument, to the optional that
// parsed() works with.
std::optional<SummaryGroup> parseSummaryGroup(const std::string& text) {
    SummaryGroup group{};
    if (!ParseSummaryGroup(text, group)) return std::nullopt;
    return group;
}

// The exit status when the arguments end the run (help, bad input); nothing
// when the report is to be made.
std::optional<int> readOptions(const Args& rest, ReportOptions& o, std::ostream& out,
                               std::ostream& err) {
    // Each option is tied to the field it fills, and the values arrive in read(), so the checks
    // across options have to come after it.
    CommandArgs args("tollwick-cli report", kReportUsage);
    args.choice("--period", kPeriods, o.filter.period)
        .parsed("--from", "a date as YYYY-MM-DD", o.filter.fromDate, parseDay)
        .parsed("--to", "a date as YYYY-MM-DD", o.filter.toDate, parseDay)
        .choice("--sort", kSortColumns, o.sortColumn)
        .flag("--reverse", o.reverse)
        .choice("--format", kFormats, o.format)
        .parsed("--summary", "day, week, month, entry, number, line or type", o.summary,
                parseSummaryGroup)
        .text("--reprice", o.repriceLine)
        .operand("call log", o.log);
    if (const auto status = args.read(rest, out, err)) return status;
    // Equal dates pass and mean a single day, since both ends are included.
    if (o.filter.fromDate && o.filter.toDate && *o.filter.toDate < *o.filter.fromDate)
        return args.fail(err, "--from is after --to");
    // RunReportCommand looks at summary first, so with both set the repricing would be dropped
    // without a word.
    if (o.summary && o.repriceLine)
        return args.fail(err, "--summary and --reprice go one at a time");
    return std::nullopt;
}

// Output gathered before it is written.
constexpr std::size_t kPieceBytes = 64 * 1024;

// One object per row and line, with the cell texts of the call type and cost.
void writeJsonLines(const ReportHistory& history, const ReportRows& rows,
                    const ReportCellFormatter& formatter, std::ostream& stream) {
    std::string out;
    for (const uint32_t index : rows) {
        // Tested before a row is added, so a piece can pass 64 KiB by up to one row. What is left
        // after the last row is written below the loop.
        if (out.size() >= kPieceBytes) {
            stream << out;
            out.clear();
        }
        // The rows hold positions in the history's records, not the records themselves, so they
        // are of use only with the history they were made from.
        const CallRecord& r = history.records()[index];
        // A new writer for each row starts with no comma state, which makes each line a JSON value
        // of its own.
        JsonWriter json(out);
        using enum CallMember;
        WriteCallMembers(json.beginObject(), r,
                         {Entry, Number, PhoneLine, CallType, Start, End, Duration, Cost})
            .key("cost_text")
            .string(formatter.text(r, ReportColumn::CallCost))
            .endObject();
        out += '\n';
    }
    stream << out;
}

// One text line of cells in the chosen format (TSV as the export, CSV quoted).
void appendLine(std::string& out, OutputFormat format, const std::vector<std::string>& cells) {
    // The separator goes before each cell but the first, so cells a and b give "a,b" in CSV. Any
    // format other than Csv is written with tabs, which is why the callers deal with Json before
    // they come here.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += format == OutputFormat::Csv ? ',' : '\t';
        if (format == OutputFormat::Csv)
            AppendCsvField(out, cells[i]);
        else
            AppendTsvField(out, cells[i]);
    }
    out += "\r\n";
}

// Removes leading spaces only. For a text of nothing but spaces the search gives npos, and erasing
// that many characters leaves it empty.
std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string summaryText(const ReportHistory& history, const ReportRows& rows, SummaryGroup group,
                        OutputFormat format) {
    const MonetaryConventions money = MonetaryConventions::fromLocale();
    std::vector<SummaryRow> groups = SummariseRows(history, rows, group);
    // The total is summed from the rows themselves and joins the list as its last entry, so one
    // loop formats both groups and total.
    groups.push_back({"Total", SumRows(history, rows)});
    std::string out;
    // Only CSV gets a header line; TSV and JSON start with the first group.
    if (format == OutputFormat::Csv) appendLine(out, format, {"Group", "Calls", "Time", "Cost"});
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const SummaryRow& g = groups[i];
        // The total is known by its place and not by its text, since a group could itself be named
        // "Total". In JSON it carries "total": true in place of "group".
        const bool total = i + 1 == groups.size();
        if (format == OutputFormat::Json) {
            JsonWriter json(out);
            json.beginObject();
            if (total)
                json.key("total").boolean(true);
            else
                json.key("group").string(g.group);
            json.key("calls")
                .number(static_cast<double>(g.totals.count))
                .key("duration_s")
                .seconds(g.totals.time)
                .key("cost")
                .number(static_cast<float>(g.totals.cost))
                .key("cost_text")
                .string(FormatCurrency(static_cast<float>(g.totals.cost), money))
                .endObject();
            out += '\n';
            continue;
        }
        // The duration loses its leading spaces so that the cell holds the bare text.
        appendLine(out, format,
                   {g.group, std::to_string(g.totals.count), trimmed(FormatDuration(g.totals.time)),
                    FormatCurrency(static_cast<float>(g.totals.cost), money)});
    }
    return out;
}

// The rows with each call's cost under the other line, then both totals.
std::string repriceText(const ReportHistory& history, const ReportRows& rows,
                        const ReportCellFormatter& formatter, CallRepricer& repricer,
                        const std::string& lineName, OutputFormat format) {
    const MonetaryConventions money = MonetaryConventions::fromLocale();
    std::string out;
    // The header has the report's own columns and two more, in the order in which the loop below
    // appends them to each row.
    if (format == OutputFormat::Csv) {
        std::vector<std::string> header(kReportHeaders.begin(), kReportHeaders.end());
        header.push_back("Cost on " + lineName);
        header.push_back("Default Tariff");
        appendLine(out, format, header);
    }
    // Summed as doubles and narrowed to float only for output, so the rounding of single additions
    // does not pile up over a long log.
    double logged = 0.0;
    double repriced = 0.0;
    for (const uint32_t index : rows) {
        const CallRecord& r = history.records()[index];
        // Priced afresh from the call's type and times; the logged cost plays no part and is only
        // summed beside it.
        const RepricedCall priced = repricer.Price(r.callType, r.startTime, r.endTime);
        logged += static_cast<double>(r.cost);
        repriced += static_cast<double>(priced.cost);
        if (format == OutputFormat::Json) {
            JsonWriter json(out);
            using enum CallMember;
            WriteCallMembers(json.beginObject(), r, {Entry, CallType, Start, End, Cost})
                .key("reprice_cost")
                .number(priced.cost)
                .key("reprice_cost_text")
                .string(FormatCurrency(priced.cost, money))
                .key("reprice_default_tariff")
                .boolean(priced.defaultTimetable)
                .endObject();
            out += '\n';
            continue;
        }
        const ReportCells cells = formatter.cells(r);
        // Copied into a vector because the formatter's cells are just the report's columns, and
        // two more have to follow.
        std::vector<std::string> line(cells.begin(), cells.end());
        line[static_cast<int>(ReportColumn::CallTime)] =
            trimmed(line[static_cast<int>(ReportColumn::CallTime)]);
        line.push_back(FormatCurrency(priced.cost, money));
        // The cell stays in the row even when empty, so that the rows have the same number of
        // columns.
        line.push_back(priced.defaultTimetable ? "default tariff" : "");
        appendLine(out, format, line);
    }
    // The casts to float keep the printed sums short: a double sum such as 0.30000000000000004
    // would otherwise show all its digits.
    if (format == OutputFormat::Json) {
        JsonWriter json(out);
        json.beginObject()
            .key("total")
            .boolean(true)
            .key("calls")
            .number(static_cast<double>(rows.size()))
            .key("cost")
            .number(static_cast<float>(logged))
            .key("reprice_cost")
            .number(static_cast<float>(repriced))
            .endObject();
        out += '\n';
    } else {
        // The empty cells put the logged total in the seventh column and the repriced one in the
        // eighth, with the ninth, the tariff mark, left empty. A change to the report's columns
        // needs a change here.
        appendLine(out, format,
                   {"Total", "", "", "", "", "", FormatCurrency(static_cast<float>(logged), money),
                    FormatCurrency(static_cast<float>(repriced), money), ""});
    }
    return out;
}

// Says why a log gave no report at all.
bool readFailed(const LogReadResult& read, const std::string& path, std::ostream& err) {
    // Damage is not a failure here: it falls through to false, because the whole records still
    // make a report. RunReportCommand then adds the note on err and returns 1.
    if (read.status == LogReadResult::Status::Missing) {
        err << kName << "no call log at " << path << "\n";
        return true;
    }
    if (read.status == LogReadResult::Status::Unreadable) {
        err << kName << read.message << "\n";
        return true;
    }
    return false;
}

} // namespace

// Reads the options, then whatever is needed from the store, then the log, so a bad option or an
// unknown line ends the run before the log is opened. Plain TSV and CSV are written while the log
// is read; a summary, a repricing or JSON first loads the history and picks its rows. Returns 0
// for a log read without trouble, 1 when the report was made but the log has a problem, and 2 when
// there is no report.
int RunReportCommand(const Args& args, std::ostream& out, std::ostream& err) {
    ReportOptions o;
    if (const auto status = readOptions(args, o, out, err)) return *status;
    const std::string path = o.log.value_or(DefaultLogPath());

    // The store is read only for what needs it: the other line's tariff and
    // the current line's bill start day.
    const bool months =
        o.filter.period == ReportPeriod::ThisMonth || o.filter.period == ReportPeriod::LastMonth;
    // Stays null when neither need arises, so each use below must sit under one of the same two
    // conditions. Declared before repricer, which is built from it, so it is also destroyed after
    // it.
    std::unique_ptr<ConfigStore> store;
    if (o.repriceLine || months) store = ConfigStore::openDefault(ConfigStore::Mode::ReadOnly);
    std::optional<CallRepricer> repricer;
    std::string repriceName;
    if (o.repriceLine) {
        const auto key = FindPhoneLineKey(*store, *o.repriceLine);
        if (!key) {
            err << kName << "no phone line '" << *o.repriceLine << "'\n";
            return 2;
        }
        repricer.emplace(*store, *key);
        // Keeps the text as the user typed it, and the CSV header repeats it: "--reprice
        // PhoneLine2" gives the column "Cost on PhoneLine2".
        repriceName = *o.repriceLine;
    }
    // Set before the rows are chosen, because the filter needs the start day to place the month's
    // limits.
    if (months) o.filter.billStartDay = GetBillStartDay(*store, GetCurrentPhoneLine(*store, false));

    // The report's default order is ascending by date: the newest call first.
    const DateTime now = Clock::current().now();
    const ReportCellFormatter formatter;
    LogReadResult read;
    // The other outputs need the rows as a set, or as records and not finished text, so they take
    // the branch that loads the history.
    if (!o.summary && !repricer && o.format != OutputFormat::Json) {
        // The rows' lines are made as the log is read; no call is kept.
        read = WriteLogReportText(
            path, o.format == OutputFormat::Csv ? ReportFormat::Csv : ReportFormat::Tsv, o.filter,
            now, o.sortColumn, !o.reverse, formatter, [&out](std::string_view piece) {
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            });
        // Only now is it known whether the log could be read, and a failure leaves no report to
        // qualify, hence 2 and not 1.
        if (readFailed(read, path, err)) return 2;
    } else {
        ReportHistory history;
        // No output shows a call's cost breakdown.
        read = history.load(path, false);
        if (readFailed(read, path, err)) return 2;
        const ReportRows rows = ReportRowsFor(history, o.filter, now, o.sortColumn, !o.reverse);
        if (o.summary)
            out << summaryText(history, rows, *o.summary, o.format);
        else if (repricer)
            out << repriceText(history, rows, formatter, *repricer, repriceName, o.format);
        else
            writeJsonLines(history, rows, formatter, out);
    }
    // Tested after the output, so a damaged log still gives its rows on out.
    if (read.ok()) return 0;
    // The rows of every whole record are shown, also of those after the damage.
    err << kName << path << ": " << read.message << " (" << read.records
        << (read.records == 1 ? " whole record" : " whole records") << " read)\n";
    return 1;
}

} // namespace tollwick::cli
