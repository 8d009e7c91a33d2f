/*
 * Runs the report command over a log written by the test and compares its output with figures
 * worked out separately. The records are encoded into a log file, the command reads it back, and
 * the clock stands at 10:00 on 21 December so that periods such as today are fixed. Tariffs for
 * repricing come from a store of the test's own, which must be written and closed before the
 * report runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "calllog/record_format.h"
#include "cli_run.h"
#include "commands.h"
#include "costing/rate_schedule.h"
#include "model/phone_lines.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "store/config_store.h"
#include "support/call_records.h"
#include "support/temp_dir.h"
#include "support/user_store.h"

namespace tollwick::cli {
namespace {

using test::Dec;
using test::LoggedCall;

class ReportSums : public testing::Test {
protected:
    // A failed assertion here leaves only this helper, not the test that called it.
    void Write(const std::vector<CallRecord>& records) {
        ASSERT_TRUE(WriteFileAtomically(log, EncodeRecords(records)));
    }
    // Takes the arguments by value, so that adding the command name in front and the log path
    // behind leaves the caller's list alone.
    CliRun Report(Args args) {
        args.insert(args.begin(), "report");
        args.push_back(log);
        return run(args);
    }

    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir.path().c_str()};
    test::ScopedUserStore userStore;
    std::string log = dir.file("Tollwick.log");
    ManualClock clock{Dec(21, 10)};
    ScopedClock scoped{clock};
};

// Costs worked by hand from the tariffs: line "Cable" has a Local Call tariff
// of 0.10 Peak, 0.04 Off-Peak, 0.02 Weekend a minute on the default timetable
// (Peak 08:00-18:00 on weekdays) and no National Call tariff.
TEST_F(ReportSums, RepriceUnderAnotherLine) {
    {
        auto store = userStore.Open();
        InitialisePhoneLines(*store);
        // Two lines must be counted before PhoneLine2 is one of them; its name is the unnamed
        // value of its section.
        store->writeInt("", "NumPhoneLines", 2);
        store->writeString("PhoneLine2", "", "Cable");
        RateSchedule cable;
        // Nothing is stored for this line yet, so loading gives the default tariff and timetable.
        // Only the three rates are then replaced, which keeps the 0.05 minimum.
        cable.LoadSchedule(*store, "PhoneLine2", "Local Call");
        cable.BuildBandGrid();
        cable.setRate(RateBand::Peak, 0.10f);
        cable.setRate(RateBand::OffPeak, 0.04f);
        cable.setRate(RateBand::Weekend, 0.02f);
        cable.SaveSchedule(*store, "PhoneLine2", "Local Call");
    }
    Write({LoggedCall("Home", Dec(14, 7, 50), 1200, 1.0f), // 10 min Off-Peak + 10 Peak: 1.40
           LoggedCall("Home", Dec(19, 10), 1800, 2.0f),    // 30 min Weekend: 0.60
           LoggedCall("Far", Dec(14, 17, 55), 600, 3.0f, "National Call"), // default: 0.25
           LoggedCall("Home", Dec(15, 12), 20, 4.0f)}); // 20 s Peak: the minimum 0.05

    // The line is found by name whatever the case of its letters. With --reverse the date order
    // runs from oldest to newest. The National Call row takes 5 minutes at 0.03 and 5 at 0.02,
    // hence 0.25.
    const CliRun r = Report({"--reprice", "cable", "--sort", "date", "--reverse"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "12/14/26 07:50:00\tHome\t0845 079 0791\tBT\tLocal Call\t0:20:00\t1.00\t1.40\t\r\n"
              "12/14/26 17:55:00\tFar\t0845 079 0791\tBT\tNational Call\t0:10:00\t3.00\t0.25\t"
              "default tariff\r\n"
              "12/15/26 12:00:00\tHome\t0845 079 0791\tBT\tLocal Call\t0:00:20\t4.00\t0.05\t\r\n"
              "12/19/26 10:00:00\tHome\t0845 079 0791\tBT\tLocal Call\t0:30:00\t2.00\t0.60\t\r\n"
              "Total\t\t\t\t\t\t10.00\t2.30\t\r\n");

    // This time the line is named by its key. No call falls on the 21st, and the total row is
    // printed all the same, with zeros.
    const CliRun json =
        Report({"--reprice", "PhoneLine2", "--format", "json", "--period", "today"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"total\":true,\"calls\":0,\"cost\":0,\"reprice_cost\":0}\n");

    const CliRun missing = Report({"--reprice", "Nowhere"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tollwick-cli report: no phone line 'Nowhere'\n");
}

// A month summary against a sum made here from the same calls.
TEST_F(ReportSums, MonthSummaryMatchesAnIndependentSum) {
    std::vector<CallRecord> calls;
    for (int i = 0; i < 40; ++i) {
        // Spreads the calls over October to December. Days stay within 1 to 28, so every date
        // exists whichever month it lands in.
        const DateTime start =
            DateTime::fromFields(2026, 10 + i % 3, 1 + (i * 7) % 28, 8 + i % 12, (i * 13) % 60);
        calls.push_back(LoggedCall("Entry " + std::to_string(i % 5), start, 37 + i * 91,
                                   0.01f * static_cast<float>(i * i % 97)));
    }
    Write(calls);

    struct Sum {
        int count = 0;
        long long seconds = 0;
        double cost = 0;
    };
    // The map sorts its keys, and year-month text with leading zeros sorts by date, which is the
    // order the report's rows must have.
    std::map<std::string, Sum> months;
    Sum total;
    for (const CallRecord& c : calls) {
        const auto f = c.startTime.fields();
        // Exactly seven characters, such as 2026-12, and the terminator.
        char key[8];
        std::snprintf(key, sizeof key, "%04d-%02d", f->year, f->month);
        // One pass adds the call to its month and to the grand total; the month's entry comes into
        // being at its first call.
        for (Sum* s : {&months[key], &total}) {
            ++s->count;
            s->seconds += (c.endTime - c.startTime).totalSecondsRounded();
            s->cost += c.cost;
        }
    }
    std::string expected;
    // Hours are not padded but minutes and seconds are: 3725 seconds become 1:02:05.
    auto line = [&expected](const std::string& group, const Sum& s) {
        char text[128];
        std::snprintf(text, sizeof text, "%s\t%d\t%lld:%02lld:%02lld\t%.2f\r\n", group.c_str(),
                      s.count, s.seconds / 3600, s.seconds / 60 % 60, s.seconds % 60, s.cost);
        expected += text;
    };
    for (const auto& [month, sum] : months) line(month, sum);
    line("Total", total);

    const CliRun r = Report({"--summary", "month"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);

    const CliRun entries = Report({"--summary", "entry", "--format", "csv", "--period", "month"});
    EXPECT_EQ(entries.status, 0) << entries.err;
    EXPECT_EQ(entries.out.substr(0, entries.out.find("\r\n")), "Group,Calls,Time,Cost");

    // A unit the summary doesn't know, and a summary combined with repricing, are both refused as
    // bad arguments.
    EXPECT_EQ(Report({"--summary", "year"}).status, 2);
    EXPECT_EQ(Report({"--summary", "day", "--reprice", "BT"}).status, 2);
}

TEST_F(ReportSums, AnEntryWithATabOrALineBreakIsOneFieldOfTheSummary) {
    // Left as they are, the tab would add a column and the line break a row to tab-separated text.
    // The report puts a space in place of each.
    Write({LoggedCall("Tab\there", Dec(14, 9), 60, 1.0f),
           LoggedCall("Two\nlines", Dec(15, 9), 120, 2.0f)});
    const CliRun r = Report({"--summary", "entry"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Tab here\t1\t0:01:00\t1.00\r\n"
                     "Two lines\t1\t0:02:00\t2.00\r\n"
                     "Total\t2\t0:03:00\t3.00\r\n");
    // CSV quotes the line break instead.
    const CliRun csv = Report({"--summary", "entry", "--format", "csv"});
    // The match starts at the end of the row before and runs to the end of this one, so it covers
    // a whole CSV record.
    EXPECT_NE(csv.out.find("\r\n\"Two\nlines\",1,0:02:00,2.00\r\n"), std::string::npos) << csv.out;
}

} // namespace
} // namespace tollwick::cli
