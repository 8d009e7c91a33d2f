// A writer process killed at random points never loses a record whose append
// had returned, and never leaves the log unable to take the next one.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <thread>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/record_format.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// Some records are large so that a kill can land inside their write.
CallRecord numbered(int n) {
    CallRecord r = test::MakeRecord(n, n % 5);
    if (n % 3 == 0) r.phoneNumber.assign(static_cast<size_t>(400000 + (n % 11) * 90000), '7');
    return r;
}

int numberOf(const CallRecord& r) { return std::stoi(r.entryName.substr(6)); }

long long sizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<long long>(size);
}

// Waits until the file is seen between record boundaries (the child is inside
// a write), or until the time is up.
void waitForATornMoment(const std::string& path, int first, std::chrono::microseconds limit) {
    std::set<long long> boundaries;
    long long offset = sizeOf(path);
    for (int n = first; n < first + 64; ++n) {
        boundaries.insert(offset);
        offset += static_cast<long long>(EncodeRecord(numbered(n)).size());
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!boundaries.count(sizeOf(path))) return;
    }
}

// Appends records and, after each, its number to the acknowledgement file:
// one unbuffered write, which a kill cannot tear.
int appendForever(const test::ChildArgs& args) {
    std::FILE* acks = std::fopen(args[1].c_str(), "ab");
    if (!acks) return 2;
    std::setvbuf(acks, nullptr, _IONBF, 0);
    for (int n = std::stoi(args[2]);; ++n) {
        if (!AppendCallRecord(args[0], numbered(n)).ok) return 3;
        if (std::fwrite(&n, sizeof n, 1, acks) != 1) return 4;
    }
}

std::vector<int> acknowledgements(const std::string& path) {
    std::vector<int> numbers;
    if (std::FILE* acks = std::fopen(path.c_str(), "rb")) {
        for (int n = 0; std::fread(&n, sizeof n, 1, acks) == 1;) numbers.push_back(n);
        std::fclose(acks);
    }
    return numbers;
}

#ifdef _WIN32
// Each round starts a process, which takes Wine a good part of a second.
constexpr int kRounds = 20;
constexpr int kStartUpMs = 400;
#else
constexpr int kRounds = 60;
constexpr int kStartUpMs = 0;
#endif

// Wine signals a killed process as ended before its last write has landed;
// the log is read once its size has stood still for 100 ms (at most 2 s).
void waitUntilTheWriterIsGone(const std::string& path) {
#ifdef _WIN32
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(2);
    long long size = sizeOf(path);
    auto since = steady_clock::now();
    while (steady_clock::now() < deadline && steady_clock::now() - since < milliseconds(100)) {
        std::this_thread::sleep_for(milliseconds(5));
        if (const long long now = sizeOf(path); now != size) {
            size = now;
            since = steady_clock::now();
        }
    }
#else
    (void)path;
#endif
}

TEST(LogCrash, KilledWritersLoseNoAcknowledgedRecord) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 30000);
    SCOPED_TRACE("seed " + std::to_string(seed));

    std::vector<int> acknowledged;
    int next = 1;
    int damagedRounds = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string acks = dir.file("acks-" + std::to_string(round));
        test::ChildProcess child;
        ASSERT_TRUE(child.StartPart({path, acks, std::to_string(next)}, appendForever));
        // Half the kills come at random, half while a record is being written
        // (a new process takes its start-up time first).
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartUpMs));
        if (round % 2 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        else
            waitForATornMoment(path, next, std::chrono::microseconds(delayMicros(random) + 20000));
        child.Kill();
        const int status = child.Wait();
        ASSERT_EQ(status, -1) << "writer failed with status " << status;
        waitUntilTheWriterIsGone(path);
        for (const int n : acknowledgements(acks)) acknowledged.push_back(n);

        std::vector<CallRecord> records;
        const LogReadResult read = ReadCallLog(path, records);
        ASSERT_NE(read.status, LogReadResult::Status::Unreadable) << read.message;
        if (read.status == LogReadResult::Status::Damaged) ++damagedRounds;
        // Every acknowledged record is there, in order; at most one more was
        // written but not yet acknowledged when the kill came.
        std::vector<int> found;
        for (const CallRecord& r : records) found.push_back(numberOf(r));
        ASSERT_GE(found.size(), acknowledged.size());
        ASSERT_LE(found.size(), acknowledged.size() + 1);
        ASSERT_TRUE(std::equal(acknowledged.begin(), acknowledged.end(), found.begin()));
        if (found.size() > acknowledged.size()) acknowledged.push_back(found.back());

        // The next writer repairs and appends behind the whole records.
        next = (acknowledged.empty() ? 0 : acknowledged.back()) + 1;
        const AppendResult appended = AppendCallRecord(path, numbered(next));
        ASSERT_TRUE(appended.ok) << appended.message;
        acknowledged.push_back(next++);
        ASSERT_TRUE(ReadCallLog(path, records).ok());
        ASSERT_EQ(records.size(), acknowledged.size());
        EXPECT_EQ(numberOf(records.back()), acknowledged.back());
    }
    RecordProperty("damaged_rounds", damagedRounds);
}

} // namespace
} // namespace tollwick
