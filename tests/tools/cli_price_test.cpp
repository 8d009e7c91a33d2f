/*
 * Prices calls with the price command and compares its text or JSON output to the last digit where
 * the amounts are fixed. The fixture gives each test an empty store of its own; tests that need
 * settings write them first, in a block that closes the store before the command opens it.
 * Expected costs follow from minutes times the rate of each band, so a changed default rate would
 * alter them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <string>

#include "cli_run.h"
#include "commands.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "store/config_store.h"
#include "support/locale_guard.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"
#include "support/user_store.h"

namespace tollwick::cli {
namespace {

class PriceCommand : public ::testing::Test {
protected:
    // Puts the command name in front, so that the tests pass only its options.
    CliRun Price(const Args& args) {
        Args all = {"price"};
        all.insert(all.end(), args.begin(), args.end());
        return run(all);
    }
    // Members are built in this order and torn down in reverse: the folder must exist before the
    // variable names it and outlast both the variable and the store.
    test::TempDir home;
    test::ScopedEnv config{"XDG_CONFIG_HOME", home.path().c_str()};
    test::ScopedUserStore userStore;
    // The expected amounts with a £ sign rely on this monetary locale.
    test::LocaleGuard monetary{LC_MONETARY, "en_GB.UTF-8"};
};

TEST_F(PriceCommand, WorkedExamplesOnAnEmptyStore) {
    const CliRun peak = Price(
        {"--type", "Local Call", "--start", "2026-12-14 07:50:20", "--end", "2026-12-14 08:10:05"});
    EXPECT_EQ(peak.status, 0) << peak.err;
    // On a Monday the rate changes at 08:00. 07:50:20 to 08:00:00 is 580 seconds at 0.02 a minute,
    // 0.193333; the next 605 seconds at 0.03 give 0.3025. Together they make 0.495833, shown as
    // £0.50.
    EXPECT_EQ(peak.out, "cost\t£0.50\t0.495833\n"
                        "Off Peak Rate\t  0:09:40\t0.193333\n"
                        "Peak Rate\t  0:10:05\t0.302500\n");
    EXPECT_EQ(peak.err, "");

    const CliRun weekend = Price({"--type", "National Call", "--start", "2026-12-19 14:00:00",
                                  "--end", "2026-12-19 14:02:00", "--json"});
    EXPECT_EQ(weekend.status, 0) << weekend.err;
    // The total is not always the sum of the segments: two minutes come to about 0.02, yet the
    // call costs 0.05. The segment keeps its unrounded float value.
    EXPECT_EQ(weekend.out, "{\"cost\":0.05,\"currency\":\"£0.05\",\"segments\":"
                           "[{\"band\":2,\"seconds\":120,\"cost\":0.01999998}]}\n");
}

TEST_F(PriceCommand, UsesTheStoredScheduleOfTheCurrentLine) {
    {
        auto store = userStore.Open();
        InitialisePhoneLines(*store);
        store->writeInt("", "NumPhoneLines", 2);
        store->writeString("PhoneLine2", "", "Cable");
        store->writeString("", "CurrentPhoneLine", "PhoneLine2");
        // The slot number becomes the key the schedule is saved under. In an empty store it is the
        // first slot, which the command line below calls "Other Call 1".
        const int slot = AddOtherCallType(*store, "Mobile");
        RateSchedule schedule;
        schedule.AddRange(RateBand::Other, {0, 0, 6, 47});
        schedule.BuildBandGrid();
        schedule.setRate(RateBand::Other, 0.6f);
        schedule.SaveSchedule(*store, "PhoneLine2", OtherCallTypeKey(slot));
    }
    const CliRun run = Price({"--type", "Other Call 1", "--start", "2026-12-16 10:00:00", "--end",
                              "2026-12-16 10:00:59", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    // 59 seconds at 0.6 a minute is 0.59. Only the leading digits are compared, as a float need
    // not hold 0.59 exactly.
    EXPECT_NE(run.out.find("{\"cost\":0.5900"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("{\"band\":3,\"seconds\":59,"), std::string::npos) << run.out;
    // Read-only: nothing about the store changed.
    auto store = userStore.Open(ConfigStore::Mode::ReadOnly);
    // Getting the fallback text back shows that pricing a call added no running total to the
    // store.
    EXPECT_EQ(store->readString("PhoneLine2\\Costings\\Other Call 1", "TotalCost", "missing"),
              "missing");
}

TEST_F(PriceCommand, BadInputNamesTheProblemAndExitsTwo) {
    {
        // Leaves slot 1 in use, slot 2 used and then deleted, and slot 9 untouched. The last two
        // must be refused with the same message.
        auto store = userStore.Open();
        AddOtherCallType(*store, "Mobile");
        AddOtherCallType(*store, "Fax");
        DeleteOtherCallType(*store, 2);
    }
    const std::string start = "2026-12-14 08:00:00";
    const std::string end = "2026-12-14 09:00:00";
    // The bad times fail for different reasons: "yesterday" has no date form, 30 February is well
    // formed but no such day, "+1:00" lacks a digit, " Z" has a space before it, and "+24:00" is
    // out of range.
    const struct {
        Args args;
        const char* message;
    } cases[] = {
        {{"--type", "Premium", "--start", start, "--end", end}, "unknown call type 'Premium'"},
        {{"--type", "Other Call 2", "--start", start, "--end", end},
         "call type 'Other Call 2' is not in use"},
        {{"--type", "Other Call 9", "--start", start, "--end", end},
         "call type 'Other Call 9' is not in use"},
        {{"--type", "Local Call", "--start", "yesterday", "--end", end},
         "--start wants a time as YYYY-MM-DD HH:MM:SS, local, or followed by Z or +HH:MM, not "
         "'yesterday'"},
        {{"--type", "Local Call", "--start", start, "--end", "2026-02-30 10:00:00"},
         "--end wants a time as YYYY-MM-DD HH:MM:SS, local, or followed by Z or +HH:MM, not "
         "'2026-02-30 10:00:00'"},
        {{"--type", "Local Call", "--start", "2026-12-14 08:00:00+1:00", "--end", end},
         "--start wants a time as YYYY-MM-DD HH:MM:SS, local, or followed by Z or +HH:MM, not "
         "'2026-12-14 08:00:00+1:00'"},
        {{"--type", "Local Call", "--start", start, "--end", "2026-12-14 09:00:00 Z"},
         "--end wants a time as YYYY-MM-DD HH:MM:SS, local, or followed by Z or +HH:MM, not "
         "'2026-12-14 09:00:00 Z'"},
        {{"--type", "Local Call", "--start", start, "--end", "2026-12-14 09:00:00+24:00"},
         "--end wants a time as YYYY-MM-DD HH:MM:SS, local, or followed by Z or +HH:MM, not "
         "'2026-12-14 09:00:00+24:00'"},
        {{"--start", start, "--end", end}, "missing --type"},
        {{"--type", "Local Call", "--end", end}, "missing --start"},
        {{"--type", "Local Call", "--start", start}, "missing --end"},
        {{"--type", "Local Call", "--start", start, "--end"}, "--end needs a value"},
        {{"--type", "Local Call", "--start", start, "--end", end, "--csv"},
         "unknown option '--csv'"},
    };
    for (const auto& c : cases) {
        const CliRun run = Price(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The first newline must also be the last character. Empty text would pass this too, since
        // npos equals 0 - 1 in size_t, but the message check before it rules that out.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
    const CliRun help = Price({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--type KEY"), std::string::npos);
    // "Other Call 1" is in use.
    EXPECT_EQ(Price({"--type", "Other Call 1", "--start", start, "--end", end}).status, 0);
}

TEST_F(PriceCommand, TimesAcrossTheClockChangesWithOrWithoutAnOffset) {
    // Times without an offset are read in this zone. In October 00:30 is 23:30 UTC the day before,
    // so an end at 01:30 UTC is two hours later, while a plain 01:30 is still summer time and only
    // one. From 01:50+01:00 to 01:10+00:00 the clock runs backwards, but 20 minutes pass. In March
    // the hour from 01:00 is skipped, so 00:30 to 02:30 lasts one hour.
    test::ScopedTimeZone london("Europe/London");
    // Sunday: the weekend rate, 0.01 a minute.
    const struct {
        const char* start;
        const char* end;
        const char* out;
    } cases[] = {
        {"2024-10-27 00:30:00", "2024-10-27 01:30:00+00:00",
         "cost\t£1.20\t1.200000\nWeekend Rate\t  2:00:00\t1.200000\n"},
        {"2024-10-27 00:30:00", "2024-10-27 01:30:00Z",
         "cost\t£1.20\t1.200000\nWeekend Rate\t  2:00:00\t1.200000\n"},
        // A plain local time that occurs twice is the first of the two.
        {"2024-10-27 00:30:00", "2024-10-27 01:30:00",
         "cost\t£0.60\t0.600000\nWeekend Rate\t  1:00:00\t0.600000\n"},
        {"2024-10-27 01:50:00+01:00", "2024-10-27 01:10:00+00:00",
         "cost\t£0.20\t0.200000\nWeekend Rate\t  0:20:00\t0.200000\n"},
        {"2024-03-31 00:30:00", "2024-03-31 02:30:00",
         "cost\t£0.60\t0.600000\nWeekend Rate\t  1:00:00\t0.600000\n"},
        {"2024-03-31 05:30:00-05:30", "2024-03-31 13:00:00+01:00",
         "cost\t£0.60\t0.600000\nWeekend Rate\t  1:00:00\t0.600000\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = Price({"--type", "Local Call", "--start", c.start, "--end", c.end});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.start << " to " << c.end;
    }
}

TEST_F(PriceCommand, AmountsKeepAPointWhateverTheNumericLocale) {
    // German numbers use a decimal comma, which would turn 1.800000 into 1,800000 for any output
    // that followed this locale.
    test::LocaleGuard numeric(LC_NUMERIC, "de_DE.UTF-8");
    const CliRun run = Price(
        {"--type", "Local Call", "--start", "2026-12-14 08:00:00", "--end", "2026-12-14 09:00:00"});
    EXPECT_EQ(run.out, "cost\t£1.80\t1.800000\nPeak Rate\t  1:00:00\t1.800000\n");
}

} // namespace
} // namespace tollwick::cli
