// Each store operation of the tariff reaches the store file in one rewrite.
#include <gtest/gtest.h>

#include "costing/cost_limits.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/clock.h"
#include "schedule_fixtures.h"
#include "store/config_store.h"
#include "support/file_rewrites.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// Counts how often the store file is rewritten. The counter is created after the set-up, so the
// writes that prepare the phone lines are left out, and each take() counts from the one before.
TEST(ScheduleRewrites, SavingAScheduleAndTheStartUpRolloverAreOneRewriteEach) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    auto store = ConfigStore::openFile(path);
    InitialisePhoneLines(*store);
    AddOtherCallType(*store, "Mobile");
    const ManualClock november(DateTime::fromFields(2026, 11, 20, 9, 0));
    const ManualClock december(DateTime::fromFields(2026, 12, 1, 9, 0));
    test::FileRewrites rewrites(path);
    {
        const ScopedClock clock(november);
        for (const char* type : {"Local Call", "National Call", "Other Call 1"}) {
            RateSchedule schedule = test::DefaultSchedule();
            // With a limit set, saving records the current month as the last reset value, here 11.
            // That is what December is compared with later.
            schedule.setLimitType(kCostLimit);
            schedule.setCostLimit(5.0f);
            schedule.SaveSchedule(*store, "PhoneLine1", type);
            EXPECT_EQ(rewrites.take(), 1) << type;
        }
        for (const char* type : {"Local Call", "National Call", "Other Call 1"})
            RateSchedule::WriteLimitTotals(*store, "PhoneLine1", type, 2.5f,
                                           TimeSpan::fromSeconds(600));
        // One rewrite for each of the three calls, although each call stores a cost and an hours
        // total.
        EXPECT_EQ(rewrites.take(), 3);
    }
    const ScopedClock clock(december);
    // Month 12 differs from the stored 11, so the three totals restart together in a single
    // rewrite.
    CheckLimitPeriods(*store); // three limited call types restart
    EXPECT_EQ(rewrites.take(), 1);
    EXPECT_EQ(store->readString(ScheduleSection("PhoneLine1", "Other Call 1"), "TotalCost", ""),
              "0.00");
}

} // namespace
} // namespace tollwick
