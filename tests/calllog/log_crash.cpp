// A writer process killed at random points never loses a record whose append
// had returned, and never leaves the log unable to take the next one.

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "calllog/log_file.h"
#include "calllog/log_fixtures.h"
#include "calllog/record_format.h"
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
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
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

[[noreturn]] void appendForever(const std::string& path, int first, int ackFd) {
    for (int n = first;; ++n) {
        if (!AppendCallRecord(path, numbered(n)).ok) _exit(3);
        if (::write(ackFd, &n, sizeof n) != sizeof n) _exit(4);
    }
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
    for (int round = 0; round < 60; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            appendForever(path, next, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Half the kills come at random, half while a record is being written.
        if (round % 2 == 0)
            ::usleep(static_cast<useconds_t>(delayMicros(random)));
        else
            waitForATornMoment(path, next, std::chrono::microseconds(delayMicros(random) + 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed with status " << WEXITSTATUS(status);
        int n = 0;
        while (::read(pipeFds[0], &n, sizeof n) == sizeof n) acknowledged.push_back(n);
        ::close(pipeFds[0]);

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
