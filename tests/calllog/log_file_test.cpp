#include "calllog/log_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calllog/log_fixtures.h"
#include "calllog/record_format.h"
#include "calllog/small_disk.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
}

std::string contentOf(const std::string& path) {
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

void appendRaw(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(LogFile, AppendsUnderTheDataHomeWithPrivateModes) {
    test::TempDir dir;
    test::ScopedEnv data("XDG_DATA_HOME", dir.file("data").c_str());
    const std::string path = DefaultLogPath();
    EXPECT_EQ(path, dir.path() + "/data/Tollwick/Tollwick.log");

    std::vector<CallRecord> records;
    EXPECT_EQ(ReadCallLog(path, records).status, LogReadResult::Status::Missing);

    // Each append stands for one run of the program: they simply follow each other.
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(AppendCallRecord(path, test::MakeRecord(n)).ok);
    EXPECT_EQ(modeOf(dir.path() + "/data/Tollwick"), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);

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
    const std::string torn = EncodeRecord(test::MakeRecord(3)).substr(0, 20);
    appendRaw(path, torn);
    appendRaw(path + kDamagedSuffix, "earlier");

    std::vector<CallRecord> records;
    LogReadResult read = ReadCallLog(path, records);
    EXPECT_EQ(read.status, LogReadResult::Status::Damaged);
    EXPECT_EQ(read.damageOffset, whole);
    EXPECT_EQ(read.records, 2u);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_NE(read.message.find(std::to_string(whole)), std::string::npos) << read.message;

    const AppendResult appended = AppendCallRecord(path, test::MakeRecord(4));
    ASSERT_TRUE(appended.ok) << appended.message;
    EXPECT_EQ(appended.movedBytes, torn.size());
    const std::string damaged = contentOf(path + kDamagedSuffix);
    ASSERT_EQ(damaged.substr(0, 7), "earlier");
    EXPECT_EQ(test::MovedPieces(damaged.substr(7)), std::vector<std::string>{torn});
    EXPECT_NE(damaged.find("# Tollwick.log bytes " + std::to_string(whole) + "-"),
              std::string::npos)
        << damaged;
    EXPECT_EQ(modeOf(path + kDamagedSuffix), 0600u);

    read = ReadCallLog(path, records);
    EXPECT_TRUE(read.ok());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].entryName, "Entry 4");
}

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
    EXPECT_EQ(access((path + kDamagedSuffix).c_str(), F_OK), -1);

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
    AppendResult result =
        AppendCallRecord(dir.file("blocker") + "/Tollwick.log", test::MakeRecord(1));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());

    // The log is not a file.
    ASSERT_EQ(mkdir(dir.file("Tollwick.log").c_str(), 0700), 0);
    result = AppendCallRecord(dir.file("Tollwick.log"), test::MakeRecord(1));
    EXPECT_FALSE(result.ok);

    // A full disk.
    result = AppendCallRecord("/dev/full", test::MakeRecord(1));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("/dev/full"), std::string::npos) << result.message;
}

TEST(LogFile, AFullDiskLeavesNoPartOfTheRecordBehind) {
    test::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string path = disk.file("Tollwick.log");
    ASSERT_TRUE(AppendCallRecord(path, test::MakeRecord(1)).ok);
    const std::string before = contentOf(path);
    disk.fill();
    CallRecord big = test::MakeRecord(2);
    big.phoneNumber.assign(20000, '1');
    const AppendResult full = AppendCallRecord(path, big);
    EXPECT_FALSE(full.ok);
    EXPECT_NE(full.message.find("No space"), std::string::npos) << full.message;
    EXPECT_EQ(contentOf(path), before);

    ASSERT_EQ(::unlink(disk.file("filler").c_str()), 0);
    ASSERT_TRUE(AppendCallRecord(path, big).ok);
    std::vector<CallRecord> records;
    EXPECT_TRUE(ReadCallLog(path, records).ok());
    EXPECT_EQ(records.size(), 2u);
}

TEST(LogFile, UnreadableLogIsNotMistakenForAMissingOne) {
    test::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("Tollwick.log").c_str(), 0700), 0);
    std::vector<CallRecord> records;
    const LogReadResult read = ReadCallLog(dir.file("Tollwick.log"), records);
    EXPECT_EQ(read.status, LogReadResult::Status::Unreadable);
    EXPECT_FALSE(read.message.empty());
}

} // namespace
} // namespace tollwick
