/*
 * Tests the call log as a file: appending, reading back, repairing and walking it, with damage
 * placed at known offsets. The tests build log bytes from fixture records, spoil some of them,
 * write them to a temporary folder and compare what a reader or walk reports with offsets worked
 * out beforehand. They then append or repair and check that the whole records stay byte for byte
 * while the damaged bytes land in the file named by kDamagedSuffix. Damage with a whole record
 * after it and damage that runs to the end of the log (a torn tail) are told apart throughout.
 * Reading must come before the repairing call in such a test, because an append repairs the log
 * too.
 */
#include "calllog/log_file.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "calllog/log_fixtures.h"
#include "calllog/record_format.h"
#include "calllog/small_disk.h"
#include "platform/atomic_file.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// The mode bits, or the expected ones where the system keeps none.
unsigned modeOf(const std::string& path, unsigned expected) {
    return test::kPosixFileModes ? test::ModeOf(path) : expected;
}

// No check is made here that the read worked, so a failure shows only in the comparison the caller
// makes with the returned text.
std::string contentOf(const std::string& path) {
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

// Adds bytes behind the log code's back, as a stopped or foreign writer would. An ASSERT that
// fails in here leaves this helper only; the calling test runs on.
void appendRaw(const std::string& path, std::string_view bytes) {
    namespace fs = std::filesystem;
    // Has to be asked before the stream is opened, since opening with app creates a missing file.
    const bool created = !fs::exists(path);
    std::ofstream file(path, std::ios::binary | std::ios::app);
    // The flush brings the bytes into the file and lets a failed write show in the stream's state.
    ASSERT_TRUE(file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush());
    // A file created here would otherwise get its mode from the umask, and the later check for
    // 0600 on the damaged file could fail for that reason alone.
    if (created) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(LogFile, AppendsUnderTheDataHomeWithPrivateModes) {
    test::TempDir dir;
    // Must be set before DefaultLogPath is asked, as the expected path lies under this folder.
    test::ScopedEnv data("XDG_DATA_HOME", dir.file("data").c_str());
    const std::string path = DefaultLogPath();
    EXPECT_EQ(path, dir.path() + "/data/Tollwick/Tollwick.log");

    std::vector<CallRecord> records;
    // No append has run yet, so the result is Missing, a status of its own beside Damaged and
    // Unreadable.
    EXPECT_EQ(ReadCallLog(path, records).status, LogReadResult::Status::Missing);

    // Each append stands for one run of the program: they simply follow each other.
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(AppendCallRecord(path, test::MakeRecord(n)).ok);
    // The appends had to create this folder as well as the log, so both modes are theirs: the
    // folder for its owner alone, the file without execute rights.
    EXPECT_EQ(modeOf(dir.path() + "/data/Tollwick", 0700u), 0700u);
    EXPECT_EQ(modeOf(path, 0600u), 0600u);

    const LogReadResult result = ReadCallLog(path, records);
    EXPECT_TRUE(result.ok());
    ASSERT_EQ(records.size(), 3u);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(records[n - 1].entryName, "Entry " + std::to_string(n));
}

TEST(LogFile, ATornTailIsReportedThenMovedAsideBeforeTheNextAppend) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    ASSERT_TRUE(AppendCallRecord(path, test::MakeRecord(1)).ok);
    ASSERT_TRUE(AppendCallRecord(path, test::MakeRecord(2)).ok);
    const size_t whole = contentOf(path).size();
    // Record 3 starts with "BT" (3 bytes with its length) and "Entry 3" (8), so 20 bytes reach the
    // phone number's length byte and 8 of its 9 characters: the cut falls inside a string.
    const std::string torn = EncodeRecord(test::MakeRecord(3)).substr(0, 20);
    appendRaw(path, torn);
    // The damaged file already has content, so the append below has to add to it and not replace
    // it.
    appendRaw(path + kDamagedSuffix, "earlier");

    std::vector<CallRecord> records;
    LogReadResult read = ReadCallLog(path, records);
    EXPECT_EQ(read.status, LogReadResult::Status::Damaged);
    // The damage starts where the two whole records end, which is the size taken before the torn
    // bytes were added.
    EXPECT_EQ(read.damageOffset, whole);
    EXPECT_EQ(read.records, 2u);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_NE(read.message.find(std::to_string(whole)), std::string::npos) << read.message;

    // No repair is called first: the append itself moves the torn bytes aside and then writes
    // record 4 where they began.
    const AppendResult appended = AppendCallRecord(path, test::MakeRecord(4));
    ASSERT_TRUE(appended.ok) << appended.message;
    EXPECT_EQ(appended.movedBytes, torn.size());
    const std::string damaged = contentOf(path + kDamagedSuffix);
    // An ASSERT, because substr(7) on the next line throws if the file is shorter than the 7 bytes
    // of "earlier".
    ASSERT_EQ(damaged.substr(0, 7), "earlier");
    EXPECT_EQ(test::MovedPieces(damaged.substr(7)), std::vector<std::string>{torn});
    // The header line in the damaged file names the byte range in the log; the search stops at the
    // dash and leaves the end of the range open.
    EXPECT_NE(damaged.find("# Tollwick.log bytes " + std::to_string(whole) + "-"),
              std::string::npos)
        << damaged;
    EXPECT_EQ(modeOf(path + kDamagedSuffix, 0600u), 0600u);

    read = ReadCallLog(path, records);
    EXPECT_TRUE(read.ok());
    // The vector still held two records from the first read. Three and not five shows that a read
    // replaces its content.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].entryName, "Entry 4");
}

// Takes one path through three states: no log, a whole log, and a log with three stray bytes
// behind its record.
TEST(LogFile, RepairCutsOnlyATornTail) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    RepairResult repaired = RepairCallLog(path);
    EXPECT_TRUE(repaired.ok); // missing: nothing to do

    ASSERT_TRUE(AppendCallRecord(path, test::MakeRecord(1)).ok);
    const std::string whole = contentOf(path);
    repaired = RepairCallLog(path);
    EXPECT_TRUE(repaired.ok);
    EXPECT_EQ(repaired.movedBytes, 0u);
    EXPECT_EQ(repaired.keptRecords, 1u);
    EXPECT_EQ(contentOf(path), whole);
    // With nothing to move, a repair must not leave an empty damaged file behind.
    EXPECT_EQ(access((path + kDamagedSuffix).c_str(), F_OK), -1);

    // The literal is split because a hex escape takes in all hex digits that follow, and 'a' and
    // 'b' are such digits. The bytes are a length of 5 with two characters after it, so the string
    // is cut short.
    appendRaw(path, "\x05"
                    "ab");
    repaired = RepairCallLog(path);
    EXPECT_TRUE(repaired.ok) << repaired.message;
    EXPECT_EQ(repaired.keptBytes, whole.size());
    EXPECT_EQ(repaired.movedBytes, 3u);
    EXPECT_EQ(contentOf(path), whole);
    EXPECT_EQ(test::MovedPieces(contentOf(path + kDamagedSuffix)), std::vector<std::string>{"\x05"
                                                                                            "ab"});
}

TEST(LogFile, AppendFailuresAreReportedAndChangeNothing) {
    test::TempDir dir;
    // The folder cannot be created: a file is in its way.
    appendRaw(dir.file("blocker"), "x");
    // "blocker" is a regular file, so no folder of that name can be made to hold the log.
    AppendResult result =
        AppendCallRecord(dir.file("blocker") + "/Tollwick.log", test::MakeRecord(1));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());

    // The log is not a file.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("Tollwick.log")));
    result = AppendCallRecord(dir.file("Tollwick.log"), test::MakeRecord(1));
    EXPECT_FALSE(result.ok);

    // A full disk (Windows has no device that is always full).
    if (test::kPosixFileModes) {
        // Opening /dev/full succeeds and writing to it fails for want of space, so this reaches
        // the write step, which the two cases above need not do. The message must name the path.
        result = AppendCallRecord("/dev/full", test::MakeRecord(1));
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find("/dev/full"), std::string::npos) << result.message;
    }
}

// Fills a small disk between two appends. The failed append must take back whatever it had
// written, and the same record must go in once there is room.
TEST(LogFile, AFullDiskLeavesNoPartOfTheRecordBehind) {
    test::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    const std::string path = disk.file("Tollwick.log");
    ASSERT_TRUE(AppendCallRecord(path, test::MakeRecord(1)).ok);
    const std::string before = contentOf(path);
    disk.fill();
    CallRecord big = test::MakeRecord(2);
    // 20000 bytes are far more than the unused rest of, say, a 4096-byte block, so the record
    // cannot slip into space the log already holds.
    big.phoneNumber.assign(20000, '1');
    const AppendResult full = AppendCallRecord(path, big);
    EXPECT_FALSE(full.ok);
    EXPECT_NE(full.message.find("No space"), std::string::npos) << full.message;
    // Compares the whole content, so even a few bytes left over from the failed write would show.
    EXPECT_EQ(contentOf(path), before);

    // Removing the filler frees the space again; the retry then uses the same path and the same
    // record.
    ASSERT_TRUE(std::filesystem::remove(disk.file("filler")));
    ASSERT_TRUE(AppendCallRecord(path, big).ok);
    std::vector<CallRecord> records;
    EXPECT_TRUE(ReadCallLog(path, records).ok());
    EXPECT_EQ(records.size(), 2u);
}

// A folder in the log's place exists but cannot be read as a log. Reporting it as Missing would
// make it look like a first run with no calls yet.
TEST(LogFile, UnreadableLogIsNotMistakenForAMissingOne) {
    test::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("Tollwick.log")));
    std::vector<CallRecord> records;
    const LogReadResult read = ReadCallLog(dir.file("Tollwick.log"), records);
    EXPECT_EQ(read.status, LogReadResult::Status::Unreadable);
    EXPECT_FALSE(read.message.empty());
}

} // namespace
} // namespace tollwick

namespace tollwick {
namespace {

// A log of `count` records and where each record starts (the last entry is the end).
struct SampleLog {
    std::string bytes;
    std::vector<size_t> starts;
    // The two-argument EncodeRecord adds to the end of bytes, so the size before the call is where
    // record n starts. Records get 1 to 3 segments, by the same rule the fixtures use.
    explicit SampleLog(int count) {
        for (int n = 1; n <= count; ++n) {
            starts.push_back(bytes.size());
            EncodeRecord(test::MakeRecord(n, 1 + n % 3), bytes);
        }
        // Makes starts one longer than the number of records, so record n runs from starts[n - 1]
        // to starts[n], the last one included.
        starts.push_back(bytes.size());
    }
    std::string record(int n) const {
        return bytes.substr(starts[n - 1], starts[n] - starts[n - 1]);
    }
};

// The read status is not looked at, so a damaged log gives the names of the records that could
// still be read. Tests that care about the status read the log separately.
std::vector<std::string> entryNames(const std::string& path) {
    std::vector<CallRecord> records;
    ReadCallLog(path, records);
    std::vector<std::string> names;
    for (const CallRecord& r : records) names.push_back(r.entryName);
    return names;
}

// Gives the names expected after a loss, in file order: count 4 without {2} gives "Entry 1",
// "Entry 3", "Entry 4".
std::vector<std::string> entriesExcept(int count, std::initializer_list<int> gone) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n)
        if (std::find(gone.begin(), gone.end(), n) == gone.end())
            names.push_back("Entry " + std::to_string(n));
    return names;
}

// Spoils a 20-record log in one place per case and follows it through a read and an append. Whole
// records remain after the damage in each case, so none of it may be taken for a torn tail.
TEST(LogFile, DamageInTheMiddleCostsOnlyItsOwnBytes) {
    const int kCount = 20;
    const SampleLog sample(kCount);
    const size_t r8 = sample.starts[7]; // record 8
    const size_t r8Length = sample.starts[8] - r8;
    const size_t r19 = sample.starts[18];
    // Strings of records 1-9 take 32 bytes ("BT", "Entry 8", "0845 1008", "Local Call"),
    // then come the start and end times (status first), the cost and the segment count.
    const size_t kTimes = 32;
    // Offsets into record 8 start at kTimes. A time takes 12 bytes, so +1 is in the start time's
    // status and +31 is the top byte of the segment count, after 24 bytes of times and 4 of cost.
    // The byte before starts[8] is the last segment's rate band. Record 19 has a name one
    // character longer, hence the extra 1: 32 + 1 + 12 + 1 = 46 lies in the end time's status.
    const struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        size_t offset, length; // the damaged bytes in the damaged log
        std::vector<std::string> kept;
    } cases[] = {
        {"a flipped byte in a time's status", [&](std::string& b) { b[r8 + kTimes + 1] ^= 0x40; },
         r8, r8Length, entriesExcept(kCount, {8})},
        {"a segment count far too large", [&](std::string& b) { b[r8 + kTimes + 31] = '\x7f'; }, r8,
         r8Length, entriesExcept(kCount, {8})},
        {"an unknown rate band", [&](std::string& b) { b[sample.starts[8] - 1] = '\x09'; }, r8,
         r8Length, entriesExcept(kCount, {8})},
        {"a length prefix cut short", [&](std::string& b) { b[r8] = '\xff'; }, r8, r8Length,
         entriesExcept(kCount, {8})},
        {"stray bytes between records",
         [&](std::string& b) { b.insert(sample.starts[8], "stray bytes"); }, sample.starts[8], 11,
         entriesExcept(kCount, {})},
        {"the last but one record, one whole record after it",
         [&](std::string& b) { b[r19 + kTimes + 1 + 12 + 1] ^= 0x10; }, r19,
         sample.starts[19] - r19, entriesExcept(kCount, {19})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the damaged file holds pieces of this case alone.
        test::TempDir dir;
        const std::string path = dir.file("Tollwick.log");
        std::string damaged = sample.bytes;
        c.damage(damaged);
        ASSERT_TRUE(WriteFileAtomically(path, damaged));

        // Readers read past the damage and say where it is.
        std::vector<CallRecord> records;
        const LogReadResult read = ReadCallLog(path, records);
        EXPECT_EQ(read.status, LogReadResult::Status::Damaged);
        // An ASSERT, because the lines below index the first entry.
        ASSERT_EQ(read.damage.size(), 1u);
        EXPECT_EQ(read.damage[0].offset, c.offset);
        EXPECT_EQ(read.damage[0].length, c.length);
        EXPECT_FALSE(read.damage[0].torn);
        EXPECT_EQ(entryNames(path), c.kept);

        // The next append moves only the damaged bytes aside.
        const AppendResult appended = AppendCallRecord(path, test::MakeRecord(99));
        ASSERT_TRUE(appended.ok) << appended.message;
        EXPECT_EQ(appended.movedBytes, c.length);
        std::vector<std::string> expected = c.kept;
        expected.push_back("Entry 99");
        EXPECT_EQ(entryNames(path), expected);
        // The expected content is cut from the damaged bytes themselves, so a repair that changed
        // a neighbouring record in any way would fail here.
        EXPECT_EQ(contentOf(path), damaged.substr(0, c.offset) +
                                       damaged.substr(c.offset + c.length) +
                                       EncodeRecord(test::MakeRecord(99)));
        EXPECT_EQ(test::MovedPieces(contentOf(path + kDamagedSuffix)),
                  std::vector<std::string>{damaged.substr(c.offset, c.length)});
        // The mode is checked after the repair, which must not leave the log open to other users.
        EXPECT_EQ(modeOf(path, 0600u), 0600u);
    }
}

TEST(LogFile, DamageWithNoWholeRecordsAfterItIsATornTail) {
    const SampleLog sample(6);
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    // Record 5 damaged and record 6 cut short: nothing whole follows the damage.
    std::string damaged = sample.bytes.substr(0, sample.bytes.size() - 5);
    // Index 4 is record 5. Its strings take 32 bytes, so offset 33 is the second byte of the start
    // time.
    damaged[sample.starts[4] + 33] = '\x33'; // a status byte
    ASSERT_TRUE(WriteFileAtomically(path, damaged));
    const RepairResult repaired = RepairCallLog(path);
    ASSERT_TRUE(repaired.ok) << repaired.message;
    // Two different faults, a bad status and a cut record, make one stretch, because no whole
    // record lies between them.
    ASSERT_EQ(repaired.moved.size(), 1u);
    EXPECT_TRUE(repaired.moved[0].torn);
    EXPECT_EQ(repaired.moved[0].offset, sample.starts[4]);
    EXPECT_EQ(contentOf(path), sample.bytes.substr(0, sample.starts[4]));
    EXPECT_EQ(repaired.keptRecords, 4u);
}

// Runs the hand-made damaged logs through the walk, the reader, the repair and the append. The
// expected values come from the pieces each log was built of, not from the code under test.
TEST(LogFile, EveryWholeRecordStaysAndOnlyDamagedBytesGoAside) {
    for (const test::DamagedLog& log : test::DamagedLogs()) {
        SCOPED_TRACE(log.what);
        const std::string bytes = log.bytes();
        // Damaged pieces that touch count as one stretch: with no whole record between them, 7
        // garbage bytes and a 20-byte torn record are expected as a single stretch of 27.
        const auto stretches = log.stretches();

        // The walk finds each damaged stretch whole and nothing else.
        std::vector<CallRecord> walked;
        const LogWalk walk = WalkLog(bytes, &walked);
        // Equal counts are asserted first, so the loop can index both lists.
        ASSERT_EQ(walk.damage.size(), stretches.size());
        for (size_t i = 0; i < stretches.size(); ++i) {
            // For the garbage that parses, the stretch must end after its 26 bytes, where record 2
            // starts, although by layout alone the garbage would swallow the names of that record.
            EXPECT_EQ(walk.damage[i].offset, stretches[i].first) << i;
            EXPECT_EQ(walk.damage[i].length, stretches[i].second) << i;
            // Torn is expected for the last stretch alone, and there only if the log ends in
            // damage.
            EXPECT_EQ(walk.damage[i].torn, log.tornTail() && i + 1 == stretches.size()) << i;
            EXPECT_FALSE(walk.damage[i].problem.empty()) << i;
        }
        EXPECT_EQ(walk.records, log.wholeEntries().size());

        test::TempDir dir;
        const std::string path = dir.file("Tollwick.log");
        ASSERT_TRUE(WriteFileAtomically(path, bytes));
        std::vector<CallRecord> records;
        const LogReadResult read = ReadCallLog(path, records);
        EXPECT_EQ(read.status, LogReadResult::Status::Damaged);
        EXPECT_EQ(entryNames(path), log.wholeEntries());

        // A repair keeps the whole records byte for byte.
        const RepairResult repaired = RepairCallLog(path);
        ASSERT_TRUE(repaired.ok) << repaired.message;
        EXPECT_EQ(repaired.keptRecords, log.wholeEntries().size());
        EXPECT_EQ(repaired.movedBytes, bytes.size() - log.wholeBytes().size());
        EXPECT_EQ(contentOf(path), log.wholeBytes());
        EXPECT_EQ(test::MovedPieces(contentOf(path + kDamagedSuffix)), log.damagedPieces());

        // So does the append that finds the damage first.
        const std::string other = dir.file("other.log");
        ASSERT_TRUE(WriteFileAtomically(other, bytes));
        const AppendResult appended = AppendCallRecord(other, test::MakeRecord(99));
        ASSERT_TRUE(appended.ok) << appended.message;
        EXPECT_EQ(appended.movedBytes, bytes.size() - log.wholeBytes().size());
        EXPECT_EQ(contentOf(other), log.wholeBytes() + EncodeRecord(test::MakeRecord(99)));
    }
}

// These records are complete by layout but hold values that a writer does not leave, so the walk
// has to judge the content. Each is set between two good records and must be reported as one
// stretch with its own reason.
TEST(LogFile, RecordsNoWriterLeavesAreDamage) {
    const std::string good = EncodeRecord(test::MakeRecord(1));
    // Changes one record and encodes it, so a case differs from a good record only in what its
    // change touches.
    const auto with = [](const std::function<void(CallRecord&)>& change) {
        CallRecord r = test::MakeRecord(2);
        change(r);
        return EncodeRecord(r);
    };
    // 36 zero bytes form a record by layout: four empty strings of 1 byte each, then 32 bytes of
    // times, cost and segment count. In the cases below, 1e-41f is under the smallest normal float
    // (about 1.18e-38), and 0.1 / 86400 is a tenth of a second in days.
    const struct Case {
        const char* what;
        std::string record;
        std::string problem;
    } cases[] = {
        {"zero bytes", std::string(36, '\0'), "start time is not as a writer leaves it"},
        {"no entry name and a null start", with([](CallRecord& r) {
             r.entryName.clear();
             r.startTime = DateTime::null();
         }),
         "no entry name and no start time"},
        {"a start before 1970",
         with([](CallRecord& r) { r.startTime = DateTime::fromFields(1969, 12, 30, 23, 59, 59); }),
         "start time is not as a writer leaves it"},
        {"an end between seconds", with([](CallRecord& r) { r.endTime.date += 0.1 / 86400; }),
         "end time is not as a writer leaves it"},
        {"a cost that is no number", with([](CallRecord& r) { r.cost = std::nanf(""); }),
         "cost is no amount"},
        {"a subnormal cost", with([](CallRecord& r) { r.cost = 1e-41f; }), "cost is no amount"},
        {"a segment of part of a second",
         with([](CallRecord& r) { r.segments[0].duration.days = 1e-300; }),
         "segment 1 has no length"},
        {"a segment that is not valid",
         with([](CallRecord& r) { r.segments[0].duration.status = DateTimeStatus::Null; }),
         "segment 1 has no length"},
        {"more segments than a 45-second call has",
         with([](CallRecord& r) { r.segments.assign(200, test::MakeRecord(2).segments[0]); }),
         "200 segments are more than a call of its length has"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CallRecord> back;
        const LogWalk walk = WalkLog(good + c.record + good, &back);
        ASSERT_EQ(walk.damage.size(), 1u);
        EXPECT_EQ(walk.damage[0].offset, good.size());
        EXPECT_EQ(walk.damage[0].length, c.record.size());
        EXPECT_EQ(walk.damage[0].problem, c.problem);
        // Both good neighbours are found, so the walk picked up again right behind the bad record.
        EXPECT_EQ(back.size(), 2u);
    }

    // A name with control bytes: the writer never leaves one, so a record
    // whose name takes in the next record's header is damage.
    std::string named = good;
    // Index 0 is the length byte, so index 2 is the 'T'. The length stays the same and the record
    // still fits its layout; the control byte is all that gives it away.
    named[2] = '\x01'; // "BT" -> "B\x01"
    std::vector<CallRecord> back;
    LogWalk walk = WalkLog(named + good, &back);
    ASSERT_EQ(walk.damage.size(), 1u);
    EXPECT_EQ(walk.damage[0].length, good.size());
    EXPECT_EQ(walk.damage[0].problem, "phone line holds control bytes");
    EXPECT_EQ(back.size(), 1u);
    back.clear();

    // What no writer leaves but a writer's own can: an entry name with a
    // valid start, no segments, a zero-length segment, TAB, CR and LF.
    CallRecord plain = test::MakeRecord(3, 0);
    plain.entryName = "Tab\there\r\n";
    plain.phoneLine.clear();
    CallRecord nameless = test::MakeRecord(4);
    // Allowed because the start time is valid; the case above with no entry name has a null start
    // as well.
    nameless.entryName.clear();
    nameless.segments[0].duration = TimeSpan::fromSeconds(0);
    // Both records go through one walk, and problem is printed on failure to tell what was
    // objected to.
    walk = WalkLog(EncodeRecord(plain) + EncodeRecord(nameless), &back);
    EXPECT_TRUE(walk.whole) << walk.problem;
}

// Keeps one appender alive while the file is changed behind it in three ways: made longer, changed
// in place, and replaced. An appender that relied on what it remembered would write after the
// damage or at a stale end.
TEST(LogFile, AnAppenderWalksAgainOnlyWhenTheLogIsNotAsItLeftIt) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    // Has to be the same object for the whole test, since what it remembers from its last append
    // is what the changes below make out of date.
    CallLogAppender appender(path);
    for (int n = 1; n <= 6; ++n) ASSERT_TRUE(appender.append(test::MakeRecord(n)).ok);
    const std::string whole = contentOf(path);

    // Torn bytes added by someone else (a longer file).
    appendRaw(path, "\x05"
                    "ab");
    AppendResult appended = appender.append(test::MakeRecord(7));
    EXPECT_EQ(appended.movedBytes, 3u);

    // A byte changed in place: the same size, a later modification time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past the time granularity
    std::string bytes = contentOf(path);
    // Record 2 starts where record 1 ends, so the encoded size of record 1 is its offset.
    const size_t second = EncodeRecord(test::MakeRecord(1)).size();
    // XOR with a value other than zero changes the byte whatever it held.
    bytes[second + 33] ^= 0x55; // a status byte of record 2
    {
        // Opening for both in and out keeps the content; out alone would empty the file. The inner
        // block closes the stream before the next append.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        ASSERT_TRUE(file.seekp(static_cast<std::streamoff>(second + 33)));
        ASSERT_TRUE(file.write(bytes.data() + second + 33, 1).flush());
    }
    appended = appender.append(test::MakeRecord(8));
    ASSERT_TRUE(appended.ok) << appended.message;
    ASSERT_EQ(appended.moved.size(), 1u);
    EXPECT_EQ(appended.moved[0].offset, second);
    // Record 7, appended before the byte was changed, and record 8, appended after, are both kept;
    // record 2 alone is lost.
    EXPECT_EQ(entryNames(path), entriesExcept(8, {2}));

    // Replaced by another file.
    ASSERT_TRUE(WriteFileAtomically(path, whole + "\x01"));
    appended = appender.append(test::MakeRecord(9));
    EXPECT_EQ(appended.movedBytes, 1u);
    EXPECT_EQ(contentOf(path), whole + EncodeRecord(test::MakeRecord(9)));
}

// A log far larger than one read, with names of every prefix form and damage
// here and there (some of it across the places where reads end): reading the
// file finds the records and damage that a walk of its bytes in memory finds.
TEST(LogFile, AFileReadInPiecesWalksAsItsBytesDo) {
    std::string bytes;
    // Goes on until the log has 1200 KiB. The index n drives everything that varies, so the log is
    // the same in each run.
    for (int n = 0; bytes.size() < 1200 * 1024; ++n) {
        CallRecord r = test::MakeRecord(n, n % 4);
        // Taken in turn by n % 8, so lengths on both sides of 8 and 16 occur, as do an empty
        // string and one longer than 255 bytes.
        const size_t lengths[] = {0, 7, 8, 9, 16, 17, 40, 300};
        r.phoneLine = std::string(lengths[n % 8], 'L');
        if (n % 8 == 3) r.phoneNumber.clear();
        if (n == 2500) r.entryName = std::string(200 * 1024, 'E'); // longer than any read
        // Noted before encoding, because the prefix of this record is overwritten further down,
        // for n = 700, 1811 and so on.
        const size_t start = bytes.size();
        EncodeRecord(r, bytes);
        if (n % 1111 == 700) bytes[start] = '\xff'; // a length prefix that reads on
        if (n % 1500 == 1000) bytes += "stray\x01";
    }
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    ASSERT_TRUE(WriteFileAtomically(path, bytes));

    std::vector<CallRecord> inMemory;
    // The walk in memory is the yardstick: the file read below must match it in damage and in
    // records.
    const LogWalk walk = WalkLog(bytes, &inMemory);
    // Makes sure the log holds several damaged places; without them the comparison would show
    // little.
    ASSERT_GT(walk.damage.size(), 3u);
    std::vector<CallRecord> read;
    const LogReadResult result = ReadCallLog(path, read);
    ASSERT_EQ(result.damage.size(), walk.damage.size());
    for (size_t i = 0; i < walk.damage.size(); ++i) {
        EXPECT_EQ(result.damage[i].offset, walk.damage[i].offset);
        EXPECT_EQ(result.damage[i].length, walk.damage[i].length);
        EXPECT_EQ(result.damage[i].problem, walk.damage[i].problem);
    }
    ASSERT_EQ(read.size(), inMemory.size());
    for (size_t i = 0; i < read.size(); ++i) {
        // Comparing the encoded forms covers the stored fields at once, and the ASSERT stops at
        // the first record that differs.
        ASSERT_EQ(EncodeRecord(read[i]), EncodeRecord(inMemory[i])) << "record " << i;
        // Compared on its own, as the record layout described for kTimes has no place for a
        // duration.
        ASSERT_EQ(read[i].duration, inMemory[i].duration) << "record " << i;
    }
    // The check, which decodes nothing, counts the same.
    OpenedLog opened = OpenLogForWalk(path);
    // The walker is dereferenced on the next line, so a log that could not be opened must end the
    // test here.
    ASSERT_TRUE(opened.walker);
    const LogSummary checked = WalkToEnd(*opened.walker);
    EXPECT_EQ(checked.records, read.size());
    EXPECT_EQ(checked.damage.size(), walk.damage.size());
}

} // namespace
} // namespace tollwick
