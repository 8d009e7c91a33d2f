// What others may leave at the paths of the files kept beside the call log
// (pending calls, damage moved out): each is left alone, nothing waits on it,
// nothing is written through it, and the calls still reach the log.

#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "calllog/log_file.h"
#include "calllog/pending_calls.h"
#include "calllog/record_format.h"
#include "log_fixtures.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

std::string Slurp(const std::string& path) {
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

// A finished call of one minute. The end is built from minute + 1, so minute must stay below 59.
FinishedCall Ended(const std::string& entry, int minute) {
    FinishedCall call;
    call.connection.entryName = entry;
    call.connection.phoneNumber = "5550100";
    call.connection.startTime = DateTime::fromFields(2026, 12, 14, 10, minute);
    call.endTime = DateTime::fromFields(2026, 12, 14, 10, minute + 1);
    call.phoneLineKey = "PhoneLine1";
    call.phoneLineName = "BT";
    call.stamped = true;
    return call;
}

// Points the user's folders into a temporary directory, so that fallback places for pending calls
// do not touch the real ones. The directory is declared first because the members after it take
// their paths from it; it is also destroyed last, after the environment has been restored.
class OwnedPathsTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    test::ScopedEnv home_{"HOME", dir_.path().c_str()};
    test::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.file("config").c_str()};
    test::ScopedEnv data_{"XDG_DATA_HOME", dir_.file("data").c_str()};
    test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", nullptr};
    std::string log_ = dir_.file("Tollwick.log");
};

// One kind of obstacle. The plant function puts it at path, while dir is the folder holding the
// notes file that a link can point to.
struct Form {
    const char* name;
    std::function<void(const std::string& path, const std::string& dir)> plant;
};

// Windows has no FIFOs in folders and makes links only with a privilege.
std::vector<Form> Forms() {
    // A FIFO makes a plain open wait for the other end, a link leads writes elsewhere, a folder
    // cannot be opened as a file, and a huge file would exhaust memory if read whole. Garbage is
    // an ordinary small file that holds no readable calls.
    return {
#ifndef _WIN32
        {"fifo",
         [](const std::string& p, const std::string&) { EXPECT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"link",
         [](const std::string& p, const std::string& d) {
             // The link points at the user's notes, so anything written through it shows as a
             // change to that file.
             EXPECT_EQ(symlink((d + "/notes").c_str(), p.c_str()), 0);
         }},
#endif
        {"folder", [](const std::string& p,
                      const std::string&) { EXPECT_TRUE(std::filesystem::create_directory(p)); }},
        {"huge",
         [](const std::string& p, const std::string&) {
             EXPECT_TRUE(WriteFileAtomically(p, ""));
             // The unsigned long long literal keeps the shift from overflowing an int: 3 shifted
             // by 30 is 3221225472 bytes.
             std::filesystem::resize_file(p, 3ull << 30); // sparse: 3 GiB
         }},
        {"garbage",
         [](const std::string& p, const std::string&) {
             EXPECT_TRUE(WriteFileAtomically(p, std::string(5000, '\x7f')));
         }},
    };
}

// Only garbage is replaced in place. For the other forms the calls must go to a different path
// with a problem reported, and a later read must still find them there.
TEST_F(OwnedPathsTest, PendingCallsGoPastWhatStandsAtThePendingPath) {
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.name);
        test::TempDir dir;
        const std::string log = dir.file("Tollwick.log");
        ASSERT_TRUE(WriteFileAtomically(dir.file("notes"), "my notes"));
        form.plant(log + kPendingSuffix, dir.path());

        std::vector<std::string> problems;
        // A FIFO with no writer would block here if it were opened like an ordinary file, so the
        // test would hang and not fail.
        EXPECT_TRUE(ReadPendingCalls(log, &problems).empty());
        const std::string kept = KeepPendingCalls(log, {Ended("Home", 1)}, &problems);
        const std::string expect = std::string(form.name) == "garbage" ? log + kPendingSuffix : "";
        if (expect.empty()) {
            // The same problems list goes to the read and to the write, so this accepts a report
            // from either one.
            EXPECT_NE(kept, log + kPendingSuffix);
            EXPECT_FALSE(kept.empty());
            EXPECT_FALSE(problems.empty());
        } else {
            EXPECT_EQ(kept, expect) << "a file of ours that does not read is replaced";
        }
        const std::vector<FinishedCall> back = ReadPendingCalls(log);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].connection.entryName, "Home");
        EXPECT_EQ(Slurp(dir.file("notes")), "my notes");

        // An empty list clears the calls kept earlier, wherever they went, but must not remove the
        // obstacle.
        KeepPendingCalls(log, {});
        EXPECT_TRUE(ReadPendingCalls(log).empty());
        if (expect.empty()) {
            // symlink_status looks at the link itself; status would follow it and report on the
            // notes file.
            EXPECT_TRUE(std::filesystem::symlink_status(log + kPendingSuffix).type() !=
                        std::filesystem::file_type::not_found)
                << "left where it was";
        }
    }
}

TEST_F(OwnedPathsTest, ASharedRuntimeFolderIsNeverUsed) {
    TOLLWICK_SKIP_ON_WINDOWS("no folder is shared by every user (the runtime folder is in the "
                             "user's own profile), nor FIFOs or links to plant");
#ifndef _WIN32
    const std::string shared = dir_.file("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    // The mode given to mkdir is reduced by the umask, so chmod sets it again: writable by
    // everyone, with the sticky bit, as a shared temporary folder is.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", shared.c_str());
    // The twin's name as it would be there, from the private one's.
    std::string twin;
    // Takes the file name from the first candidate path containing "/Tollwick-" and puts it under
    // the shared folder. That is where the calls would be looked for if this folder were accepted.
    for (const std::string& p : PendingCallPaths(log_))
        if (p.find("/Tollwick-") != std::string::npos && twin.empty())
            twin = shared + p.substr(p.rfind('/'));
    // rfind with position 0 tests for a prefix: a result of 0 would mean the path lies in the
    // shared folder.
    for (const std::string& p : PendingCallPaths(log_)) EXPECT_NE(p.rfind(shared, 0), 0u) << p;

    // Another user's calls planted there are not read as the user's own.
    std::string planted;
    // The planted record is well formed, so it can be turned down only for where it stands, not
    // for its content.
    CallRecord r;
    r.entryName = "Home";
    r.phoneNumber = "5550100";
    r.startTime = DateTime::fromFields(2026, 12, 14, 9, 0);
    r.endTime = DateTime::fromFields(2026, 12, 14, 9, 5);
    EncodeRecord(r, planted);
    ASSERT_TRUE(WriteFileAtomically(twin, planted, 0644));
    EXPECT_TRUE(ReadPendingCalls(log_).empty());

    // A link planted there never leads the calls onto the user's files.
    ASSERT_EQ(unlink(twin.c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(dir_.file("notes"), "my notes"));
    ASSERT_EQ(symlink(dir_.file("notes").c_str(), twin.c_str()), 0);
    // With a FIFO beside the log, the calls have to go to another place, which is when the planted
    // link could be reached.
    ASSERT_EQ(mkfifo((log_ + kPendingSuffix).c_str(), 0600), 0); // the log's own place refuses
    EXPECT_FALSE(KeepPendingCalls(log_, {Ended("Work", 2)}).empty());
    EXPECT_EQ(Slurp(dir_.file("notes")), "my notes");
    // Clearing the calls is checked as well, since it too could write through the link.
    KeepPendingCalls(log_, {});
    EXPECT_EQ(Slurp(dir_.file("notes")), "my notes");
#endif
}

TEST_F(OwnedPathsTest, DamageStaysInTheLogWhenTheDamagedPathIsNotOurs) {
    for (const Form& form : Forms()) {
        // Both are regular files; this test covers only paths where something other than a file
        // stands.
        if (std::string(form.name) == "garbage" || std::string(form.name) == "huge") continue;
        SCOPED_TRACE(form.name);
        test::TempDir dir;
        const std::string log = dir.file("Tollwick.log");
        ASSERT_TRUE(WriteFileAtomically(dir.file("notes"), "my notes"));
        std::string bytes = EncodeRecord(test::MakeRecord(1));
        // Twenty bytes are fewer than the smallest record, so this piece is a torn record whatever
        // its strings hold.
        const std::string torn = EncodeRecord(test::MakeRecord(2)).substr(0, 20);
        ASSERT_TRUE(WriteFileAtomically(log, bytes + torn));
        form.plant(log + kDamagedSuffix, dir.path());

        CallLogAppender appender(log);
        // The append must succeed even though the damage cannot be moved out. damageLeft then says
        // why it stayed, and the new record goes in after the torn bytes.
        const AppendResult appended = appender.append(test::MakeRecord(3));
        ASSERT_TRUE(appended.ok) << appended.message;
        EXPECT_FALSE(appended.damageLeft.empty());
        std::vector<CallRecord> records;
        ReadCallLog(log, records);
        // The reader passes over the torn piece between the two whole records, so record 3 comes
        // back as the second one.
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].entryName, test::MakeRecord(3).entryName);
        EXPECT_EQ(Slurp(dir.file("notes")), "my notes");
        EXPECT_EQ(Slurp(log).substr(0, bytes.size() + torn.size()), bytes + torn)
            << "nothing of the log is lost";
    }
}

} // namespace
} // namespace tollwick
