// The Windows half of the platform layer where it differs from POSIX: the
// known folders, the single-instance mutex (also across processes and past a
// killed holder) and the autostart Run value.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "platform/autostart.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

TEST(WindowsFolders, KnownFoldersUnlessRedirectedAndARuntimeFolderOfTheUsers) {
    test::TempDir dir;
    {
        // The block ends before the data folder is redirected below, so both lookups here see no
        // redirection.
        test::ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        test::ScopedEnv data("XDG_DATA_HOME", nullptr);
        EXPECT_NE(ConfigHome().find("AppData/Roaming"), std::string::npos) << ConfigHome();
        EXPECT_NE(DataHome().find("AppData/Local"), std::string::npos) << DataHome();
    }
    // Redirected so that the run folder is made in the test's folder and not in the user's
    // profile.
    test::ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(PrivateRuntimeDir(), dir.path() + "/Tollwick/run");
    // Nothing in the test makes this folder: PrivateRuntimeDir has to create it, not just name it.
    EXPECT_TRUE(IsPrivateDirectory(dir.path() + "/Tollwick/run"));
    EXPECT_EQ(InstanceLock::defaultPath(), dir.path() + "/Tollwick/run/Tollwick.lock");
    // The root keeps its slash, since "C:" alone means the current folder on that drive.
    EXPECT_EQ(DirectoryOf("C:/x"), "C:/");
    EXPECT_EQ(DirectoryOf("C:\\x\\y"), "C:\\x");
}

TEST(WindowsInstanceLock, OneHolderPerPathAcrossProcessesAndNoneAfterItsDeath) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.lock");
    {
        InstanceLock first;
        ASSERT_EQ(first.acquire(path), InstanceLock::Result::Acquired);
        InstanceLock second;
        // Windows lets the thread that owns a mutex take it again, so waiting on it alone would
        // not refuse this second lock.
        EXPECT_EQ(second.acquire(path), InstanceLock::Result::HeldElsewhere);
        InstanceLock other;
        EXPECT_EQ(other.acquire(dir.file("Other.lock")), InstanceLock::Result::Acquired);
        EXPECT_EQ(test::RunInChild(
                      {path},
                      [](const test::ChildArgs& args) {
                          // The verdict travels as the exit code: 0 when the lock is held
                          // elsewhere, 1 otherwise.
                          InstanceLock lock;
                          return lock.acquire(args[0]) == InstanceLock::Result::HeldElsewhere ? 0
                                                                                              : 1;
                      },
                      "checker"),
                  0);
    }
    // A holder killed while holding it leaves it free.
    test::ChildProcess holder;
    ASSERT_TRUE(holder.StartPart(
        {path},
        [](const test::ChildArgs& args) {
            InstanceLock lock;
            if (lock.acquire(args[0]) != InstanceLock::Result::Acquired) return 1;
            // Keeps the lock in scope far longer than the parent waits, so that the holder ends by
            // the kill.
            std::this_thread::sleep_for(std::chrono::minutes(1));
            return 0;
        },
        "holder"));
    // Time for the child to start and take the lock; asked too early, the next acquire would get
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * test::kProcessStartMs));
    InstanceLock meanwhile;
    EXPECT_EQ(meanwhile.acquire(path), InstanceLock::Result::HeldElsewhere);
    holder.Kill();
    // Waiting also makes sure that the process is gone before the lock is tried again.
    EXPECT_EQ(holder.Wait(), -1);
    InstanceLock after;
    // A killed process runs no destructors, so it is the system that frees the lock here.
    EXPECT_EQ(after.acquire(path), InstanceLock::Result::Acquired);
}

TEST(WindowsAutostart, TheRunValueStartsTheProgramHidden) {
    EXPECT_EQ(AutostartEntryPath(),
              "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Tollwick");
    EXPECT_EQ(QuoteExecArgument("C:\\Program Files\\Tollwick\\tollwick.exe"),
              "\"C:\\Program Files\\Tollwick\\tollwick.exe\"");
    EXPECT_EQ(QuoteExecArgument("C:\\a \"b\"\\"), "\"C:\\a \\\"b\\\"\\\\\"");
    EXPECT_EQ(QuoteExecArgument("bad\nname"), "");

    // A key of the tests' own, so nothing is registered to start at logon; the random number keeps
    // runs apart.
    const std::string key =
        "Software\\Brackwater\\TollwickTests\\Run" + std::to_string(std::random_device{}());
    const std::string entry = "HKEY_CURRENT_USER\\" + key + "\\Tollwick";
    const std::string exe = "C:\\Program Files\\Tollwick \"x\"\\tollwick.exe";
    ASSERT_TRUE(CreateAutostartEntry(exe, entry).ok);
    auto registry = OpenUserRegistry();
    ASSERT_TRUE(registry);
    RegistryValue value;
    ASSERT_EQ(registry->QueryValue(key, "Tollwick", value), 0u);
    EXPECT_EQ(value.type, registry_type::kString);
    // Registry strings are stored with their terminator, and the comparison below is byte by byte.
    const std::string text = AutostartEntryText(exe, entry) + '\0';
    std::string utf16;
    // Each character becomes its byte and a zero byte, little-endian UTF-16, so the terminator
    // becomes two zero bytes.
    for (const char c : text) utf16 += {c, '\0'}; // ASCII
    EXPECT_EQ(value.data, utf16);
    EXPECT_TRUE(DeleteAutostartEntry(entry).ok);
    // Deleting an entry that is already gone is reported as a failure.
    EXPECT_FALSE(DeleteAutostartEntry(entry).ok);
    EXPECT_FALSE(CreateAutostartEntry(exe, "C:/not/a/key").ok);
    // The key's name is new on each run, so keys left behind would pile up.
    registry->DeleteTree(key);
}

} // namespace
} // namespace tollwick
