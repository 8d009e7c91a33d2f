#include "calllog/finished_call_queue.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace tollwick {
namespace {

ActiveConnection connection(const std::string& entry) {
    ActiveConnection c;
    c.entryName = entry;
    return c;
}

// A logger that fails while told to and records what it was given.
struct FakeLog {
    bool failing = false;
    int attempts = 0;
    std::vector<std::string> written;
    std::vector<DateTime> endTimes;
    std::vector<std::string> lines;
    FinishedCallQueue* queue = nullptr;
    bool drainInside = false;

    bool operator()(FinishedCall& call) {
        ++attempts;
        if (drainInside && queue) {
            EXPECT_EQ(queue->drain().logged, 0u);
        }
        if (failing) return false;
        written.push_back(call.connection.entryName);
        endTimes.push_back(call.endTime);
        lines.push_back(call.phoneLineName);
        return true;
    }
};

TEST(FinishedCallQueue, LogsInOrderAndRetriesAFailedCallAsItEnded) {
    ManualClock clock(DateTime::fromFields(2000, 1, 3, 10, 0, 0));
    ScopedClock scoped(clock);
    std::string currentLine = "BT";
    FakeLog log;
    int stamps = 0;
    FinishedCallQueue queue(
        [&](FinishedCall& call) {
            ++stamps;
            call.endTime = Clock::current().now();
            call.phoneLineName = currentLine;
        },
        [&](FinishedCall& call) { return log(call); });

    queue.push(connection("A"));
    queue.push(connection("B"));
    log.failing = true;
    FinishedCallQueue::DrainResult drained = queue.drain();
    EXPECT_EQ(drained.logged, 0u);
    EXPECT_EQ(drained.waiting, 2u);
    EXPECT_EQ(drained.message, kCallNotLoggedText);
    EXPECT_EQ(log.attempts, 1); // B waits behind A

    // Later heartbeats: the user is told only once in the run.
    clock.advanceSeconds(60);
    currentLine = "Other line";
    queue.push(connection("C"));
    drained = queue.drain();
    EXPECT_EQ(drained.message, "");
    EXPECT_EQ(queue.size(), 3u);

    log.failing = false;
    drained = queue.drain();
    EXPECT_EQ(drained.logged, 3u);
    EXPECT_EQ(drained.waiting, 0u);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(log.written, (std::vector<std::string>{"A", "B", "C"}));
    // Each call keeps the end time and line of its hand-off, however late it
    // is written: B waited behind A, C ended after the line changed.
    const DateTime start = DateTime::fromFields(2000, 1, 3, 10, 0, 0);
    EXPECT_EQ(log.endTimes,
              (std::vector<DateTime>{start, start, start + TimeSpan::fromSeconds(60)}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"BT", "BT", "Other line"}));
    EXPECT_EQ(stamps, 3);

    // Nothing is logged twice.
    EXPECT_EQ(queue.drain().logged, 0u);
    EXPECT_EQ(log.written.size(), 3u);

    // A new failure later in the run is not told again.
    log.failing = true;
    queue.push(connection("D"));
    EXPECT_EQ(queue.drain().message, "");
}

TEST(FinishedCallQueue, ADrainInsideADrainDoesNothing) {
    FakeLog log;
    FinishedCallQueue queue([](FinishedCall&) {}, [&](FinishedCall& call) { return log(call); });
    log.queue = &queue;
    log.drainInside = true;
    queue.push(connection("A"));
    queue.push(connection("B"));
    EXPECT_EQ(queue.drain().logged, 2u);
    EXPECT_EQ(log.written, (std::vector<std::string>{"A", "B"}));
}

} // namespace
} // namespace tollwick
