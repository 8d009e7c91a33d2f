/*
 * Runs the status command in process and checks its exit status, its JSON and its tab-separated
 * text. Each test starts from a temporary store in which Local Call has a cost limit of 3.00,
 * under a clock that stands still. Holding the instance lock is what makes Tollwick count as
 * running, and the calls that are up come from a function the test installs or from a
 * running-calls file. The command reads all of this through environment variables and process-wide
 * settings, so a test must put the store, lock and calls in place before it calls run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calllog/running_calls.h"
#include "cli_run.h"
#include "commands.h"
#include "costing/rate_schedule.h"
#include "costing/running_call.h"
#include "costing/store_text.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "store/config_store.h"
#include "support/temp_dir.h"
#include "up_calls.h"

namespace tollwick::cli {
namespace {

// Monday 14 December 2026, 10:00: Peak at 0.03 a minute until 18:00.
class StatusCommand : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() + "/config/Brackwater");
        // Replaces the mode outright, leaving group and others no access. The same folder serves
        // as XDG_RUNTIME_DIR, which the XDG base directory rules want at 0700.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        auto store = Store();
        InitialisePhoneLines(*store);
        SetPhoneEntryCallType(*store, "Home", "Local Call");
        RateSchedule schedule;
        schedule.LoadSchedule(*store, "PhoneLine1", "Local Call");
        schedule.BuildBandGrid();
        schedule.setLimitType(kCostLimit);
        // With these flags Peak minutes count towards the limit, so the 10:00 calls below move the
        // period total.
        schedule.setCostRateLimitFlags(0xF);
        schedule.setCostLimit(3.0f);
        schedule.SaveSchedule(*store, "PhoneLine1", "Local Call");
    }
    // The calls source is process-wide and would outlive the fixture. An empty function takes it
    // away again, which the test that reads the running-calls file depends on.
    void TearDown() override { SetUpCallsSource({}); }

    // Opens the same file anew on each call, below the folder XDG_CONFIG_HOME names. Tests that
    // write keep the handle in a block of its own, so that it is gone before the command opens the
    // store.
    std::unique_ptr<ConfigStore> Store() {
        return ConfigStore::openFile(dir.path() + "/config/Brackwater/Tollwick.reg");
    }
    // Tollwick "runs" while the lock is held here.
    bool StartTollwick() {
        return lock.acquire(InstanceLock::defaultPath()) == InstanceLock::Result::Acquired;
    }
    void CallUpSince(DateTime start) {
        // The lambda holds the start by value because it is called later, from inside the command,
        // when this function has long returned.
        SetUpCallsSource([start](const std::string&) {
            return UpCalls{{{"Home", "0845 079 0791", start, InstantOfLocal(start), false, ""}},
                           {}};
        });
    }

    // Declared first because the two variables below take their paths from it. Destruction runs
    // the other way, so the lock goes while its folder still exists.
    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() + "/config").c_str()};
    test::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().c_str()};
    ManualClock clock{DateTime::fromFields(2026, 12, 14, 10, 0, 0)};
    ScopedClock scoped{clock};
    InstanceLock lock;
};

TEST_F(StatusCommand, ACallUpIsPricedAsTheHeartbeatPricesIt) {
    ASSERT_TRUE(StartTollwick());
    CallUpSince(DateTime::fromFields(2026, 12, 14, 9, 0, 0));
    const CliRun r = run({"status", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 60 minutes of Peak, 1.80 of the 3.00 limit; 40 minutes to go.
    const RunningCallCost heartbeat = PriceRunningCall(
        {"Home", DateTime::fromFields(2026, 12, 14, 9, 0, 0), std::nullopt}, *Store(), clock.now());
    EXPECT_FLOAT_EQ(heartbeat.callCost, 1.8f);
    EXPECT_NE(r.out.find("\"entry\":\"Home\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"duration_s\":3600"), std::string::npos) << r.out;
    // The comma belongs to the match: without it a cost such as 1.80001 would pass too.
    EXPECT_NE(r.out.find("\"cost\":1.8,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"band\":\"Peak Rate\""), std::string::npos) << r.out;
    // The 1.20 left at 0.03 a minute lasts 40 minutes from 10:00. The last digit of the seconds is
    // left open for float rounding.
    EXPECT_NE(r.out.find("\"outcome\":\"reached\",\"at\":\"2026-12-14 10:40:0"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"limits\":[{\"call_type\":\"Local Call\",\"kind\":\"cost\",\"period\":"
                         "\"this month\",\"period_start\":\"2026-12-01 00:00:00\""),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"total\":1.8,\"limit\":3,\"passed\":false"), std::string::npos) << r.out;

    const CliRun text = run({"status"});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("Home\t0845 079 0791\tBT\tLocal Call\t2026-12-14 09:00:00\t1:00:00\t"),
              std::string::npos)
        << text.out;
}

TEST_F(StatusCommand, ExitStatusTellsLimitsAndWhetherTollwickRuns) {
    // Not running: the stored totals all the same, and 3.
    {
        auto store = Store();
        store->writeString("PhoneLine1\\Costings\\Local Call", "TotalCost", "2.500000");
    }
    // A call is on offer even now, so the absent Home row further down shows that the lock decides
    // whether calls are listed.
    CallUpSince(DateTime::fromFields(2026, 12, 14, 9, 0, 0));
    CliRun r = run({"status"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("Tollwick is not running"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Local Call\tthis month\t2.50\t3.00\tno\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Home\t"), std::string::npos) << "no calls without Tollwick";

    ASSERT_TRUE(StartTollwick());
    r = run({"status"});
    EXPECT_EQ(r.status, 1) << "the call's 1.80 takes the total past the limit";
    EXPECT_NE(r.out.find("Local Call\tthis month\t4.30\t3.00\tyes\n"), std::string::npos) << r.out;

    // Without the call the total falls back to the stored 2.50, below 3.00, and the status returns
    // from 1 to 0.
    SetUpCallsSource([](const std::string&) { return UpCalls{}; });
    EXPECT_EQ(run({"status"}).status, 0);

    // A total from a period before the last start-up counts for nothing.
    {
        auto store = Store();
        // The reset value 11 marks the stored total as an earlier period's. The 9.00 is well past
        // the limit, yet the row must read 0.00.
        store->writeInt("PhoneLine1\\Costings\\Local Call", "LastResetValue", 11);
        store->writeString("PhoneLine1\\Costings\\Local Call", "TotalCost", "9.000000");
    }
    r = run({"status"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Local Call\tthis month\t0.00\t3.00\tno\n"), std::string::npos) << r.out;

    EXPECT_EQ(run({"status", "--bad"}).status, 2);
    EXPECT_EQ(run({"status", "a", "b"}).status, 2);
    EXPECT_EQ(run({"status", "--help"}).status, 0);
}

// Without a source of the test's, the calls are read from the running-calls
// file Tollwick keeps beside the log.
TEST_F(StatusCommand, ReadsTheCallsTollwickKeepsBesideTheLog) {
    ASSERT_TRUE(StartTollwick());
    const std::string log = dir.file("Tollwick.log");
    KeptCall kept;
    kept.entryName = "Home";
    kept.phoneNumber = "0845 079 0791";
    kept.phoneLineKey = "PhoneLine1";
    kept.phoneLineName = "BT";
    kept.callType = "Local Call";
    kept.startTime = DateTime::fromFields(2026, 12, 14, 9, 30, 0);
    kept.startInstant = *InstantOfLocal(kept.startTime);
    kept.lastSeen = clock.instant();
    ASSERT_TRUE(WriteRunningCalls(log, {kept}));
    // The log path passed here is the one WriteRunningCalls was given. Thirty Peak minutes at 0.03
    // make the 0.90.
    const CliRun r = run({"status", log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find("Home\t0845 079 0791\tBT\tLocal Call\t2026-12-14 09:30:00\t0:30:00\t0.90\t"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace tollwick::cli
