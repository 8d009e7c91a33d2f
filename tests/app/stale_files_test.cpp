/*
 * Checks who may clear away the temporary files of a killed writer: a start that gets the instance
 * lock removes them, and one that finds the lock held leaves them to the running copy.
 */
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/instance_lock.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "support/app_fixture.h"

namespace tollwick {
namespace {

class StaleFilesTest : public test::AppFixture {
protected:
    // What a writer killed before its rename leaves beside the store and the log.
    std::vector<std::string> PlantKilledWritersFiles() {
        const std::string log = AppDataDir() + "/Tollwick.log";
        // The folders are made here because nothing has started yet. The checks are EXPECT, since
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(EnsureDirectory(DirectoryOf(StorePath())) && EnsureDirectory(AppDataDir()));
        const std::vector<std::string> files = {StorePath() + ".tmp-k1LLed", log + ".tmp-Pur6ed",
                                                log + ".pending.tmp-Pend1n"};
        for (const auto& file : files) EXPECT_TRUE(WriteFileAtomically(file, "half written"));
        return files;
    }
};

TEST_F(StaleFilesTest, AKilledWritersTemporaryFilesAreGoneAfterTheNextStart) {
    const auto files = PlantKilledWritersFiles();
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    for (const auto& file : files) EXPECT_FALSE(PathExists(file)) << file;
}

TEST_F(StaleFilesTest, ASecondCopyLeavesThemToTheRunningOne) {
    const auto files = PlantKilledWritersFiles();
    InstanceLock running;
    // The test holds the lock that Start tries to take, and so plays the running copy.
    ASSERT_EQ(running.acquire(dir_.file("Tollwick.lock")), InstanceLock::Result::Acquired);
    EXPECT_EQ(Start(), CTollwickApp::StartResult::AlreadyRunning);
    for (const auto& file : files) EXPECT_TRUE(PathExists(file)) << file;
}

} // namespace
} // namespace tollwick
