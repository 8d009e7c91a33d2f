#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/pppd_remote_access.h"
#include "support/temp_dir.h"

extern char** environ;

namespace tollwick {
namespace {

namespace fs = std::filesystem;
using namespace remote_state;

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// "PID (COMM) S ..." with the start time as field 22.
std::string StatLine(int pid, const std::string& comm, unsigned long long startTime) {
    std::string line = std::to_string(pid) + " (" + comm + ") S";
    for (int field = 4; field < 22; ++field) line += " 0";
    return line + " " + std::to_string(startTime) + " 0 0\n";
}

// A fixture tree standing in for /run, /proc, /sys/class/net and /etc/ppp.
class PppdFixtureTest : public ::testing::Test {
protected:
    PppdFixtureTest() {
        settings.runDir = root.file("run");
        settings.procDir = root.file("proc");
        settings.netDir = root.file("net");
        settings.pppDir = root.file("etc/ppp");
        settings.fileRoot = root.path();
        settings.sendSignal = [this](pid_t pid, int sig) {
            signals.emplace_back(pid, sig);
            return 0;
        };
        fs::create_directories(settings.runDir);
    }

    void Process(int pid, const std::string& comm, const std::vector<std::string>& args,
                 unsigned long long startTime = 1000) {
        WriteText(settings.procDir + "/" + std::to_string(pid) + "/stat",
                  StatLine(pid, comm, startTime));
        std::string cmdline;
        for (const std::string& a : args) cmdline += a + '\0';
        WriteText(settings.procDir + "/" + std::to_string(pid) + "/cmdline", cmdline);
    }
    void Interface(const std::string& name, const std::string& flags) {
        WriteText(settings.netDir + "/" + name + "/flags", flags + "\n");
    }
    std::vector<RemoteConnectionInfo> Enumerate(PppdRemoteAccess& access) {
        std::vector<RemoteConnectionInfo> buffer(8);
        std::size_t count = 0;
        EXPECT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
        buffer.resize(count);
        return buffer;
    }
    int32_t State(PppdRemoteAccess& access, RemoteHandle handle) {
        RemoteConnectionStatus status;
        const uint32_t result = access.GetConnectStatus(handle, status);
        return result == remote_error::kSuccess ? status.state : -static_cast<int32_t>(result);
    }

    test::TempDir root;
    PppdSettings settings;
    std::vector<std::pair<pid_t, int>> signals;
};

TEST_F(PppdFixtureTest, ConnectionsComeFromPidFilesOfRunningPppds) {
    Process(4242, "pppd", {"/usr/sbin/pppd", "call", "myisp"});
    WriteText(settings.pppDir + "/peers/myisp", "# my provider\n/dev/ttyS0\n115200\n");
    WriteText(settings.runDir + "/ppp0.pid", "4242\n");
    Process(4343, "pppd", {"pppd", "plugin", "rp-pppoe.so", "nic-eth0", "linkname", "dsl"});
    WriteText(settings.runDir + "/ppp-dsl.pid", "4343\nppp1\n");
    // Stale pid files: a pid that is no pppd, a pid with no process, junk.
    Process(5555, "bash", {"bash"});
    WriteText(settings.runDir + "/ppp2.pid", "5555\n");
    WriteText(settings.runDir + "/ppp3.pid", "6666\n");
    WriteText(settings.runDir + "/ppp4.pid", "not a pid\n");
    WriteText(settings.runDir + "/pppoe.conf.pid", "4242\n");

    PppdRemoteAccess access(settings);
    std::vector<RemoteConnectionInfo> none;
    std::size_t count = 0;
    EXPECT_EQ(access.EnumConnections(std::span<RemoteConnectionInfo>(none), count),
              remote_error::kBufferTooSmall);
    EXPECT_EQ(count, 2u);

    std::vector<RemoteConnectionInfo> found = Enumerate(access);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].handle, 4242u);
    EXPECT_EQ(found[0].entryName, "myisp");
    EXPECT_EQ(found[0].deviceType, "modem");
    EXPECT_EQ(found[0].deviceName, "/dev/ttyS0");
    EXPECT_EQ(found[1].handle, 4343u);
    EXPECT_EQ(found[1].entryName, "dsl");
    EXPECT_EQ(found[1].deviceType, "PPPoE");
    EXPECT_EQ(found[1].deviceName, "eth0");
}

TEST_F(PppdFixtureTest, StateFollowsTheInterfaceAndTheProcess) {
    Process(100, "pppd", {"pppd", "call", "isp", "/dev/ttyUSB0"});
    WriteText(settings.runDir + "/ppp-isp.pid", "100\n");
    PppdRemoteAccess access(settings);
    ASSERT_EQ(Enumerate(access).size(), 1u);

    EXPECT_LT(State(access, 100), kDeviceConnected); // dialling: no interface yet
    // pppd names the interface in its link pid file once it has one.
    WriteText(settings.runDir + "/ppp-isp.pid", "100\nppp0\n");
    Interface("ppp0", "0x1090");
    Enumerate(access);
    EXPECT_EQ(State(access, 100), kDeviceConnected);
    Interface("ppp0", "0x10d1");
    EXPECT_EQ(State(access, 100), kConnected);
    Interface("ppp0", "0x1090");
    EXPECT_EQ(State(access, 100), kDisconnected);
    fs::remove_all(settings.netDir + "/ppp0");
    EXPECT_EQ(State(access, 100), kDisconnected);

    // The process ends: released, and gone from the enumeration.
    fs::remove_all(settings.procDir + "/100");
    EXPECT_EQ(State(access, 100), -static_cast<int32_t>(remote_error::kInvalidHandle));
    EXPECT_TRUE(Enumerate(access).empty());
    EXPECT_EQ(State(access, 999), -static_cast<int32_t>(remote_error::kInvalidHandle));
}

TEST_F(PppdFixtureTest, HangUpSignalsOnlyTheTrackedProcess) {
    Process(200, "pppd", {"pppd", "call", "isp"}, 5000);
    WriteText(settings.runDir + "/ppp0.pid", "200\n");
    PppdRemoteAccess access(settings);
    Enumerate(access);
    EXPECT_EQ(access.HangUp(200), remote_error::kSuccess);
    EXPECT_EQ(signals, (std::vector<std::pair<pid_t, int>>{{200, SIGTERM}}));

    // The pid now belongs to another process (a later start, or no pppd).
    Process(200, "pppd", {"pppd", "call", "isp"}, 9000);
    EXPECT_EQ(access.HangUp(200), remote_error::kInvalidHandle);
    Process(200, "sshd", {"sshd"}, 5000);
    EXPECT_EQ(access.HangUp(200), remote_error::kInvalidHandle);
    EXPECT_EQ(access.HangUp(12345), remote_error::kInvalidHandle);
    EXPECT_EQ(signals.size(), 1u);
}

TEST_F(PppdFixtureTest, PhoneNumberFromThePeerOrItsChatScript) {
    WriteText(settings.pppDir + "/peers/inline",
              "connect \"/usr/sbin/chat -v '' ATDT0845123 CONNECT\"\n");
    WriteText(settings.pppDir + "/peers/script", "/dev/ttyS0\n# connect \"chat ATDT999\"\nconnect "
                                                 "\"/usr/sbin/chat -v -f /etc/chatscripts/isp\"\n");
    WriteText(root.file("etc/chatscripts/isp"),
              "ABORT BUSY\n'' ATZ\nOK atdp01632960123\nCONNECT ''\n");
    WriteText(settings.pppDir + "/peers/given",
              "connect 'chat -T 0161496 -f /etc/chatscripts/t'\n");
    WriteText(root.file("etc/chatscripts/t"), "OK ATDT\\T\n");
    WriteText(settings.pppDir + "/peers/none", "/dev/ttyS0\n");

    PppdRemoteAccess access(settings);
    struct Case {
        const char* entry;
        uint32_t result;
        const char* number;
    } cases[] = {
        {"inline", remote_error::kSuccess, "0845123"},
        {"script", remote_error::kSuccess, "01632960123"},
        {"given", remote_error::kSuccess, "0161496"},
        {"none", remote_error::kSuccess, ""},
        {"missing", remote_error::kCannotFindEntry, ""},
        {"../peers/inline", remote_error::kCannotFindEntry, ""},
        {"..", remote_error::kCannotFindEntry, ""},
        {"", remote_error::kCannotFindEntry, ""},
    };
    for (const Case& c : cases) {
        PhonebookEntry entry;
        entry.areaCode = "x";
        entry.options = 1;
        EXPECT_EQ(access.GetEntryProperties(c.entry, entry), c.result) << c.entry;
        if (c.result != remote_error::kSuccess) continue;
        EXPECT_EQ(entry.localPhoneNumber, c.number) << c.entry;
        EXPECT_EQ(entry.areaCode, "") << c.entry;
        EXPECT_EQ(entry.options, 0u) << c.entry;
    }
}

TEST(DialledNumberTest, DialStrings) {
    struct Case {
        const char* text;
        const char* number;
    } cases[] = {
        {"OK ATDT0845123\n", "0845123"},
        {"OK 'ATD*99#'\n", "*99#"},
        {"OK ATDP 123\n", ""},
        {"# OK ATDT999\nOK ATZ\n", ""},
        {"ATH0\nOK ATDT01,9W123 CONNECT\n", "01,9W123"},
        {"no dial here", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DialledNumberIn(c.text), c.number) << c.text;
}

// Runs commands inside a private network namespace whose sysfs is mounted at
// a directory of the test, so that the backend reads that namespace's
// interfaces. The namespace and the mount are unnamed: they go with the
// process even when it dies.
class PrivateNetwork {
public:
    explicit PrivateNetwork(const std::string& sysDir) {
        original_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (original_ < 0) return;
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        if (unshare(CLONE_NEWNET) != 0) return;
        ns_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        fs::create_directories(sysDir);
        mounted_ = mount("sysfs", sysDir.c_str(), "sysfs", 0, nullptr) == 0;
        if (mounted_) sysDir_ = sysDir;
        setns(original_, CLONE_NEWNET);
    }
    ~PrivateNetwork() {
        if (mounted_) umount2(sysDir_.c_str(), MNT_DETACH);
        if (ns_ >= 0) close(ns_);
        if (original_ >= 0) close(original_);
    }
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    bool ready() const { return mounted_; }

    // The ip(8) program; empty when it is not installed.
    static std::string IpProgram() {
        for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
            if (access(path, X_OK) == 0) return path;
        return {};
    }

    // An ip(8) command in the namespace; true when it succeeded.
    bool Ip(const std::vector<std::string>& args) {
        const std::string program = IpProgram();
        if (program.empty() || setns(ns_, CLONE_NEWNET) != 0) return false;
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        const bool spawned =
            posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
        setns(original_, CLONE_NEWNET);
        int status = 0;
        return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

private:
    int original_ = -1;
    int ns_ = -1;
    bool mounted_ = false;
    std::string sysDir_;
};

// The fake pppd as a child process, killed at the end whatever happened.
class FakePppd {
public:
    FakePppd(const std::string& binDir, const std::string& runDir, const std::string& peer) {
        fs::create_directories(binDir);
        const std::string program = binDir + "/pppd";
        fs::copy_file(std::string(TOLLWICK_SOURCE_DIR) +
                          "/tests/platform/remote_access_fixtures/fake-pppd.sh",
                      program, fs::copy_options::overwrite_existing);
        fs::permissions(program, fs::perms::owner_all);
        const std::string runVar = "FAKE_PPPD_RUN_DIR=" + runDir;
        std::vector<char*> envp{const_cast<char*>(runVar.c_str()),
                                const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("call"),
                                const_cast<char*>(peer.c_str()), const_cast<char*>("/dev/ttyS9"),
                                nullptr};
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = 0;
    }
    ~FakePppd() {
        if (pid_ > 0 && !Ended()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    FakePppd(const FakePppd&) = delete;
    FakePppd& operator=(const FakePppd&) = delete;

    pid_t pid() const { return pid_; }
    // Reaps the process once it has exited.
    bool Ended() {
        if (ended_) return true;
        ended_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return ended_;
    }

private:
    pid_t pid_ = 0;
    bool ended_ = false;
};

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

TEST(PppdProcessTest, RealPppdAndInterfaceInAPrivateNetwork) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace";
    if (PrivateNetwork::IpProgram().empty()) GTEST_SKIP() << "needs ip(8) from iproute2";
    test::TempDir dir;
    PrivateNetwork network(dir.file("sys"));
    if (!network.ready())
        GTEST_SKIP() << "network namespaces or sysfs mounts are not available here";

    PppdSettings settings;
    settings.runDir = dir.file("run");
    settings.netDir = dir.file("sys/class/net");
    settings.pppDir = dir.file("etc/ppp");
    fs::create_directories(settings.runDir);
    WriteText(settings.pppDir + "/peers/isp", "connect \"chat '' ATDT01632960999 CONNECT\"\n");
    PppdRemoteAccess access(settings);

    FakePppd pppd(dir.file("bin"), settings.runDir, "isp");
    ASSERT_GT(pppd.pid(), 0);
    const RemoteHandle handle = static_cast<RemoteHandle>(pppd.pid());
    std::vector<RemoteConnectionInfo> buffer(4);
    std::size_t count = 0;
    ASSERT_TRUE(WaitFor([&] { return access.EnumConnections(buffer, count) == 0 && count == 1; }));
    EXPECT_EQ(buffer[0].handle, handle);
    EXPECT_EQ(buffer[0].entryName, "isp");
    EXPECT_EQ(buffer[0].deviceName, "/dev/ttyS9");
    PhonebookEntry entry;
    ASSERT_EQ(access.GetEntryProperties("isp", entry), remote_error::kSuccess);
    EXPECT_EQ(entry.localPhoneNumber, "01632960999");

    auto state = [&] {
        RemoteConnectionStatus status;
        const uint32_t result = access.GetConnectStatus(handle, status);
        return result == 0 ? status.state : -static_cast<int32_t>(result);
    };
    EXPECT_LT(state(), kDeviceConnected);
    ASSERT_TRUE(network.Ip({"link", "add", "ppp0", "type", "veth", "peer", "name", "ppp0peer"}));
    EXPECT_EQ(state(), kDeviceConnected);
    ASSERT_TRUE(network.Ip({"link", "set", "ppp0", "up"}));
    EXPECT_EQ(state(), kConnected);
    ASSERT_TRUE(network.Ip({"link", "set", "ppp0", "down"}));
    EXPECT_EQ(state(), kDisconnected);

    EXPECT_EQ(access.HangUp(handle), remote_error::kSuccess);
    ASSERT_TRUE(WaitFor([&] { return pppd.Ended(); }));
    EXPECT_EQ(state(), -static_cast<int32_t>(remote_error::kInvalidHandle));
    EXPECT_FALSE(fs::exists(settings.runDir + "/ppp0.pid"));
    ASSERT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
    EXPECT_EQ(count, 0u);
}

} // namespace
} // namespace tollwick
