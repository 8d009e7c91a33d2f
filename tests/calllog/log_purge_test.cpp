/*
 * Checks how the call log is cut down to its last ten records, both directly and through the
 * decision taken at start-up. Each case writes numbered records to a temporary log, runs a purge
 * and reads the surviving entry names back, so the numbers show which calls were kept. The
 * start-up cases follow the path from the pending check through the question to the answer. The
 * last cases hand an appender to the purge and count its walks, to see whether it learned where
 * the log ends.
 */
#include "calllog/log_purge.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/record_format.h"
#include "calllog/small_disk.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// The result of the read is dropped, so a failed read shows up only through the comparison the
// caller makes.
std::string contentOf(const std::string& path) {
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

// Records are numbered from 1 to count. A nonzero nameLength replaces each phone number, not the
// entry name, with that many zeros, which makes the file large without adding records. A failed
// ASSERT_TRUE returns from this helper only, so the calling test still runs on.
void writeLog(const std::string& path, int count, size_t nameLength = 0) {
    std::vector<CallRecord> records;
    for (int n = 1; n <= count; ++n) {
        records.push_back(test::MakeRecord(n));
        if (nameLength) records.back().phoneNumber.assign(nameLength, '0');
    }
    ASSERT_TRUE(WriteFileAtomically(path, EncodeRecords(records)));
}

std::vector<std::string> entriesOf(const std::string& path) {
    std::vector<CallRecord> records;
    EXPECT_TRUE(ReadCallLog(path, records).ok());
    std::vector<std::string> names;
    for (const CallRecord& r : records) names.push_back(r.entryName);
    return names;
}

// Both ends are included, and the names must match those test::MakeRecord gives: entriesFrom(11,
// 20) is ten names, "Entry 11" to "Entry 20".
std::vector<std::string> entriesFrom(int first, int last) {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) names.push_back("Entry " + std::to_string(n));
    return names;
}

// The first kept number is the count less nine: 501 records leave 492 to 501. Exactly 500 with a
// limit of 500 is not over it, so the file stays untouched. Seven forced records are fewer than
// ten, so all of them stay.
TEST(LogPurge, KeepsTheLastTenWhenForcedOrOverTheLimit) {
    struct Case {
        int records;
        bool force;
        int maxLog;
        int firstKept; // 0: file left byte for byte as it was
    } cases[] = {
        {501, false, 500, 492}, {500, false, 500, 0}, {7, true, 500, 1},
        {30, true, 1000, 21},   {11, false, 10, 2},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string path = dir.file("Tollwick.log");
        writeLog(path, c.records);
        const std::string before = contentOf(path);
        // PurgeLog also returns true when there was nothing to purge, so the result alone does not
        // tell whether the file was rewritten.
        EXPECT_TRUE(PurgeLog(path, c.force, c.maxLog)) << c.records;
        if (c.firstKept == 0) {
            EXPECT_EQ(contentOf(path), before) << c.records;
        } else {
            EXPECT_EQ(entriesOf(path), entriesFrom(c.firstKept, c.records)) << c.records;
        }
    }
}

TEST(LogPurge, ATornTailIsMovedAsideFirstAndAnUnreadableLogIsLeftAlone) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    // Even a forced purge of a log that does not exist succeeds, and it must not create the file.
    EXPECT_TRUE(PurgeLog(path, true, 500));
    EXPECT_EQ(access(path.c_str(), F_OK), -1);

    writeLog(path, 20);
    const size_t whole = contentOf(path).size();
    // The byte 9 announces a string of nine bytes, but only three follow, so these four bytes are
    // a torn record. The literal is split because a, b and c are hex digits and would otherwise be
    // read as part of the escape.
    ASSERT_TRUE(WriteFileAtomically(path, contentOf(path) + "\x09"
                                                            "abc"));
    // The 20 whole records are over the limit of 15, so one call both moves the torn tail aside
    // and purges down to records 11 to 20.
    const PurgeStep step = RunStartupPurge(path, {true, 15});
    EXPECT_EQ(step.action, PurgeStep::Action::Nothing);
    EXPECT_EQ(entriesOf(path), entriesFrom(11, 20));
    EXPECT_EQ(test::MovedPieces(contentOf(path + kDamagedSuffix)), std::vector<std::string>{"\x09"
                                                                                            "abc"});
    // The range in the notice includes its last byte: four torn bytes after the whole records run
    // from whole to whole + 3.
    EXPECT_NE(step.notice.find("bytes " + std::to_string(whole) + "-" + std::to_string(whole + 3)),
              std::string::npos)
        << step.notice;
    EXPECT_NE(step.notice.find(path + kDamagedSuffix), std::string::npos) << step.notice;
    // Told once: the next start finds nothing to move.
    EXPECT_EQ(RunStartupPurge(path, {true, 15}).notice, "");

    // A folder at the log's path stands in for a log that cannot be read; the purge must report
    // failure.
    const std::string folder = dir.file("folder.log");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    EXPECT_FALSE(PurgeLog(folder, true, 500));
}

TEST(LogPurge, AFailedRewriteLeavesTheLogAsItWas) {
    test::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    const std::string path = disk.file("Tollwick.log");
    writeLog(path, 100);
    const std::string before = contentOf(path);
    // The log is written and read before the disk is filled, so only the rewrite runs out of
    // space.
    disk.fill();
    EXPECT_FALSE(PurgeLog(path, true, 500));
    EXPECT_EQ(contentOf(path), before);
    std::vector<CallRecord> records;
    for (int n = 1; n <= 10; ++n) records.push_back(test::MakeRecord(n));
    // RewriteLog is held to the same rule when called directly: it reports the failure and leaves
    // the old bytes in place.
    EXPECT_FALSE(RewriteLog(path, records, 0));
    EXPECT_EQ(contentOf(path), before);
    // Nothing is left behind next to it.
    EXPECT_EQ(access((path + kDamagedSuffix).c_str(), F_OK), -1);
}

// The bytes are filler, not records, so only the size decides. A missing log is not too large,
// 500000 bytes is still allowed, and 500001 is over.
TEST(LogPurge, SizeTestIsStrictlyOverFiveHundredThousandBytes) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    EXPECT_FALSE(IsLogTooLarge(path));
    ASSERT_TRUE(WriteFileAtomically(path, std::string(500000, 'x')));
    EXPECT_FALSE(IsLogTooLarge(path));
    ASSERT_TRUE(WriteFileAtomically(path, std::string(500001, 'x')));
    EXPECT_TRUE(IsLogTooLarge(path));
}

TEST(LogPurge, StartupDecision) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    // The first field turns auto-purge on and the second is MaxLog, the record count above which
    // an automatic purge acts.
    const PurgeSettings manual{false, 500};
    const PurgeSettings automatic{true, 500};

    // Small log, auto-purge off: nothing to ask.
    writeLog(path, 20);
    // With auto-purge off only the file size can make the check pending, and 20 short records are
    // far below 500000 bytes.
    EXPECT_FALSE(IsPurgeCheckPending(path, manual));
    EXPECT_EQ(RunStartupPurge(path, manual).action, PurgeStep::Action::Nothing);
    // Auto-purge on: the check runs at every start and purges only over the limit.
    EXPECT_TRUE(IsPurgeCheckPending(path, automatic));
    EXPECT_EQ(RunStartupPurge(path, automatic).action, PurgeStep::Action::Nothing);
    EXPECT_EQ(entriesOf(path).size(), 20u);

    // Over 500000 bytes with auto-purge off: the question; No keeps everything,
    // Yes keeps the last ten although MaxLog is far larger.
    writeLog(path, 60, 10000);
    ASSERT_TRUE(IsPurgeCheckPending(path, manual));
    const PurgeStep ask = RunStartupPurge(path, manual);
    EXPECT_EQ(ask.action, PurgeStep::Action::AskToPurge);
    EXPECT_EQ(ask.text, "The log file size exceeds 500Kb.  Purge it now?");
    EXPECT_EQ(AnswerPurgeQuestion(path, manual, false).action, PurgeStep::Action::Nothing);
    EXPECT_EQ(entriesOf(path).size(), 60u);
    // The 60 records are well under MaxLog, so only the Yes can cause this purge; it keeps 51 to
    // 60.
    EXPECT_EQ(AnswerPurgeQuestion(path, manual, true).action, PurgeStep::Action::Nothing);
    EXPECT_EQ(entriesOf(path), entriesFrom(51, 60));

    // A purge that fails says so.
    const std::string folder = dir.file("folder.log");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const PurgeStep failed = RunStartupPurge(folder, {true, 5});
    EXPECT_EQ(failed.action, PurgeStep::Action::ShowFailure);
    EXPECT_EQ(failed.text, "Unable to purge log file!");
}

// An appender passed to the purge should be able to append without walking the log again, whether
// the purge kept the file whole, shortened it or moved a torn tail aside. The names read
// afterwards prove that the new record landed right behind the last whole one.
TEST(LogPurge, TheStartUpPurgeTellsTheAppenderWhereTheLogEnds) {
    const struct Case {
        const char* what;
        std::string tail; // bytes after 20 whole records
        PurgeSettings settings;
        bool forced; // the question answered Yes
        int firstKept;
    } cases[] = {
        {"kept whole", "", {true, 500}, false, 1},
        {"purged to its last ten", "", {true, 15}, false, 11},
        {"a torn tail moved aside first",
         "\x09"
         "ab",
         {true, 500},
         false,
         1},
        {"purged on Yes", "", {false, 500}, true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("Tollwick.log");
        writeLog(path, 20);
        ASSERT_TRUE(WriteFileAtomically(path, contentOf(path) + c.tail));
        // The appender is made before the purge and outlives it, since the purge gets a pointer to
        // it.
        CallLogAppender appender(path);
        if (c.forced)
            AnswerPurgeQuestion(path, c.settings, true, &appender);
        else
            RunStartupPurge(path, c.settings, &appender);
        ASSERT_TRUE(appender.append(test::MakeRecord(21)).ok);
        // No walk means the append relied on the end the purge reported.
        EXPECT_EQ(appender.walks(), 0u);
        EXPECT_EQ(entriesOf(path), entriesFrom(c.firstKept, 21));
    }

    // The log changed after the purge: the appender walks it and moves the damage aside.
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    writeLog(path, 20);
    CallLogAppender appender(path);
    RunStartupPurge(path, {true, 500}, &appender);
    // Three bytes are added behind the appender's back, so the end it was told no longer matches
    // the file. It has to walk once and must not write after the stale position.
    ASSERT_TRUE(WriteFileAtomically(path, contentOf(path) + "\x09"
                                                            "ab"));
    const AppendResult appended = appender.append(test::MakeRecord(21));
    ASSERT_TRUE(appended.ok) << appended.message;
    EXPECT_EQ(appender.walks(), 1u);
    EXPECT_EQ(appended.movedBytes, 3u);
    EXPECT_EQ(entriesOf(path), entriesFrom(1, 21));
}

} // namespace
} // namespace tollwick
