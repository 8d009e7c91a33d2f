// The running-calls file: what is written reads back, damaged blocks are
// skipped and named, and only a regular file is read or replaced.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "calllog/running_calls.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// Builds a call with every field that ExpectSame compares filled in, each with a value of its own,
// so a field that the file drops or swaps with another shows up as a difference. Only the entry
// name varies between callers.
KeptCall Call(const std::string& entry) {
    KeptCall c;
    c.entryName = entry;
    c.phoneNumber = "(01632) 960123";
    c.phoneLineKey = "PhoneLine1";
    c.phoneLineName = "BT";
    c.callType = "Local Call";
    c.startInstant = Instant{1797242400};
    c.startTime = DateTime::fromFields(2026, 12, 14, 10, 0, 0);
    c.identity = "pppd:4242:81234:7";
    // 2400 seconds after startInstant, so the call was last seen 40 minutes into its run.
    c.lastSeen = Instant{1797244800};
    c.deviceType = "modem";
    c.deviceName = "/dev/ttyS0";
    return c;
}

// Compares field by field with EXPECT, so one run reports each field that differs and not just the
// first. The local start is compared through WallSeconds. A field added to KeptCall goes unchecked
// until it is added here and in Call.
void ExpectSame(const KeptCall& a, const KeptCall& b) {
    EXPECT_EQ(a.entryName, b.entryName);
    EXPECT_EQ(a.phoneNumber, b.phoneNumber);
    EXPECT_EQ(a.phoneLineKey, b.phoneLineKey);
    EXPECT_EQ(a.phoneLineName, b.phoneLineName);
    EXPECT_EQ(a.callType, b.callType);
    EXPECT_EQ(a.startInstant, b.startInstant);
    EXPECT_EQ(WallSeconds(a.startTime), WallSeconds(b.startTime));
    EXPECT_EQ(a.identity, b.identity);
    EXPECT_EQ(a.lastSeen, b.lastSeen);
    EXPECT_EQ(a.deviceType, b.deviceType);
    EXPECT_EQ(a.deviceName, b.deviceName);
}

TEST(RunningCallsFormat, WrittenCallsReadBackWithEveryByteOfTheirNames) {
    // Puts a line break, a backslash, a tab, a control byte and a two-byte UTF-8 letter into one
    // name. An unescaped line break would end the entry line early and damage the block.
    KeptCall odd = Call("Line\nbreak \\ tab\t bell\x07 caf\xc3\xa9");
    odd.callType.clear(); // not registered
    const std::vector<KeptCall> calls = {Call("Demon"), odd};
    const std::string text = FormatRunningCalls(calls);
    // The line break becomes \n, the backslash is doubled, and other control bytes become \x with
    // two hex digits, the tab included. The UTF-8 bytes pass through as they are.
    EXPECT_NE(text.find("entry=Line\\nbreak \\\\ tab\\x09 bell\\x07 caf\xc3\xa9\n"),
              std::string::npos)
        << text;
    std::vector<std::string> damage;
    const std::vector<KeptCall> read = ParseRunningCalls(text, &damage);
    EXPECT_TRUE(damage.empty());
    ASSERT_EQ(read.size(), 2u);
    ExpectSame(read[0], calls[0]);
    ExpectSame(read[1], calls[1]);
}

// Puts one damaged block at a time next to good ones. Each case must give exactly one damage entry
// containing the words in why, and no call from the damaged block may come through.
TEST(RunningCallsFormat, DamagedBlocksAreSkippedAndNamedTheOthersRead) {
    const std::string good = FormatRunningCalls({Call("Good")});
    struct Case {
        const char* name;
        std::string block;
        const char* why;
    } cases[] = {
        {"no end", "call\nentry=A\nstart=1\nstart-local=2026-12-14 10:00:00\nseen=2\n",
         "call not ended"},
        {"torn end", "call\nentry=A\nstart=1\nstart-local=2026-12-14 10:00:00\nseen=2\nen",
         "call not ended"},
        {"no start", "call\nentry=A\nstart-local=2026-12-14 10:00:00\nseen=2\nend\n", "missing"},
        {"start not a number",
         "call\nentry=A\nstart=1x\nstart-local=2026-12-14 10:00:00\nseen=2\nend\n",
         "start is no number"},
        {"bad local start", "call\nentry=A\nstart=1\nstart-local=yesterday\nseen=2\nend\n",
         "start-local"},
        {"bad escape", "call\nentry=A\\q\nstart=1\nstart-local=2026-12-14 10:00:00\nseen=2\nend\n",
         "bad escape"},
        {"line outside a call", "garbage\n", "outside a call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> damage;
        // The good text follows only a block that ends its last line. After the torn "en" it would
        // join up as "encall" and test something else, so that case has a good call only in front.
        const std::vector<KeptCall> read =
            ParseRunningCalls(good + c.block + (c.block.back() == '\n' ? good : ""), &damage);
        ASSERT_EQ(damage.size(), 1u);
        EXPECT_NE(damage[0].find(c.why), std::string::npos) << damage[0];
        ASSERT_GE(read.size(), 1u);
        for (const KeptCall& r : read) EXPECT_EQ(r.entryName, "Good");
    }
}

// Follows the file through its life: missing, written, read, removed. An empty list deletes the
// file instead of leaving an empty one.
TEST(RunningCallsFile, ReplacedWholePrivateAndRemovedWhenNoCallIsUp) {
    test::TempDir dir;
    const std::string log = dir.file("Tollwick.log");
    EXPECT_EQ(ReadRunningCalls(log).status, RunningCallsFile::Status::Missing);
    ASSERT_TRUE(WriteRunningCalls(log, {Call("Demon")}));
    ASSERT_TRUE(std::filesystem::exists(RunningCallsPath(log)));
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(RunningCallsPath(log)), 0600u);
    }
    const RunningCallsFile file = ReadRunningCalls(log);
    ASSERT_EQ(file.status, RunningCallsFile::Status::Read);
    ASSERT_EQ(file.calls.size(), 1u);
    ASSERT_TRUE(WriteRunningCalls(log, {}));
    EXPECT_FALSE(std::filesystem::exists(RunningCallsPath(log)));
}

TEST(RunningCallsFile, ALinkOrAFifoAtThePathIsNeitherReadNorReplaced) {
    TOLLWICK_SKIP_ON_WINDOWS("no FIFOs in folders, and links only with a privilege");
#ifndef _WIN32
    test::TempDir dir;
    const std::string log = dir.file("Tollwick.log");
    const std::string target = dir.file("notes");
    std::ofstream(target) << "my notes\n";
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link");
        // Clears what the last pass left, because mkfifo and symlink fail on a path that exists.
        // It removes the link itself and not its target, and does nothing on the first pass.
        std::filesystem::remove(RunningCallsPath(log));
        if (fifo)
            ASSERT_EQ(::mkfifo(RunningCallsPath(log).c_str(), 0600), 0);
        else
            ASSERT_EQ(::symlink(target.c_str(), RunningCallsPath(log).c_str()), 0);
        // Opening a FIFO to read normally waits for a writer, so the read has to refuse it without
        // getting stuck.
        EXPECT_EQ(ReadRunningCalls(log).status, RunningCallsFile::Status::Unreadable);
        std::string error;
        EXPECT_FALSE(WriteRunningCalls(log, {Call("Demon")}, &error));
        EXPECT_NE(error.find("left alone"), std::string::npos) << error;
        // An empty list normally removes the file, but here too the link or FIFO must stay.
        EXPECT_FALSE(WriteRunningCalls(log, {}, &error));
    }
    // The target still holds its line, so no write went through the link.
    std::ifstream in(target);
    std::string notes;
    std::getline(in, notes);
    EXPECT_EQ(notes, "my notes");
#endif
}

} // namespace
} // namespace tollwick
