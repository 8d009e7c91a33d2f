/*
 * Tests how a finished call becomes a priced record in the call log, using a temporary folder, an
 * in-memory config store and a hand-moved clock. Stamping fixes the call's end time and phone
 * line; writing then prices it by that line's tariff for the entry's call type, appends the record
 * and adds to the tariff's stored total. Some tests take these two steps directly, others go
 * through a FinishedCallQueue, which stamps on push, keeps the call in a pending file and writes
 * on drain. A restart is played by a second queue on the same log that calls restoreKept before
 * draining.
 */
#include "calllog/archive_entry.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

#include "calllog/log_file.h"
#include "calllog/pending_calls.h"
#include "calllog/small_disk.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

namespace tollwick {
namespace {

// Monday 14 December 2026, 07:50:20 to 08:10:05 under the default timetable:
// 9:40 Off-Peak then 10:05 Peak.
const DateTime kStart = DateTime::fromFields(2026, 12, 14, 7, 50, 20);
const DateTime kEnd = DateTime::fromFields(2026, 12, 14, 8, 10, 5);
// Rates are per minute: 580 s at 0.02 is 0.193333 and 605 s at 0.03 is 0.3025. A change to the
// times above or to the rates in the fixture changes this sum.
constexpr float kCallCost = 0.495833f;

class ArchiveEntryTest : public testing::Test {
protected:
    // Only "Demon" gets a call type here, so a call from another entry has no tariff until its
    // test registers that entry.
    void SetUp() override {
        InitialisePhoneLines(*store);
        SetPhoneEntryCallType(*store, "Demon", "Local Call");
        setTariff("PhoneLine1", "Local Call", kCostLimit, 0.03f);
    }

    // Loads, changes and saves the schedule, because pricing reads it from the store. The weekend
    // rate is not set here. The expected costs lie above the 0.05 minimum, so they come from the
    // rates alone.
    void setTariff(const std::string& line, const std::string& key, int limitType, float peak) {
        RateSchedule schedule;
        schedule.LoadSchedule(*store, line, key);
        schedule.BuildBandGrid();
        schedule.setRate(RateBand::Peak, peak);
        schedule.setRate(RateBand::OffPeak, 0.02f);
        schedule.setMinCallCost(0.05f);
        schedule.setLimitType(limitType);
        schedule.setCostRateLimitFlags(0xF);
        schedule.SaveSchedule(*store, line, key);
    }

    // Reads the schedule afresh, so the totals checked are those that writing a call saved to the
    // store.
    RateSchedule loaded(const std::string& line, const std::string& key) {
        RateSchedule schedule;
        schedule.LoadSchedule(*store, line, key);
        return schedule;
    }

    // Leaves the end time and phone line unset: StampFinishedCall or the queue's push must fill
    // them in before the call is written. Queue tests pass on just the connection.
    FinishedCall call(const std::string& entry) {
        FinishedCall c;
        c.connection.entryName = entry;
        c.connection.phoneNumber = "0845 0791";
        c.connection.startTime = kStart;
        return c;
    }

    // EXPECT is used because gtest's ASSERT macros need a function returning void; after a failed
    // read the caller still gets whatever was read.
    std::vector<CallRecord> logged() {
        std::vector<CallRecord> records;
        EXPECT_TRUE(ReadCallLog(path, records).ok());
        return records;
    }

    // Must stay ahead of the members below, which are initialised in order and build their paths
    // from it. Being destroyed last, the folder also outlives them.
    test::TempDir dir;
    // Calls that cannot be written are kept under these, never the user's own.
    test::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.file("runtime").c_str()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir.file("config").c_str()};
    std::string path = dir.file("data/Tollwick.log");
    std::unique_ptr<ConfigStore> store = ConfigStore::inMemory();
    ManualClock clock{kEnd};
    // Declared after clock because it refers to it, and so it is destroyed first.
    ScopedClock scopedClock{clock};
};

TEST_F(ArchiveEntryTest, PricesLogsAndCountsARegisteredCall) {
    FinishedCall c = call("Demon");
    StampFinishedCall(*store, c);
    EXPECT_EQ(c.endTime, kEnd);
    EXPECT_EQ(c.phoneLineKey, "PhoneLine1");
    EXPECT_EQ(c.phoneLineName, "BT");
    ASSERT_TRUE(WriteArchiveEntry(*store, path, c));

    const std::vector<CallRecord> records = logged();
    ASSERT_EQ(records.size(), 1u);
    const CallRecord& r = records[0];
    EXPECT_EQ(r.phoneLine, "BT");
    EXPECT_EQ(r.entryName, "Demon");
    EXPECT_EQ(r.phoneNumber, "0845 0791");
    EXPECT_EQ(r.callType, "Local Call");
    EXPECT_EQ(r.startTime, kStart);
    EXPECT_EQ(r.endTime, kEnd);
    EXPECT_NEAR(r.cost, kCallCost, 1e-5);
    ASSERT_EQ(r.segments.size(), 2u);
    EXPECT_EQ(r.segments[0].band, BandIndex(RateBand::OffPeak));
    EXPECT_EQ(r.segments[0].duration.totalSecondsRounded(), 580);
    EXPECT_EQ(r.segments[1].band, BandIndex(RateBand::Peak));
    EXPECT_EQ(r.segments[1].duration.totalSecondsRounded(), 605);
    EXPECT_NEAR(loaded("PhoneLine1", "Local Call").totalCost(), kCallCost, 1e-5);
}

TEST_F(ArchiveEntryTest, ACallAcrossTheAutumnChangeIsPricedAndReadByTheTimeThatPassed) {
    test::ScopedTimeZone london("Europe/London");
    // Sunday 27 October 2024: 01:50 BST, twenty minutes, 01:10 GMT.
    FinishedCall c = call("Demon");
    c.connection.startTime = DateTime::fromFields(2024, 10, 27, 1, 50);
    // The local times run backwards, 01:50 to 01:10, or minus 40 minutes. The instants 00:50 and
    // 01:10 UTC give the true 20 minutes, which is why the start needs both forms.
    c.connection.startInstant = test::Utc(2024, 10, 27, 0, 50);
    // Set as an instant because 01:10 local time occurs twice that night and would not say which
    // one is meant.
    clock.setInstant(test::Utc(2024, 10, 27, 1, 10));
    StampFinishedCall(*store, c);
    ASSERT_TRUE(WriteArchiveEntry(*store, path, c));

    const std::vector<CallRecord> records = logged();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].startTime, DateTime::fromFields(2024, 10, 27, 1, 50));
    EXPECT_EQ(records[0].endTime, DateTime::fromFields(2024, 10, 27, 1, 10));
    EXPECT_NEAR(records[0].cost, 20 * 0.01f, 1e-6); // Weekend rate
    ASSERT_EQ(records[0].segments.size(), 1u);
    EXPECT_EQ(records[0].segments[0].duration.totalSecondsRounded(), 1200);
    EXPECT_EQ(records[0].duration.totalSecondsRounded(), 1200);
}

TEST_F(ArchiveEntryTest, CountsOnlyTheTotalOfTheLimitKind) {
    // The running total each limit kind should hold after one call: none, 1185 s (580 + 605), or
    // the cost.
    struct Case {
        int limitType;
        float cost;
        long long seconds;
    } cases[] = {{kNoLimit, 0.0f, 0}, {kHoursLimit, 0.0f, 1185}, {kCostLimit, kCallCost, 0}};
    for (const Case& k : cases) {
        // A call type of its own for each case gives it separate totals, so one case cannot add to
        // another's.
        const std::string key =
            OtherCallTypeKey(AddOtherCallType(*store, "Type " + std::to_string(k.limitType)));
        SetPhoneEntryCallType(*store, "Entry", key);
        setTariff("PhoneLine1", key, k.limitType, 0.03f);
        FinishedCall c = call("Entry");
        StampFinishedCall(*store, c);
        ASSERT_TRUE(WriteArchiveEntry(*store, path, c));
        const RateSchedule after = loaded("PhoneLine1", key);
        EXPECT_NEAR(after.totalCost(), k.cost, 1e-5) << k.limitType;
        EXPECT_EQ(after.totalHours().totalSecondsRounded(), k.seconds) << k.limitType;
        // Tariffs and entries are tied to the type's key, but the log holds its display name. The
        // log grows with each case, hence the last record.
        EXPECT_EQ(logged().back().callType, "Type " + std::to_string(k.limitType));
    }
}

TEST_F(ArchiveEntryTest, AnUnregisteredCallIsLoggedWithoutCostOrType) {
    FinishedCall c = call("Stranger");
    StampFinishedCall(*store, c);
    ASSERT_TRUE(WriteArchiveEntry(*store, path, c));
    const std::vector<CallRecord> records = logged();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].callType, kCallTypeNotAvailable);
    EXPECT_EQ(records[0].cost, 0.0f);
    EXPECT_TRUE(records[0].segments.empty());
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes.find("Not available"), std::string::npos); // empty in the file
    EXPECT_EQ(loaded("PhoneLine1", "Local Call").totalCost(), 0.0f);
}

TEST_F(ArchiveEntryTest, AFailedWriteCountsNothingAndTheRetryLogsTheCallAsItEnded) {
    // The log's folder cannot be made while a file stands in its place.
    ASSERT_TRUE(WriteFileAtomically(dir.file("data"), "not a folder"));
    FinishedCallQueue queue = MakeArchiveQueue(*store, path);
    // The push stamps this call with kEnd and the line then current, BT, before anything tries to
    // write it.
    queue.push(call("Demon").connection);
    SetPhoneEntryCallType(*store, "Demon 2", "Local Call");

    FinishedCallQueue::DrainResult drained = queue.drain();
    EXPECT_EQ(drained.logged, 0u);
    EXPECT_EQ(drained.message, kCallNotLoggedText);
    EXPECT_EQ(loaded("PhoneLine1", "Local Call").totalCost(), 0.0f);

    // By the next heartbeat the line has changed and time has moved on.
    clock.advanceSeconds(3600);
    // The second line must be current before "Demon 2" is pushed, as the push is what fixes a
    // call's line.
    store->writeString("PhoneLine2", "", "Mercury");
    store->writeInt("", "NumPhoneLines", 2);
    store->writeString("", "CurrentPhoneLine", "PhoneLine2");
    // The high peak rate exposes a mix-up of lines: the first call would cost about 10.28 here
    // instead of 0.50.
    setTariff("PhoneLine2", "Local Call", kCostLimit, 1.0f);
    queue.push(call("Demon 2").connection);
    EXPECT_EQ(queue.drain().logged, 0u);

    // With the file gone, the next drain can make the folder itself; nothing in the test creates
    // it.
    ASSERT_TRUE(std::filesystem::remove(dir.file("data")));
    drained = queue.drain();
    EXPECT_EQ(drained.logged, 2u);
    EXPECT_EQ(drained.message, "");

    const std::vector<CallRecord> records = logged();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].entryName, "Demon");
    EXPECT_EQ(records[0].endTime, kEnd);
    EXPECT_EQ(records[0].phoneLine, "BT");
    EXPECT_NEAR(records[0].cost, kCallCost, 1e-5);
    // The second call ended after the change: it is priced, counted and logged
    // on the new line, to its later end.
    const float onNewLine = 0.02f * 580 / 60 + 1.0f * (605 + 3600) / 60.0f;
    EXPECT_EQ(records[1].entryName, "Demon 2");
    EXPECT_EQ(records[1].phoneLine, "Mercury");
    EXPECT_EQ(records[1].endTime, kEnd + TimeSpan::fromSeconds(3600));
    // 580 s off-peak is 0.193 and 4205 s peak at 1.0 a minute is 70.083, about 70.277 in all.
    EXPECT_NEAR(records[1].cost, onNewLine, 1e-3);
    EXPECT_NEAR(loaded("PhoneLine1", "Local Call").totalCost(), kCallCost, 1e-5);
    EXPECT_NEAR(loaded("PhoneLine2", "Local Call").totalCost(), onNewLine, 1e-3);
}

TEST_F(ArchiveEntryTest, ACallWrittenLateIsPricedToTheMomentItEnded) {
    // The drain waits while a dialog is open; the call ended when it was handed off.
    FinishedCallQueue queue = MakeArchiveQueue(*store, path);
    queue.push(call("Demon").connection);
    // If the end were taken at the drain, 30 more peak minutes would add 0.90 to the cost.
    clock.advanceSeconds(1800);
    ASSERT_EQ(queue.drain().logged, 1u);

    const std::vector<CallRecord> records = logged();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].endTime, kEnd);
    EXPECT_NEAR(records[0].cost, kCallCost, 1e-5);
    EXPECT_NEAR(loaded("PhoneLine1", "Local Call").totalCost(), kCallCost, 1e-5);
}

TEST_F(ArchiveEntryTest, AHeldCallIsOnDiskAtOnceAndGoesWhenItIsLogged) {
    // The drain waits while a dialog is open; a crash then must not lose the call.
    FinishedCallQueue queue = MakeArchiveQueue(*store, path);
    queue.push(call("Demon").connection);
    // Takes the log's path, not the pending file's, and is called before the drain, which removes
    // the held call.
    const std::vector<FinishedCall> held = ReadPendingCalls(path);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(PathExists(path + kPendingSuffix));
    EXPECT_EQ(held[0].connection.entryName, "Demon");
    EXPECT_EQ(held[0].endTime, kEnd);
    EXPECT_EQ(held[0].phoneLineName, "BT");

    ASSERT_EQ(queue.drain().logged, 1u);
    for (const std::string& place : PendingCallPaths(path))
        EXPECT_FALSE(PathExists(place)) << place;
    EXPECT_EQ(logged().size(), 1u);
}

TEST_F(ArchiveEntryTest, HeldCallsAreLoggedOnceAfterACrashBetweenAppendAndKeep) {
    // The number of held calls that reached the log before the kill: none, "Demon" alone, or both.
    for (size_t appended = 0; appended <= 2; ++appended) {
        SCOPED_TRACE(appended);
        const std::string log = dir.file("case" + std::to_string(appended) + "/Tollwick.log");
        // The store is shared by the passes and each one counts a "Demon" call, so only the growth
        // since here is compared.
        const float totalBefore = loaded("PhoneLine1", "Local Call").totalCost();
        {
            FinishedCallQueue queue = MakeArchiveQueue(*store, log);
            queue.push(call("Demon").connection);
            clock.advanceSeconds(60);
            queue.push(call("Stranger").connection);
            // The drain appends these, then Tollwick is killed before the
            // pending file is rewritten.
            const std::vector<FinishedCall> held = ReadPendingCalls(log);
            ASSERT_EQ(held.size(), 2u);
            // Writing past the queue leaves the pending file listing both calls, the state a kill
            // at this point leaves behind.
            for (size_t i = 0; i < appended; ++i)
                ASSERT_TRUE(WriteArchiveEntry(*store, log, held[i]));
        }

        FinishedCallQueue next = MakeArchiveQueue(*store, log);
        // Calls already in the log are not restored: with one appended, "Demon" is dropped and
        // only "Stranger" comes back.
        EXPECT_EQ(next.restoreKept(), 2 - appended);
        next.drain();
        std::vector<CallRecord> records;
        ReadCallLog(log, records);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].entryName, "Demon");
        EXPECT_EQ(records[1].entryName, "Stranger");
        EXPECT_EQ((records[1].endTime - records[0].endTime).totalSecondsRounded(), 60);
        // One "Demon" call is counted, whether by the direct write or by the later drain;
        // "Stranger" has no tariff to add to.
        EXPECT_NEAR(loaded("PhoneLine1", "Local Call").totalCost() - totalBefore, kCallCost, 1e-4);
        for (const std::string& place : PendingCallPaths(log))
            EXPECT_FALSE(PathExists(place)) << place;
        // Without this the next pass would end "Demon" a minute later, at 08:11:05, and its cost
        // would be 0.03 too high.
        clock.set(kEnd);
    }
}

TEST_F(ArchiveEntryTest, CallsEndedOnAFullDiskAreKeptAndLoggedFirstAtTheNextStart) {
    test::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    const std::string log = disk.file("Tollwick.log");
    // The disk must be full before the first push, since a push already writes the pending file.
    disk.fill();
    const std::vector<std::string> places = PendingCallPaths(log);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], log + ".pending");
    {
        FinishedCallQueue queue = MakeArchiveQueue(*store, log);
        // The two "Demon" calls share a start and differ only in their end, 120 s apart, yet both
        // must be kept as separate calls.
        for (const char* entry : {"Demon", "Stranger", "Demon"}) {
            queue.push(call(entry).connection);
            clock.advanceSeconds(60);
        }
        EXPECT_EQ(queue.drain().logged, 0u);
        // Not beside the log, whose disk is full, but in the runtime folder.
        EXPECT_FALSE(PathExists(places[0]));
        EXPECT_TRUE(PathExists(places[1]));
    } // Tollwick ends with the calls unwritten.

    ASSERT_TRUE(std::filesystem::remove(disk.file("filler")));
    FinishedCallQueue next = MakeArchiveQueue(*store, log);
    // Restoring before the new push puts the kept calls ahead of "Later" in the queue, and so in
    // the log.
    EXPECT_EQ(next.restoreKept(), 3u);
    next.push(call("Later").connection);
    EXPECT_EQ(next.drain().logged, 4u);
    std::vector<CallRecord> records;
    ASSERT_TRUE(ReadCallLog(log, records).ok());
    ASSERT_EQ(records.size(), 4u);
    const char* const entries[] = {"Demon", "Stranger", "Demon", "Later"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].entryName, entries[i]);
        EXPECT_EQ(records[i].phoneLine, "BT");
        // Ends fall 0, 60, 120 and 180 s after kEnd, the clock's reading at each push, though all
        // four were written after the restart.
        EXPECT_EQ((records[i].endTime - kEnd).totalSecondsRounded(), 60 * (i == 3 ? 3 : i));
    }
    EXPECT_NEAR(records[0].cost, kCallCost, 1e-5);
    EXPECT_EQ(records[1].callType, kCallTypeNotAvailable);
    for (const std::string& place : places) EXPECT_FALSE(PathExists(place)) << place;
    // Nothing is logged twice by a later start.
    EXPECT_EQ(MakeArchiveQueue(*store, log).restoreKept(), 0u);
}

TEST_F(ArchiveEntryTest, ZeroBytesInAPendingFileAreNoCalls) {
    // A power loss can leave the pending file as zero bytes, wholly or after
    // a kept call: only kept calls are logged at the next start.
    const std::string pending = path + kPendingSuffix;
    // The pending file is written here before any call is logged, so the log's folder does not
    // exist yet.
    ASSERT_TRUE(EnsureDirectory(DirectoryOf(path), 0700));
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "a kept call, then zeros" : "zeros only");
        std::string bytes;
        if (kept) {
            FinishedCall demon = call("Demon");
            StampFinishedCall(*store, demon);
            // The returned path shows that the call was kept beside the log, so the bytes read
            // next are those of that file.
            ASSERT_EQ(KeepPendingCalls(path, {demon}), pending);
            ASSERT_TRUE(ReadWholeFile(pending, bytes));
        }
        // The zeros stand alone in the first pass and follow one intact kept call in the second.
        ASSERT_TRUE(WriteFileAtomically(pending, bytes + std::string(4096, '\0')));
        EXPECT_EQ(ReadPendingCalls(path).size(), kept ? 1u : 0u);

        FinishedCallQueue queue = MakeArchiveQueue(*store, path);
        EXPECT_EQ(queue.restoreKept(), kept ? 1u : 0u);
        EXPECT_EQ(queue.drain().logged, kept ? 1u : 0u);
    }
    // Both passes share this log, so a single record also shows that the zeros-only pass added
    // none.
    const std::vector<CallRecord> records = logged();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].entryName, "Demon");
}

} // namespace
} // namespace tollwick
