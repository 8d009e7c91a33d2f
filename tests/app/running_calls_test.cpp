// Calls that were up when Tollwick was stopped: logged once, wherever the stop
// fell, and continued from their true start while their connection is up.

#include <deque>
#include <string>
#include <vector>

#include "calllog/archive_entry.h"
#include "calllog/log_file.h"
#include "calllog/pending_calls.h"
#include "calllog/running_calls.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "support/app_fixture.h"

namespace tollwick {
namespace {

constexpr const char* kLine = "PhoneLine1";

// Prepares a stored rate schedule for Work and one kept call, but leaves the start of the
// application to each test, which first writes the files that an earlier run would have left.
class RunningCallsTest : public test::AppFixture {
protected:
    // Work is a Local Call with a cost limit; a call of 40 minutes from 09:20.
    void SetUp() override {
        auto store = ConfigStore::openFile(ConfigStore::defaultPath());
        InitialisePhoneLines(*store);
        SetPhoneEntryCallType(*store, "Work", "Local Call");
        RateSchedule schedule;
        schedule.LoadSchedule(*store, kLine, "Local Call");
        schedule.BuildBandGrid();
        // The four bands share one rate, so the expected price does not hang on which of them the
        // call falls into.
        for (RateBand band :
             {RateBand::Peak, RateBand::OffPeak, RateBand::Weekend, RateBand::Other})
            schedule.setRate(band, 0.06f);
        schedule.setMinCallCost(0.0f);
        schedule.setLimitType(kCostLimit);
        schedule.setCostLimit(100.0f);
        schedule.setCostRateLimitFlags(0xF);
        schedule.SaveSchedule(*store, kLine, "Local Call");
        logPath_ = DefaultLogPath();

        const Instant now = clock_.moment().instant;
        kept_.entryName = "Work";
        kept_.phoneNumber = "01632 960123";
        kept_.phoneLineKey = kLine;
        kept_.phoneLineName = "BT";
        kept_.callType = "Local Call";
        // The start lies 2400 s before the test clock's present and lastSeen 600 s before it.
        // Ended at lastSeen the call lasts 1800 s; ended at the hang-up of HungUp(), 20 s later,
        // it lasts 1820 s.
        kept_.startInstant = now + (-40 * 60);
        kept_.startTime = LocalDateTimeOf(kept_.startInstant);
        // This string ties the record to a live connection: a test that wants the call to be found
        // again gives the same one to SetOrigin().
        kept_.identity = "sim:5:1797240000000";
        kept_.lastSeen = now + (-10 * 60);
    }

    // The call as its hand-off fixed it: ended at the hang-up, 20 s after
    // it was last written.
    FinishedCall HungUp() const {
        // Starts from the version that ends at lastSeen and then moves both end fields, as
        // endInstant and endTime must name the same moment.
        FinishedCall call = EndedAtLastSeen(kept_);
        call.endInstant = kept_.lastSeen + 20;
        call.endTime = LocalDateTimeOf(*call.endInstant);
        return call;
    }

    // Loads the schedule anew at each call, so it returns the total now in the application's store
    // and not one read earlier.
    float TotalCost() {
        RateSchedule schedule;
        schedule.LoadSchedule(app_->GetStore(), kLine, "Local Call");
        return schedule.totalCost();
    }
    // Works out the expected price from the stored schedule, so no amount is written into the
    // tests. The band grid is built after loading and before pricing.
    float PriceOf(Instant start, Instant end) {
        RateSchedule schedule;
        schedule.LoadSchedule(app_->GetStore(), kLine, "Local Call");
        schedule.BuildBandGrid();
        return schedule.PriceCall(start, end);
    }

    std::string TakeNotice() { return app_->TakeContinuationNotice(); }

    void Restart() {
        // The old application is destroyed first; assigning alone would build the new one while
        // the old one still existed.
        app_.reset();
        app_ = std::make_unique<CTollwickApp>();
        ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    }

    std::string logPath_;
    KeptCall kept_;
};

// Where a run was stopped, as the files it left show it.
struct CrashPoint {
    const char* name;
    bool running;      // the running file still holds the call
    int pending;       // the pending file holds it: 0 no, 1 as hung up, 2 ended at last seen
    int logged;        // the log holds it: the same numbering
    bool endsAtHangUp; // the record ends at the hang-up (else when last seen)
};

// Each row lays down the files that a stop at that point leaves, then starts the application.
// Whatever the row, the log must end up with one record, the total with one price, and the running
// and pending files with nothing.
TEST_F(RunningCallsTest, EachCrashPointLogsTheCallOnceAndCountsItOnce) {
    const CrashPoint points[] = {
        {"killed while the call was up", true, 0, 0, false},
        {"the call ended; its hand-off kept it, the running file not yet rewritten", true, 1, 0,
         true},
        {"the running file rewritten, the call not yet appended", false, 1, 0, true},
        {"appended, the pending file not yet rewritten", false, 1, 1, true},
        {"appended, neither file rewritten", true, 1, 1, true},
        {"a start queued it at its last seen instant, before its running rewrite", true, 2, 0,
         false},
        {"a start appended it, before its rewrites", true, 2, 2, false},
        {"a start appended it and rewrote the pending file only", true, 0, 2, false},
    };
    for (const CrashPoint& point : points) {
        SCOPED_TRACE(point.name);
        // The rows share one store and one set of files. The application of the row before has to
        // be gone before its files are cleared away.
        app_.reset();
        std::remove(logPath_.c_str());
        std::remove(RunningCallsPath(logPath_).c_str());
        KeepPendingCalls(logPath_, {});
        {
            auto store = ConfigStore::openFile(ConfigStore::defaultPath());
            // Set back to zero for each row, so the total found later comes from this row's call
            // alone.
            RateSchedule::WriteLimitTotals(*store, kLine, "Local Call", 0.0f, TimeSpan{});
            const FinishedCall asHungUp = HungUp();
            const FinishedCall atLastSeen = EndedAtLastSeen(kept_);
            // Turns a row's number into a call: 1 is the version ended at the hang-up, 2 the one
            // ended at lastSeen. The checks below keep 0, meaning no copy, from getting here.
            auto version = [&](int which) { return which == 1 ? asHungUp : atLastSeen; };
            if (point.running) {
                ASSERT_TRUE(WriteRunningCalls(logPath_, {kept_}));
            }
            if (point.pending) KeepPendingCalls(logPath_, {version(point.pending)});
            if (point.logged) {
                ASSERT_TRUE(WriteArchiveEntry(*store, logPath_, version(point.logged)));
            }
        }

        app_ = std::make_unique<CTollwickApp>();
        ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
        // A hang-up that was written down wins over lastSeen, even when the running file still
        // holds the older state. The two ends differ by 20 s, so a wrong choice shows in the end
        // time.
        const Instant end = point.endsAtHangUp ? kept_.lastSeen + 20 : kept_.lastSeen;
        const float price = PriceOf(kept_.startInstant, end);
        // The same checks run after the first start and after a restart, which must neither log
        // nor count the call again.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "first start" : "second start");
            const std::vector<CallRecord> logged = LoggedCalls();
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_EQ(logged[0].entryName, "Work");
            EXPECT_EQ(WallSeconds(logged[0].startTime), WallSeconds(kept_.startTime));
            EXPECT_EQ(WallSeconds(logged[0].endTime), WallSeconds(LocalDateTimeOf(end)));
            EXPECT_FLOAT_EQ(logged[0].cost, price);
            EXPECT_FLOAT_EQ(TotalCost(), price) << "counted once";
            EXPECT_TRUE(ReadRunningCalls(logPath_).calls.empty());
            EXPECT_TRUE(ReadPendingCalls(logPath_).empty());
            Restart();
        }
    }
}

TEST_F(RunningCallsTest, ACallStillUpGoesOnFromItsTrueStart) {
    ASSERT_TRUE(WriteRunningCalls(logPath_, {kept_}));
    nextAccess_ = std::make_unique<test::FakeRemoteAccess>();
    nextAccess_->Add(7, "Work", remote_state::kConnected);
    // Connection 7 carries the kept call's identity, with an instant 300 s after the kept start.
    // The check on startInstant below expects the kept start to win.
    nextAccess_->SetOrigin(7, kept_.identity, kept_.startInstant + 300);
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    EXPECT_EQ(TakeNotice(), "") << "nothing was logged";
    Poll();
    Poll();
    app_->AfterPoll();

    const ActiveConnection* call = app_->GetMonitor().FindConnection(7);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->ended, 0);
    EXPECT_EQ(call->startInstant, kept_.startInstant);
    EXPECT_EQ(call->alreadyConnected, 0) << "no best-time note";
    EXPECT_TRUE(call->resumed);
    const RunningCallsFile file = ReadRunningCalls(logPath_);
    ASSERT_EQ(file.calls.size(), 1u);
    EXPECT_EQ(file.calls[0].startInstant, kept_.startInstant);
    // lastSeen has moved from ten minutes ago to the present, so a stop at this point would lose
    // none of the time up to now.
    EXPECT_EQ(file.calls[0].lastSeen, clock_.moment().instant);

    clock_.advanceSeconds(60);
    HangUp(7);
    ASSERT_TRUE(WaitFor([&] { return app_->QueuedFinishedCalls() == 0; }));
    const std::vector<CallRecord> logged = LoggedCalls();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(WallSeconds(logged[0].startTime), WallSeconds(kept_.startTime));
    // One record covers the call from the kept start to the hang-up, including the 60 s added
    // after the restart.
    EXPECT_EQ(WallSeconds(logged[0].endTime), WallSeconds(clock_.now()));
    EXPECT_TRUE(ReadRunningCalls(logPath_).calls.empty());
}

TEST_F(RunningCallsTest, AGoneCallIsToldAndAKeptCallNeverFoundAgainEndsWhenLastSeen) {
    // The two kept calls share their times and differ in name and identity. Nothing is up for
    // Work, while a connection is up for Home.
    KeptCall other = kept_;
    other.entryName = "Home";
    other.identity = "sim:6:1797240000000";
    ASSERT_TRUE(WriteRunningCalls(logPath_, {kept_, other}));
    // Home is up as Tollwick starts, and gone before the monitor finds it.
    nextAccess_ = std::make_unique<test::FakeRemoteAccess>();
    nextAccess_->Add(8, "Home", remote_state::kConnected);
    nextAccess_->SetOrigin(8, other.identity);
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    // The notice speaks of one call, Work, which was ended at its lastSeen during start-up. Home
    // is not logged yet, because a connection with its identity is still up.
    EXPECT_EQ(TakeNotice(),
              "A call that ended while Tollwick was not running was logged to the moment "
              "Tollwick last saw it.");
    ASSERT_EQ(LoggedCalls().size(), 1u);
    EXPECT_EQ(ReadRunningCalls(logPath_).calls.size(), 1u) << "Home waits for its connection";

    // Taken before the clock moves on: Home is expected to end here, when start-up last saw its
    // connection, and not at its older lastSeen or at the poll that gives it up.
    const Instant resumedAt = clock_.moment().instant;
    // Comes before the first poll, so the monitor never gets to see this connection.
    access_->Vanish(8);
    // A kept call is given this many polls to be found again, and is then handed over for logging.
    // The clock moves one second with each, so an end taken from the last poll would be
    // kClaimPolls seconds too late and fail the check below.
    for (int poll = 0; poll < RunningCallsKeeper::kClaimPolls; ++poll) {
        clock_.advanceSeconds(1);
        Poll();
        app_->AfterPoll();
    }
    ASSERT_TRUE(WaitFor([&] { return app_->QueuedFinishedCalls() == 0; }));
    const std::vector<CallRecord> logged = LoggedCalls();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].entryName, "Home");
    EXPECT_EQ(WallSeconds(logged[1].endTime), WallSeconds(LocalDateTimeOf(resumedAt)));
    EXPECT_TRUE(ReadRunningCalls(logPath_).calls.empty());
}

} // namespace
} // namespace tollwick
