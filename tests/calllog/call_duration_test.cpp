/*
 * Checks that CallDuration gives the time that really passed when a clock change falls within a
 * call, from the segments where they are valid and from the local times otherwise.
 */
#include "calllog/call_duration.h"

#include <gtest/gtest.h>

#include "support/time_zone.h"

namespace tollwick {
namespace {

TEST(CallDuration, TheSecondsThatPassedAcrossClockChanges) {
    test::ScopedTimeZone london("Europe/London");
    auto at = [](int month, int day, int hour, int minute) {
        return DateTime::fromFields(2024, month, day, hour, minute);
    };
    const CallSegment twoHours{TimeSpan::fromSeconds(7200), 1.2f, 3};
    // Its status is Invalid, so its value must not be taken for the length of the call.
    const CallSegment damaged{TimeSpan{1.0, DateTimeStatus::Invalid}, 0.0f, 3};
    struct Case {
        const char* name;
        DateTime start;
        DateTime end;
        std::vector<CallSegment> segments;
        long long seconds;
    };
    // On 27 October 01:30 comes twice, so the local times 00:30 to 01:30 could mean 3600 seconds
    // or 7200, and the segments decide. 01:50 to 01:10 reads as minus 2400 seconds, and the
    // repeated hour makes it 1200. In January there is no such hour to add, so the result stays
    // negative.
    const Case cases[] = {
        {"an ordinary call", at(1, 15, 10, 0), at(1, 15, 10, 30), {}, 1800},
        {"autumn, 00:30 BST to 01:30 GMT by its segments",
         at(10, 27, 0, 30),
         at(10, 27, 1, 30),
         {twoHours},
         7200},
        {"autumn, 01:50 BST to 01:10 GMT without segments",
         at(10, 27, 1, 50),
         at(10, 27, 1, 10),
         {},
         1200},
        {"spring, 00:30 GMT to 02:30 BST", at(3, 31, 0, 30), at(3, 31, 2, 30), {}, 3600},
        {"damaged segments: the local times", at(3, 31, 0, 30), at(3, 31, 2, 30), {damaged}, 3600},
        {"clock set back outside a change", at(1, 15, 10, 0), at(1, 15, 9, 0), {}, -3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallDuration(c.start, c.end, c.segments).totalSecondsRounded(), c.seconds);
    }
}

} // namespace
} // namespace tollwick
