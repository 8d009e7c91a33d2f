/*
 * Exercises InstanceLock on real files in a temporary directory: two holders shutting each other
 * out, a holder that is killed, odd things standing at the lock's path, and the default path taken
 * from the environment. The outcome is read from the three results of acquire(), and from held()
 * and error(). Some tests put both holders in one process, so a lock that shut out only other
 * processes would not pass.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/instance_lock.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstReleases) {
    TempDir dir;
    const std::string path = dir.file("Tollwick.lock");
    InstanceLock first;
    ASSERT_EQ(first.acquire(path), InstanceLock::Result::Acquired);
    InstanceLock second;
    EXPECT_EQ(second.acquire(path), InstanceLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.acquire(path), InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, AKilledHolderNeverBlocksTheNextStart) {
    TempDir dir;
    const std::string path = dir.file("Tollwick.lock");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock;
        const char ok = lock.acquire(path) == InstanceLock::Result::Acquired ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
        // The child holds the lock until the signal ends it. Leaving the test body here would run
        // the lock's destructor and then the remaining tests in the child as well.
        pause();
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried the lock, so the acquire below cannot run ahead of it.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    InstanceLock mine;
    EXPECT_EQ(mine.acquire(path), InstanceLock::Result::HeldElsewhere);
    kill(child, SIGKILL);
    // Once the child is reaped its descriptors are closed, so the second try does not race with
    // its exit.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(mine.acquire(path), InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, APlantedLinkIsReplacedNeverFollowed) {
    TempDir dir;
    const std::string target = dir.file("elsewhere");
    const std::string link = dir.file("Tollwick.lock");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(link), InstanceLock::Result::Acquired);
    EXPECT_NE(access(target.c_str(), F_OK), 0) << "the link's target must not be created";
    struct stat st {};
    // lstat looks at the path itself; stat would follow a link that was still there.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    InstanceLock second;
    EXPECT_EQ(second.acquire(link), InstanceLock::Result::HeldElsewhere);
}

TEST(InstanceLockTest, WhatCannotBeReplacedOrCreatedIsUnavailableWithAReason) {
    TempDir dir;
    const std::string path = dir.file("Tollwick.lock");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    // With something inside, the folder can be neither removed by rmdir nor replaced by renaming a
    // file over it.
    ASSERT_EQ(mkdir((path + "/inside").c_str(), 0700), 0);
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(path), InstanceLock::Result::Unavailable);
    EXPECT_NE(lock.error().find(path), std::string::npos) << lock.error();
    EXPECT_EQ(lock.acquire(dir.file("missing/Tollwick.lock")), InstanceLock::Result::Unavailable);
    EXPECT_NE(lock.error().find("missing"), std::string::npos) << lock.error();
    EXPECT_EQ(lock.acquire(""), InstanceLock::Result::Unavailable);
    EXPECT_FALSE(lock.error().empty());
}

TEST(InstanceLockTest, DefaultPathIsPerUser) {
    TempDir runtimeDir, home;
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeDir.path().c_str());
        EXPECT_EQ(InstanceLock::defaultPath(), runtimeDir.path() + "/Tollwick.lock");
    }
    // With neither XDG variable set, the path is built below HOME.
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv homeVar("HOME", home.path().c_str());
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(InstanceLock::defaultPath(),
              home.path() + "/.local/share/Tollwick/run/Tollwick.lock");
}

} // namespace
} // namespace tollwick
