/*
 * Runs the report command on a small log and compares the rows, their order and their format.
 * SetUp writes three calls before each test, and the clock stands at 10:00 on Monday 21 December,
 * which fixes what today, week and month mean. Tests that need other calls overwrite the same log
 * file. Status 0 goes with a full report, even an empty one, 1 with a damaged log whose rows are
 * still shown, and 2 with bad arguments or no usable log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "calllog/record_format.h"
#include "cli_run.h"
#include "commands.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "support/call_records.h"
#include "support/temp_dir.h"

namespace tollwick::cli {
namespace {

using test::Dec;
using test::LoggedCall;

// Calls of 14 (Monday), 18 and 21 (Monday) December, in file order.
class CliReport : public testing::Test {
protected:
    // The values are chosen so that orders differ: by date it is Demon, Zen, Work, but by cost or
    // length Demon, Work, Zen. The empty call type of the last one is reported as "Not available".
    void SetUp() override {
        records = {LoggedCall("Demon", Dec(14, 9), 90, 1.5f),
                   LoggedCall("Zen", Dec(18, 7, 50), 3909, 10.0f),
                   LoggedCall("Work", Dec(21, 0, 1), 600, 2.0f, "")};
        ASSERT_TRUE(WriteFileAtomically(log, EncodeRecords(records)));
    }

    // The order matters: log takes its path from dir, and scoped refers to clock, so clock has to
    // be built before it and outlive it.
    test::TempDir dir;
    std::string log = dir.file("Tollwick.log");
    std::vector<CallRecord> records;
    ManualClock clock{Dec(21, 10)};
    ScopedClock scoped{clock};
};

// The expected rows have seven fields with tabs between them and end in CR LF. Lengths are written
// as h:mm:ss, so the 3909 seconds of Zen read 1:05:09.
constexpr const char* kDemon =
    "12/14/26 09:00:00\tDemon\t0845 079 0791\tBT\tLocal Call\t0:01:30\t1.50\r\n";
constexpr const char* kZen =
    "12/18/26 07:50:00\tZen\t0845 079 0791\tBT\tLocal Call\t1:05:09\t10.00\r\n";
constexpr const char* kWork =
    "12/21/26 00:01:00\tWork\t0845 079 0791\tBT\tNot available\t0:10:00\t2.00\r\n";

TEST_F(CliReport, PeriodsOrdersAndRanges) {
    struct Case {
        Args args;
        std::string out;
    };
    const std::string all = std::string(kWork) + kZen + kDemon;
    // Date sorts newest first, the other keys smallest first, and --reverse turns either round.
    // Costs compare as numbers: as text, 10.00 would come before 2.00. Both --from and --to
    // include their own day, so --to 2026-12-18 keeps the call at 07:50 that day. A range narrows
    // the period, and if nothing is left the report is empty with status 0.
    const std::vector<Case> cases = {
        {{}, all},
        {{"--period", "all", "--sort", "date"}, all},
        {{"--reverse"}, std::string(kDemon) + kZen + kWork},
        {{"--period", "week"}, kWork}, // the week starts on Monday the 21st
        {{"--period", "today"}, kWork},
        {{"--period", "month", "--sort", "cost"}, std::string(kDemon) + kWork + kZen},
        {{"--sort", "cost", "--reverse"}, std::string(kZen) + kWork + kDemon},
        {{"--sort", "time"}, std::string(kDemon) + kWork + kZen},
        {{"--sort", "entry", "--format", "tsv"}, std::string(kDemon) + kWork + kZen},
        {{"--from", "2026-12-14", "--to", "2026-12-18"}, std::string(kZen) + kDemon},
        {{"--from", "2026-12-15"}, std::string(kWork) + kZen},
        {{"--period", "week", "--to", "2026-12-20"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Args args = {"report"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(log);
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(CliReport, CsvAndJson) {
    CliRun r = run({"report", "--format", "csv", "--period", "today", log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Date,Phone Entry,Phone No,Phone Line,Call Type,Call Time,Call Cost\r\n"
                     "12/21/26 00:01:00,Work,0845 079 0791,BT,Not available,0:10:00,2.00\r\n");
    // Options are accepted after the log's path as well as before it.
    r = run({"report", log, "--format", "json", "--sort", "cost", "--reverse"});
    EXPECT_EQ(r.status, 0);
    // The highest cost comes first, so this is Zen, ending at 07:50:00 plus 1:05:09. The number
    // drops its decimals, while cost_text keeps two.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "{\"entry\":\"Zen\",\"number\":\"0845 079 0791\",\"phone_line\":\"BT\","
              "\"call_type\":\"Local Call\",\"start\":\"2026-12-18 07:50:00\","
              "\"end\":\"2026-12-18 08:55:09\",\"duration_s\":3909,\"cost\":10,"
              "\"cost_text\":\"10.00\"}\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
    // No rows: nothing at all, not even the header.
    r = run({"report", "--format", "csv", "--from", "2027-01-01", log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(CliReport, CallsOfEqualLengthKeepFileOrderUnderSortTimeBothWays) {
    // Five minutes each, ends as the clock gives them (the spans differ in
    // their last bits), and a 90-second call.
    const auto call = [](const char* entry, DateTime start, DateTime end) {
        // The length passed is 0 because the end is set directly afterwards; computing it as start
        // plus a span would not give the rounding differences the test is after.
        CallRecord r = LoggedCall(entry, start, 0, 0.0f);
        r.endTime = end;
        return r;
    };
    // B comes before C in the file but starts later, so A, B, C can only be file order and not a
    // hidden sort by date.
    ASSERT_TRUE(WriteFileAtomically(
        log, EncodeRecords({call("A", Dec(14, 7, 0), Dec(14, 7, 5)),
                            call("B", Dec(14, 9, 0), Dec(14, 9, 5)),
                            call("short", Dec(14, 10), Dec(14, 10) + TimeSpan::fromSeconds(90)),
                            call("C", Dec(14, 7, 10), Dec(14, 7, 15))})));
    const auto entries = [this](Args args) {
        args.insert(args.begin(), "report");
        args.push_back(log);
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> out;
        // Picks the second field of each row, between its first and second tabs. The loop relies
        // on every row ending in a newline: the step after the last one lands on r.out.size() and
        // stops it.
        for (size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1) {
            const size_t tab = r.out.find('\t', at) + 1;
            out.push_back(r.out.substr(tab, r.out.find('\t', tab) - tab));
        }
        return out;
    };
    EXPECT_EQ(entries({"--sort", "time"}), (std::vector<std::string>{"short", "A", "B", "C"}));
    // Reversing moves the short call to the end but must not turn the equal ones into C, B, A.
    EXPECT_EQ(entries({"--sort", "time", "--reverse"}),
              (std::vector<std::string>{"A", "B", "C", "short"}));
}

TEST_F(CliReport, ANameWithATabExportsAsSevenFields) {
    records.push_back(LoggedCall("Tab\there", Dec(21, 9), 60, 0.5f));
    // Each control character becomes one space, so CR LF leaves two. Left as they were, the tab
    // would add a field and the line break would split the row.
    records.back().phoneNumber = "0845\r\n0791";
    ASSERT_TRUE(WriteFileAtomically(log, EncodeRecords(records)));
    const CliRun r = run({"report", "--period", "today", log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "12/21/26 09:00:00\tTab here\t0845  0791\tBT\tLocal Call\t0:01:00\t0.50\r\n" +
                         std::string(kWork));
}

TEST_F(CliReport, ADamagedLogShowsTheRowsBeforeTheDamage) {
    const std::string whole = EncodeRecords(records);
    // The first 25 bytes of a record follow three whole ones, so the damage is reported at the
    // size of the whole part.
    ASSERT_TRUE(WriteFileAtomically(log, whole + EncodeRecord(records[0]).substr(0, 25)));
    const CliRun r = run({"report", log});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(kWork) + kZen + kDemon);
    EXPECT_NE(r.err.find("damaged at byte " + std::to_string(whole.size())), std::string::npos)
        << r.err;
}

TEST_F(CliReport, BadArgumentsAndAMissingLogExitTwo) {
    struct Case {
        Args args;
        std::string message;
    };
    // Messages are matched as parts of the error text. "Date" shows that keys are case-sensitive,
    // "2026-12-1" that the day needs two digits, and the last case gives a folder where a log is
    // expected.
    const std::vector<Case> cases = {
        {{"--period", "year", log},
         "--period wants today, week, month, last-month or all, not 'year'"},
        {{"--sort", "Date", log},
         "--sort wants date, entry, number, line, type, time or cost, not 'Date'"},
        {{"--format", "xml", log}, "--format wants tsv, csv or json, not 'xml'"},
        {{"--from", "2026-12-32", log}, "--from wants a date as YYYY-MM-DD, not '2026-12-32'"},
        {{"--to", "2026-12-1", log}, "--to wants a date as YYYY-MM-DD"},
        {{"--from", "2026-12-20", "--to", "2026-12-19", log}, "--from is after --to"},
        {{log, "--period"}, "--period needs a value"},
        {{"--verbose", log}, "unknown option '--verbose'"},
        {{log, log}, "one call log only"},
        {{dir.file("none.log")}, "no call log at " + dir.file("none.log")},
        {{"--", "-p.log"}, "no call log at -p.log"}, // "--" ends the options
        {{dir.path()}, dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // The log is not added here, because the cases place it themselves, repeat it or leave it
        // out.
        Args args = {"report"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace tollwick::cli
