// The single-instance lock and the simulator's folder live where only the
// user can reach them; what others plant in the shared temporary folder or in
// a runtime folder that is not private changes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/sim_remote_access.h"
#include "platform/sim_state.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

class PrivateRuntimeTest : public ::testing::Test {
protected:
    PrivateRuntimeTest() { fs::permissions(shared.path(), fs::perms::all | fs::perms::sticky_bit); }

    // What another user leaves in a folder: a held lock under the old
    // per-user name, a link at the lock and a simulator folder with a call.
    void Plant(const std::string& dir) {
        const std::string lock = dir + "/Tollwick-" + std::to_string(getuid()) + ".lock";
        heldLock = open(lock.c_str(), O_RDWR | O_CREAT, 0666);
        ASSERT_GE(heldLock, 0);
        ASSERT_EQ(flock(heldLock, LOCK_EX), 0);
        ASSERT_EQ(symlink(lock.c_str(), (dir + "/Tollwick.lock").c_str()), 0);
        fs::create_directories(dir + "/tollwick-sim");
        sim::SimConnection planted;
        planted.handle = 1;
        planted.entryName = "Planted";
        ASSERT_TRUE(WriteFileAtomically(dir + "/tollwick-sim/" + sim::ConnectionFileName(1),
                                        sim::FormatSimConnection(planted)));
        fs::permissions(dir + "/tollwick-sim", fs::perms::all);
    }
    ~PrivateRuntimeTest() override {
        if (heldLock >= 0) close(heldLock);
    }

    // The lock is ours alone and the simulator lists nothing planted.
    void ExpectNothingPlantedIsUsed() {
        const std::string lockPath = InstanceLock::defaultPath();
        ASSERT_FALSE(lockPath.empty());
        EXPECT_EQ(lockPath.rfind(shared.path(), 0), std::string::npos) << lockPath;
        InstanceLock lock;
        EXPECT_EQ(lock.acquire(lockPath), InstanceLock::Result::Acquired);
        const std::string simDir = sim::SimStateDir();
        EXPECT_EQ(simDir.rfind(shared.path(), 0), std::string::npos) << simDir;
        EXPECT_TRUE(IsPrivateDirectory(DirectoryOf(simDir))) << simDir;
        SimRemoteAccess access(simDir);
        std::vector<RemoteConnectionInfo> buffer(4);
        std::size_t count = 0;
        EXPECT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
        EXPECT_EQ(count, 0u);
    }

    TempDir home, shared;
    ScopedEnv homeVar{"HOME", home.path().c_str()};
    ScopedEnv data{"XDG_DATA_HOME", nullptr};
    ScopedEnv tmp{"TMPDIR", shared.path().c_str()};
    ScopedEnv noSimDir{"TOLLWICK_SIM_DIR", nullptr};
    int heldLock = -1;
};

TEST_F(PrivateRuntimeTest, WithoutARuntimeFolderTheDataFolderHoldsOne) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    Plant(shared.path());
    ExpectNothingPlantedIsUsed();
    EXPECT_EQ(PrivateRuntimeDir(), home.path() + "/.local/share/Tollwick/run");
    struct stat st {};
    ASSERT_EQ(stat(PrivateRuntimeDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrivateRuntimeTest, ARuntimeFolderOthersCanReachIsNotUsed) {
    // Open to all, a link to a private folder, another user's folder.
    const std::string open = shared.file("open");
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    Plant(open);
    TempDir target;
    const std::string link = shared.file("link");
    fs::create_directory_symlink(target.path(), link);
    std::vector<std::string> runtimes{open, link};
    TempDir others;
    if (geteuid() == 0 && chown(others.path().c_str(), 65534, 65534) == 0)
        runtimes.push_back(others.path());
    for (const std::string& dir : runtimes) {
        SCOPED_TRACE(dir);
        ScopedEnv runtime("XDG_RUNTIME_DIR", dir.c_str());
        EXPECT_FALSE(IsPrivateDirectory(dir));
        ExpectNothingPlantedIsUsed();
    }
    // A private runtime folder is used as it is.
    TempDir own;
    ScopedEnv runtime("XDG_RUNTIME_DIR", own.path().c_str());
    EXPECT_EQ(PrivateRuntimeDir(), own.path());
    EXPECT_EQ(InstanceLock::defaultPath(), own.path() + "/Tollwick.lock");
    EXPECT_EQ(sim::SimStateDir(), own.path() + "/tollwick-sim");
}

TEST_F(PrivateRuntimeTest, OurOwnFolderLeftOpenIsNarrowed) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const std::string own = home.path() + "/.local/share/Tollwick/run";
    fs::create_directories(own);
    fs::permissions(own, fs::perms::all);
    EXPECT_EQ(PrivateRuntimeDir(), own);
    EXPECT_TRUE(IsPrivateDirectory(own));
    // A link planted in its place is not followed.
    fs::remove(own);
    TempDir target;
    fs::create_directory_symlink(target.path(), own);
    EXPECT_EQ(PrivateRuntimeDir(), "");
    EXPECT_EQ(InstanceLock::defaultPath(), "");
}

} // namespace
} // namespace tollwick
