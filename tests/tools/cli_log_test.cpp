/*
 * Drives the log and report commands through run() on logs in a temporary folder, then compares
 * exit status, printed text and the bytes left on disk. Logs are built from encoded records with
 * damage put in at a known place, so the expected offsets come from encoded sizes or from the
 * DamagedLog that made the bytes. Status 0 goes with a whole or repaired log, 1 with damage found
 * or left in place, and 2 with an unreadable log or bad arguments. After a successful repair of a
 * damaged log, check runs again and must find it whole.
 */
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/record_format.h"
#include "cli_run.h"
#include "commands.h"
#include "platform/atomic_file.h"
#include "platform/file_reader.h"
#include "support/temp_dir.h"

namespace tollwick::cli {
namespace {

// The segments add up to the call: 580 + 605 = 1185 seconds is 07:50:20 to 08:10:05, and 0.25 +
// 0.25 is the cost of 0.5. These amounts are exact in a float, so the dump can be compared as
// fixed text. The quotes in the entry name have to be escaped there.
CallRecord registeredCall() {
    CallRecord r;
    r.phoneLine = "BT";
    r.entryName = "Demon \"work\"";
    r.phoneNumber = "0845 0791";
    r.callType = "Local Call";
    r.startTime = DateTime::fromFields(2026, 12, 18, 7, 50, 20);
    r.endTime = DateTime::fromFields(2026, 12, 18, 8, 10, 5);
    r.cost = 0.5f;
    r.segments = {{TimeSpan::fromSeconds(580), 0.25f, 1}, {TimeSpan::fromSeconds(605), 0.25f, 0}};
    return r;
}

// Has no start time, and leaves number, call type and segments at their defaults. A dump has to
// show these as null, an empty string, "Not available" and an empty array.
CallRecord unregisteredCall() {
    CallRecord r;
    r.phoneLine = "Caf\xe9 line"; // a byte that is not UTF-8
    r.entryName = "Tab\there";
    r.startTime = DateTime::null();
    r.endTime = DateTime::fromFields(2026, 12, 18, 9, 0, 0);
    return r;
}

TEST(CliLog, DumpPrintsEveryRecordAsOneJsonLine) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    ASSERT_TRUE(AppendCallRecord(path, registeredCall()).ok);
    ASSERT_TRUE(AppendCallRecord(path, unregisteredCall()).ok);

    const CliRun r = run({"log", "dump", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        r.out,
        "{\"phone_line\":\"BT\",\"entry\":\"Demon \\\"work\\\"\",\"number\":\"0845 0791\","
        "\"call_type\":\"Local Call\",\"start\":\"2026-12-18 07:50:20\","
        "\"end\":\"2026-12-18 08:10:05\",\"cost\":0.5,\"segments\":["
        "{\"band\":1,\"seconds\":580,\"cost\":0.25},{\"band\":0,\"seconds\":605,\"cost\":0.25}]}\n"
        "{\"phone_line\":\"Caf\xc3\xa9 line\",\"entry\":\"Tab\\u0009here\",\"number\":\"\","
        "\"call_type\":\"Not available\",\"start\":null,\"end\":\"2026-12-18 09:00:00\","
        "\"cost\":0,\"segments\":[]}\n");

    const CliRun check = run({"log", "check", path});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, path + ": whole, 2 records\n");
}

TEST(CliLog, ATornLogIsReportedAtItsFirstDamagedByteAndRepaired) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    const std::string whole = EncodeRecord(registeredCall());
    // Thirty bytes leave the record ending among its times, cost or segment count, which is the
    // reason the repair gives below. A cut elsewhere could change that text.
    const std::string torn = EncodeRecord(unregisteredCall()).substr(0, 30);
    ASSERT_TRUE(WriteFileAtomically(path, whole + torn));
    // The damage starts where the whole record ends, so that record's size is the offset dump,
    // check and repair must all name.
    const std::string offset = std::to_string(whole.size());

    const CliRun dump = run({"log", "dump", path});
    EXPECT_EQ(dump.status, 1);
    EXPECT_EQ(std::count(dump.out.begin(), dump.out.end(), '\n'), 1);
    EXPECT_NE(dump.out.find("\"entry\":\"Demon"), std::string::npos);
    EXPECT_NE(dump.err.find("damaged at byte " + offset), std::string::npos) << dump.err;
    EXPECT_NE(dump.err.find("1 record read)"), std::string::npos) << dump.err;

    const CliRun check = run({"log", "check", path});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("damaged at byte " + offset), std::string::npos) << check.out;

    const CliRun repair = run({"log", "repair", path});
    EXPECT_EQ(repair.status, 0) << repair.err;
    // Ranges include their last byte: 30 bytes that start at offset end at offset + 29.
    EXPECT_EQ(repair.out, path + ": kept 1 record (" + offset + " bytes), moved 30 bytes to " +
                              path + ".damaged\n  bytes " + offset + "-" +
                              std::to_string(whole.size() + 29) +
                              " (30 bytes): times, cost or segment count run past the end of "
                              "the file; a torn tail\n");
    std::string moved;
    ASSERT_TRUE(ReadWholeFile(path + ".damaged", moved));
    EXPECT_EQ(test::MovedPieces(moved), std::vector<std::string>{torn});

    // Repairing is repeatable: once the torn bytes are out, a second run keeps the record and
    // moves nothing.
    EXPECT_EQ(run({"log", "check", path}).status, 0);
    EXPECT_EQ(run({"log", "repair", path}).out, path + ": whole, 1 record, nothing moved\n");
}

TEST(CliLog, DamageInTheMiddleIsReadPastAndRepairedByItsByteRange) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    std::string bytes;
    for (int n = 1; n <= 3; ++n) EncodeRecord(test::MakeRecord(n), bytes);
    // Record 2 starts at the length of record 1, and record 3 at the total less its own length.
    // The byte changed below is overwritten in place, so no offset shifts and the damage spans
    // second to third - 1.
    const size_t second = EncodeRecord(test::MakeRecord(1)).size();
    const size_t third = bytes.size() - EncodeRecord(test::MakeRecord(3)).size();
    bytes[second + 32] = '\x07'; // record 2's start time: an unknown status
    ASSERT_TRUE(WriteFileAtomically(path, bytes));
    const std::string range = "bytes " + std::to_string(second) + "-" + std::to_string(third - 1) +
                              " (" + std::to_string(third - second) +
                              " bytes): start time is not a date; whole records follow\n";

    const CliRun dump = run({"log", "dump", path});
    EXPECT_EQ(dump.status, 1);
    EXPECT_NE(dump.out.find("\"entry\":\"Entry 1\""), std::string::npos);
    // Entry 2 must be missing while Entry 3 is still printed: the dump has to pick up at the next
    // whole record instead of stopping at the damage.
    EXPECT_EQ(dump.out.find("\"entry\":\"Entry 2\""), std::string::npos);
    EXPECT_NE(dump.out.find("\"entry\":\"Entry 3\""), std::string::npos);
    EXPECT_NE(dump.err.find("damaged at byte " + std::to_string(second)), std::string::npos)
        << dump.err;

    const CliRun check = run({"log", "check", path});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("; 2 whole records\n  " + range), std::string::npos) << check.out;

    const CliRun repair = run({"log", "repair", path});
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_NE(repair.out.find("kept 2 records"), std::string::npos) << repair.out;
    EXPECT_NE(repair.out.find("\n  " + range), std::string::npos) << repair.out;
    EXPECT_EQ(run({"log", "check", path}).out, path + ": whole, 2 records\n");
}

// The "entry" values of JSON lines, in order.
std::vector<std::string> entriesOf(const std::string& lines) {
    // Each value is cut at the next quote, so this suits names without quotes of their own: an
    // escaped one, as in registeredCall(), would end the value early. Lines without the key add
    // nothing, and no match at all gives an empty list.
    std::vector<std::string> entries;
    const std::string key = "\"entry\":\"";
    for (size_t at = lines.find(key); at != std::string::npos; at = lines.find(key, at)) {
        at += key.size();
        entries.push_back(lines.substr(at, lines.find('"', at) - at));
    }
    return entries;
}

TEST(CliLog, CheckDumpReportAndRepairKeepEveryWholeRecordOfADamagedLog) {
    for (const test::DamagedLog& log : test::DamagedLogs()) {
        SCOPED_TRACE(log.what);
        test::TempDir dir;
        const std::string path = dir.file("Tollwick.log");
        ASSERT_TRUE(WriteFileAtomically(path, log.bytes()));
        const std::vector<std::string> entries = log.wholeEntries();
        // The word is plural throughout this test, so each log needs a number of whole records
        // other than one; a single one is printed as "1 record".
        const std::string records = std::to_string(entries.size()) + " records";
        std::string ranges;
        // Builds the text check should print for each stretch, up to the reason. An offset of 100
        // and a length of 11 give "  bytes 100-110 (11 bytes): ".
        for (const auto& [offset, length] : log.stretches())
            ranges += "  bytes " + std::to_string(offset) + "-" +
                      std::to_string(offset + length - 1) + " (" + std::to_string(length) +
                      " bytes): ";

        // Every damaged stretch by its range, and every whole record counted.
        const CliRun check = run({"log", "check", path});
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find("; " + std::to_string(entries.size()) + " whole records\n"),
                  std::string::npos)
            << check.out;
        // Cuts the same part out of each range line: from just after the newline up to and
        // including the first ": ", leaving the reason out. Comparing the joined text with ranges
        // catches a stretch that is missing, extra or out of order.
        std::string found;
        for (size_t at = check.out.find("\n  bytes "); at != std::string::npos;
             at = check.out.find("\n  bytes ", at + 1))
            found += check.out.substr(at + 1, check.out.find(": ", at) + 2 - at - 1);
        EXPECT_EQ(found, ranges) << check.out;
        // The last semicolon belongs to the last stretch, and only that one can reach the end of
        // the file.
        EXPECT_EQ(check.out.substr(check.out.rfind(';')),
                  log.tornTail() ? "; a torn tail\n" : "; whole records follow\n");

        const CliRun dump = run({"log", "dump", path});
        EXPECT_EQ(dump.status, 1);
        EXPECT_EQ(entriesOf(dump.out), entries);
        EXPECT_NE(dump.err.find(records + " read)"), std::string::npos) << dump.err;

        // The report, newest first.
        const CliRun report = run({"report", "--format", "json", path});
        EXPECT_EQ(report.status, 1);
        // The report must hold the same entries as the dump, in reverse file order.
        EXPECT_EQ(entriesOf(report.out),
                  std::vector<std::string>(entries.rbegin(), entries.rend()));

        const CliRun repair = run({"log", "repair", path});
        EXPECT_EQ(repair.status, 0) << repair.err;
        // Kept and moved bytes must account for the whole file, so the amount moved is the
        // difference, summed over all the stretches.
        const size_t moved = log.bytes().size() - log.wholeBytes().size();
        // Only the first line is compared here; the lines after it describe the stretches.
        EXPECT_EQ(repair.out.substr(0, repair.out.find('\n') + 1),
                  path + ": kept " + records + " (" + std::to_string(log.wholeBytes().size()) +
                      " bytes), moved " + std::to_string(moved) + " bytes to " + path +
                      ".damaged\n");
        std::string content, aside;
        ASSERT_TRUE(ReadWholeFile(path, content));
        EXPECT_EQ(content, log.wholeBytes());
        ASSERT_TRUE(ReadWholeFile(path + ".damaged", aside));
        EXPECT_EQ(test::MovedPieces(aside), log.damagedPieces());
        EXPECT_EQ(run({"log", "check", path}).out, path + ": whole, " + records + "\n");
    }
}

// A reader (the report window, a dump) may have the log open: a repair that
// rewrites the log (damage in the middle) replaces the file all the same, and
// the reader goes on with the bytes it opened. (Windows renames nothing over
// an open file: the old one is moved aside first.)
TEST(CliLog, ARepairWhileAnotherHandleReadsTheLog) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    // The 11 stray bytes sit between whole records, so the repair has to close a gap and not
    // merely shorten the file.
    test::DamagedLog log;
    log.records(1, 3).damage("stray bytes").records(4, 6);
    const std::string damaged = log.bytes();
    ASSERT_TRUE(WriteFileAtomically(path, damaged));
    // Held in an optional so that the handle can be closed before the folder is listed, while the
    // test is still running.
    std::optional<FileReader> reader(std::in_place);
    ASSERT_EQ(reader->open(path), ReadStatus::Read);

    const CliRun repair = run({"log", "repair", path});
    EXPECT_EQ(repair.status, 0) << repair.err;
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, log.wholeBytes());
    EXPECT_EQ(run({"log", "check", path}).status, 0);
    // Reads the full damaged length through the handle opened before the repair. The bytes must be
    // the old ones, although the path now leads to the repaired log.
    std::string opened(damaged.size(), '\0');
    ASSERT_EQ(reader->readAt(0, opened.data(), opened.size()),
              static_cast<long long>(opened.size()));
    EXPECT_EQ(opened, damaged);
    // Once the reader lets go (Windows deletes an open file only then),
    // nothing is left beside the log but the damage moved out of it.
    reader.reset();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no particular order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Tollwick.log", "Tollwick.log.damaged"}));
}

TEST(CliLog, ARepairThatCannotBeMadeLeavesTheLogAndSaysWhy) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    const std::string whole = EncodeRecord(registeredCall());
    // Nothing can be put aside: a folder stands where the damaged bytes go.
    ASSERT_TRUE(std::filesystem::create_directory(path + ".damaged"));
    // The literal is split because a hex escape takes in every hex digit that follows: "\x05ab"
    // would be read as one oversized character, not as the byte 5 and two letters.
    const std::string torn = "\x05"
                             "ab";
    ASSERT_TRUE(WriteFileAtomically(path, whole + torn));
    CliRun r = run({"log", "repair", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(path + ": damaged at byte " + std::to_string(whole.size())),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; left as it was: "), std::string::npos) << r.err;
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    // If the damaged bytes cannot be put aside, they must stay in the log, or the repair would
    // lose them.
    EXPECT_EQ(content, whole + torn);

    // A whole log needs nothing put aside.
    ASSERT_TRUE(WriteFileAtomically(path, whole));
    r = run({"log", "repair", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, path + ": whole, 1 record, nothing moved\n");

    // A log that cannot be read at all, or none.
    for (const std::string& unusable : {dir.path(), dir.file("none.log")}) {
        // Status 2 sets these apart from the failed repair above, which could read the log and
        // gave 1.
        r = run({"log", "repair", unusable});
        EXPECT_EQ(r.status, 2) << unusable;
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(CliLog, DefaultsToTheUsersLogAndRejectsBadArguments) {
    test::TempDir dir;
    // With no path given, the log is looked for under this folder, which keeps the test away from
    // the real one.
    test::ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
    const std::string path = dir.path() + "/Tollwick/Tollwick.log";

    CliRun r = run({"log", "check"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tollwick-cli: no call log at " + path + "\n");

    // Nothing in the test makes the Tollwick folder, so appending has to create it along with the
    // log.
    ASSERT_TRUE(AppendCallRecord(path, registeredCall()).ok);
    r = run({"log", "check"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, path + ": whole, 1 record\n");

    // Covers a missing subcommand, an unknown one and one path too many; each must answer with the
    // usage of log on err.
    for (const Args& bad : {Args{"log"}, Args{"log", "frob"}, Args{"log", "dump", "a", "b"}}) {
        r = run(bad);
        EXPECT_EQ(r.status, 2) << bad.size();
        EXPECT_NE(r.err.find("tollwick-cli log"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace tollwick::cli
