/*
 * Drives PppdRemoteAccess through whole calls: it finds running pppds by their pid files, reports
 * each link's state, hangs up, and reads phone numbers from peer files. Most tests lay out run,
 * proc, interface and peer files with the fixture, build the backend from settings, and enumerate
 * to get the handles that the state, hang-up and origin calls take. After a change the tests
 * enumerate again before they read a state, and reading Disconnected uses that handle up, so the
 * order of the checks matters. DialledNumberIn is tested directly on chat text. One test, for root
 * only, replaces the laid-out files with a child process and interfaces in a network namespace of
 * its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/pppd_remote_access.h"
#include "pppd_fixture.h"
#include "support/temp_dir.h"

// POSIX leaves it to the program to declare environ. PrivateNetwork::Ip hands it on to its child,
// while FakePppd builds an environment of its own.
extern char** environ;

namespace tollwick {
namespace {

namespace fs = std::filesystem;
using namespace remote_state;
using test::PppdFixtureTest;
using test::WriteText;

TEST_F(PppdFixtureTest, ConnectionsComeFromPidFilesOfRunningPppds) {
    Process(4242, "pppd", {"/usr/sbin/pppd", "call", "myisp"});
    WriteText(settings.pppDir + "/peers/myisp", "# my provider\n/dev/ttyS0\n115200\n");
    PidFile("ppp0.pid", "4242\n");
    // No "call" here: the entry name "dsl" comes from linkname, and the device eth0 from the
    // "nic-eth0" argument with its prefix taken off.
    Process(4343, "pppd", {"pppd", "plugin", "rp-pppoe.so", "nic-eth0", "linkname", "dsl"});
    PidFile("ppp-dsl.pid", "4343\nppp1\n");
    // ifname: the pid file is named after the interface.
    Process(4444, "pppd", {"pppd", "call", "dsl0"});
    Interface("dsl0", "0x1090");
    PidFile("dsl0.pid", "4444\n");
    // PPPoE with the Ethernet card as a bare word of the peer file.
    Process(4545, "pppd", {"pppd", "call", "dsl-provider"});
    PidFile("ppp2.pid", "4545\n");
    // Stale pid files: a pid that is no pppd, a pid with no process, junk,
    // a pid file of another daemon.
    Process(5555, "bash", {"bash"});
    PidFile("ppp3.pid", "5555\n");
    PidFile("ppp4.pid", "6666\n");
    PidFile("ppp5.pid", "not a pid\n");
    // Both files hold the pid of a live pppd, so a check of the process alone would accept them;
    // they must still add no second entry for 4242.
    PidFile("pppoe.conf.pid", "4242\n");
    PidFile("sshd.pid", "4242\n");

    PppdRemoteAccess access(settings);
    std::vector<RemoteConnectionInfo> none;
    std::size_t count = 0;
    // An empty buffer is the way to ask for the size: the call fails with kBufferTooSmall but
    // still sets count to the number of connections, here the four good pid files out of nine.
    EXPECT_EQ(access.EnumConnections(std::span<RemoteConnectionInfo>(none), count),
              remote_error::kBufferTooSmall);
    EXPECT_EQ(count, 4u);

    std::vector<RemoteConnectionInfo> found = Enumerate(access);
    ASSERT_EQ(found.size(), 4u);
    // Compared by index, so the order of the enumeration is checked too. The test writes peer
    // files for myisp alone; the devices of dsl0 and dsl-provider rest on what the fixture has set
    // up.
    struct Expected {
        const char* entry;
        const char* type;
        const char* device;
    } expected[] = {{"myisp", "modem", "/dev/ttyS0"},
                    {"dsl", "PPPoE", "eth0"},
                    {"dsl0", "PPPoE", "eth1"},
                    {"dsl-provider", "PPPoE", "eth0"}};
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].entry);
        EXPECT_EQ(found[i].entryName, expected[i].entry);
        EXPECT_EQ(found[i].deviceType, expected[i].type);
        EXPECT_EQ(found[i].deviceName, expected[i].device);
    }
    EXPECT_EQ(State(access, found[0].handle), kConnectDevice);   // no ppp0 yet
    EXPECT_EQ(State(access, found[2].handle), kDeviceConnected); // dsl0 is there, down
}

TEST_F(PppdFixtureTest, StateFollowsTheInterfaceAndTheProcess) {
    Process(100, "pppd", {"pppd", "call", "isp", "/dev/ttyUSB0"});
    PidFile("ppp-isp.pid", "100\n");
    PppdRemoteAccess access(settings);
    std::vector<RemoteConnectionInfo> found = Enumerate(access);
    ASSERT_EQ(found.size(), 1u);
    // Kept across the enumerations below, which must go on using the same handle for the same link
    // until it goes down.
    const RemoteHandle handle = found[0].handle;

    EXPECT_LT(State(access, handle), kDeviceConnected); // dialling: no interface yet
    // pppd names the interface in its link pid file once it has one.
    PidFile("ppp-isp.pid", "100\nppp0\n");
    Interface("ppp0", "0x1090");
    Enumerate(access);
    EXPECT_EQ(State(access, handle), kDeviceConnected);
    // Only the flags change, with the same process and pid file, so the step from kDeviceConnected
    // to kConnected can come from nothing but the interface.
    Interface("ppp0", "0x10d1");
    Enumerate(access);
    EXPECT_EQ(State(access, handle), kConnected);
    // Down again: that link is Disconnected once, then released; the pppd's
    // next link dials.
    Interface("ppp0", "0x1090");
    found = Enumerate(access);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].handle, handle);
    // The two reads must stay in this order: the first one returns kDisconnected and releases the
    // handle, so the second finds it unknown. State gives an error as a negative number, which
    // keeps it apart from real states.
    EXPECT_EQ(State(access, handle), kDisconnected);
    EXPECT_EQ(State(access, handle), -static_cast<int32_t>(remote_error::kInvalidHandle));
    const RemoteHandle next = found[1].handle;
    EXPECT_NE(next, handle);
    EXPECT_EQ(State(access, next), kConnectDevice);
    // The old interface is not the next link's.
    Enumerate(access);
    // ppp0 still exists and is down, which gave the first link kDeviceConnected. The new link must
    // stay at kConnectDevice through a further enumeration, or it would seem to have a device it
    // has not opened.
    EXPECT_EQ(State(access, next), kConnectDevice);

    // The process ends: released, and gone from the enumeration.
    EndProcess(100);
    EXPECT_TRUE(Enumerate(access).empty());
    EXPECT_EQ(State(access, next), -static_cast<int32_t>(remote_error::kInvalidHandle));
    EXPECT_EQ(State(access, 999), -static_cast<int32_t>(remote_error::kInvalidHandle));
}

TEST_F(PppdFixtureTest, HangUpSignalsOnlyTheTrackedProcess) {
    // The last argument is the process's start time. Together with the pid it tells this pppd from
    // a later process that is given the same number.
    Process(200, "pppd", {"pppd", "call", "isp"}, 5000);
    PidFile("ppp0.pid", "200\n");
    PppdRemoteAccess access(settings);
    std::vector<RemoteConnectionInfo> found = Enumerate(access);
    ASSERT_EQ(found.size(), 1u);
    const RemoteHandle handle = found[0].handle;
    EXPECT_EQ(access.HangUp(handle), remote_error::kSuccess);
    EXPECT_EQ(signals, (std::vector<std::pair<pid_t, int>>{{200, SIGTERM}}));

    // The pid now belongs to another process (a later start, or no pppd).
    Process(200, "pppd", {"pppd", "call", "isp"}, 9000);
    // Same pid, name and arguments, but start 9000 in place of 5000: the handle must not reach the
    // newcomer.
    EXPECT_EQ(access.HangUp(handle), remote_error::kInvalidHandle);
    // Here the start time matches again and only the name differs, so the start time alone is not
    // enough to accept a process.
    Process(200, "sshd", {"sshd"}, 5000);
    EXPECT_EQ(access.HangUp(handle), remote_error::kInvalidHandle);
    EXPECT_EQ(access.HangUp(12345), remote_error::kInvalidHandle);
    // The list still holds just the first SIGTERM, so the refused calls returned an error without
    // sending a signal.
    EXPECT_EQ(signals.size(), 1u);
}

// With no pppd running, an unchanged run directory is not read again; a pid
// file added to it, or one rewritten in place, is still seen at once. Both
// with the directory watched and with stamps alone.
TEST_F(PppdFixtureTest, AnIdleRunDirectoryIsReadAgainOnlyWhenItChanges) {
    // One minute back, so that a later write gets a clearly different stamp even where the file
    // system keeps coarse times.
    const auto past = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    auto settle = [&](const std::string& path) { fs::last_write_time(path, past); };
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "stamps");
        // Both passes share the fixture, so files and processes of the watched pass are cleared
        // before the stamps pass. On the first pass there is nothing to end yet for these pids.
        fs::remove_all(settings.runDir);
        fs::create_directories(settings.runDir);
        EndProcess(998);
        EndProcess(700);
        EndProcess(701);
        PidFile("ppp0.pid", "998\n"); // left by a pppd that died
        settle(settings.runDir + "/ppp0.pid");
        // The directory comes after the file was made, since creating an entry sets the
        // directory's own time to now. Both must be backdated before the backend takes its first
        // look.
        settle(settings.runDir);
        settings.watchRunDir = watched;
        PppdRemoteAccess access(settings);
        EXPECT_TRUE(Enumerate(access).empty());

        // The pid is in use again, but the run directory is as it was: not read.
        Process(998, "pppd", {"pppd", "call", "hidden"});
        // An empty result is the proof that nothing was read: a fresh look at ppp0.pid would find
        // 998 alive and report "hidden".
        EXPECT_TRUE(Enumerate(access).empty());

        // Rewritten in place by a new pppd.
        Process(700, "pppd", {"pppd", "call", "provider"});
        // Writing to an existing file changes the file's time but not the directory's, so a
        // backend that compared only the directory's stamp would miss this call.
        PidFile("ppp0.pid", "700\n");
        std::vector<RemoteConnectionInfo> found = Enumerate(access);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].entryName, "provider");
        // A new pid file beside it.
        Process(701, "pppd", {"pppd", "call", "gprs"});
        // The opposite case: a new name changes the directory, while ppp0.pid stays as it was and
        // its call must still be listed beside the new one.
        PidFile("ppp1.pid", "701\n");
        EXPECT_EQ(Enumerate(access).size(), 2u);
    }
}

// Under the default backend NetworkManager reports the pppd it started itself.
TEST_F(PppdFixtureTest, APppdStartedByNetworkManagerIsLeftToIt) {
    Process(800, "pppd",
            {"/usr/sbin/pppd", "nodetach", "plugin", "/usr/lib/pppd/2.4.9/nm-pppd-plugin.so",
             "ttyUSB0"});
    PidFile("ppp0.pid", "800\n");
    Process(801, "pppd", {"pppd", "call", "provider"});
    PidFile("ppp1.pid", "801\n");
    // With the flag not yet set both calls count, which shows that the single result below is due
    // to the flag. This backend is a temporary and is gone before the setting changes.
    EXPECT_EQ(Enumerate(*std::make_unique<PppdRemoteAccess>(settings)).size(), 2u);
    settings.skipNetworkManagerPppd = true;
    PppdRemoteAccess access(settings);
    std::vector<RemoteConnectionInfo> found = Enumerate(access);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entryName, "provider");
}

// Pid files that are links to devices, FIFOs, folders or huge files are not
// read; the good ones beside them still are.
TEST_F(PppdFixtureTest, HostilePidFilesAreHarmless) {
    Process(300, "pppd", {"pppd", "call", "isp"});
    PidFile("ppp0.pid", "300\n");
    // Reading /dev/zero never reaches an end, so a reader that followed this link and read the
    // whole file would not return.
    ASSERT_EQ(symlink("/dev/zero", (settings.runDir + "/ppp1.pid").c_str()), 0);
    // The target is a good pid file, so following the link would find the live pid 300 a second
    // time.
    ASSERT_EQ(symlink((settings.runDir + "/ppp0.pid").c_str(),
                      (settings.runDir + "/ppp-linked.pid").c_str()),
              0);
    // A plain open of a FIFO for reading blocks until someone opens it for writing, which nobody
    // does here.
    ASSERT_EQ(mkfifo((settings.runDir + "/ppp2.pid").c_str(), 0600), 0);
    fs::create_directories(settings.runDir + "/ppp3.pid");
    PidFile("ppp4.pid", "300\n");
    // The file still starts with the valid line "300\n" and goes on with zeros up to 200 << 20 =
    // 209,715,200 bytes, so it has to be turned down for its size and not for its first line.
    fs::resize_file(settings.runDir + "/ppp4.pid", 200ull << 20); // sparse: costs no disk
    // A process whose stat is a link to a device is no pppd.
    fs::create_directories(settings.procDir + "/301");
    ASSERT_EQ(symlink("/dev/zero", (settings.procDir + "/301/stat").c_str()), 0);
    PidFile("ppp5.pid", "301\n");

    PppdRemoteAccess access(settings);
    std::vector<RemoteConnectionInfo> found = Enumerate(access);
    // Getting this far also shows that no open or read above blocked. The one entry is the call
    // from ppp0.pid.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entryName, "isp");
}

TEST_F(PppdFixtureTest, OnlyAPppdOfRootsOrTheUsersIsACall) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a process folder away";
    // A stale pid file whose number another user's process named pppd took.
    Process(310, "pppd", {"pppd", "call", "isp"});
    PidFile("ppp0.pid", "310\n");
    // The owner of the process folder stands for the user the process runs as. Only 310 is given
    // away; 311 keeps the test's own user and is the one call expected.
    ASSERT_EQ(chown((settings.procDir + "/310").c_str(), 65534, 65534), 0);
    Process(311, "pppd", {"pppd", "call", "mine"});
    PidFile("ppp1.pid", "311\n");

    PppdRemoteAccess access(settings);
    std::vector<RemoteConnectionInfo> found = Enumerate(access);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entryName, "mine");
}

TEST_F(PppdFixtureTest, PhoneNumberFromThePeerOrItsChatScript) {
    WriteText(settings.pppDir + "/peers/inline",
              "connect \"/usr/sbin/chat -v '' ATDT0845123 CONNECT\"\n");
    // The commented connect line would give 999 if comments were not skipped. The real one leads
    // to a script file, whose lower-case pulse dial "atdp" must be understood as well.
    WriteText(settings.pppDir + "/peers/script", "/dev/ttyS0\n# connect \"chat ATDT999\"\nconnect "
                                                 "\"/usr/sbin/chat -v -f /etc/chatscripts/isp\"\n");
    // The peer file names /etc/chatscripts/isp, but the script is written below the test's root,
    // so the backend has to look for such absolute paths under that root.
    WriteText(root.file("etc/chatscripts/isp"),
              "ABORT BUSY\n'' ATZ\nOK atdp01632960123\nCONNECT ''\n");
    WriteText(settings.pppDir + "/peers/given",
              "connect 'chat -T 0161496 -f /etc/chatscripts/t'\n");
    // The script has only the placeholder \T; chat's -T option in the peer file supplies 0161496,
    // so the number needs both files.
    WriteText(root.file("etc/chatscripts/t"), "OK ATDT\\T\n");
    WriteText(settings.pppDir + "/peers/none", "/dev/ttyS0\n");
    ASSERT_EQ(symlink("/dev/zero", (settings.pppDir + "/peers/zero").c_str()), 0);

    PppdRemoteAccess access(settings);
    // "../peers/inline" leads to a file that exists and has a number, yet must not be found: an
    // entry is a plain name in the peers folder, never a path. "none" differs from "missing" in
    // that the peer exists but dials nothing, which is success with an empty number.
    struct Case {
        const char* entry;
        uint32_t result;
        const char* number;
    } cases[] = {
        {"inline", remote_error::kSuccess, "0845123"},
        {"script", remote_error::kSuccess, "01632960123"},
        {"given", remote_error::kSuccess, "0161496"},
        {"provider", remote_error::kSuccess, "9,01632960123"}, // ATDT9,\T with -T
        {"gprs", remote_error::kSuccess, "*99#"},              // -T is the APN there
        {"none", remote_error::kSuccess, ""},
        {"missing", remote_error::kCannotFindEntry, ""},
        {"zero", remote_error::kCannotFindEntry, ""},
        {"../peers/inline", remote_error::kCannotFindEntry, ""},
        {"..", remote_error::kCannotFindEntry, ""},
        {"", remote_error::kCannotFindEntry, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        PhonebookEntry entry;
        // Filled with junk on purpose: a successful call must reset the fields it has no value
        // for, as the checks at the end of the loop show. After a failure only the result code is
        // checked.
        entry.areaCode = "x";
        entry.options = 1;
        EXPECT_EQ(access.GetEntryProperties(c.entry, entry), c.result);
        if (c.result != remote_error::kSuccess) continue;
        EXPECT_EQ(entry.localPhoneNumber, c.number);
        EXPECT_EQ(entry.areaCode, "");
        EXPECT_EQ(entry.options, 0u);
    }
}

// The number is what follows the D command, wherever it stands in the AT line: "AT&F1S7=60 L0
// DT0123;" gives 0123, without the T and the closing semicolon. Spaces go, while commas, W, * and
// # stay. "WAIT FOR DATA" holds the letters AT inside its words and must not count as a command.
TEST(DialledNumberTest, DialStrings) {
    struct Case {
        const char* text;
        // The value for \T. With "01632 960123" the text ATDT\T gives 01632960123. In the CGDCONT
        // case \T stands outside the dial command, so "apn" does not show up in the number.
        const char* telephone;
        const char* number;
    } cases[] = {
        {"OK ATDT0845123\n", "", "0845123"},
        {"OK 'ATD*99#'\n", "", "*99#"},
        {"OK ATDT9,\\T\n", "01632960123", "9,01632960123"},
        {"OK ATDT\\T\n", "01632 960123", "01632960123"},
        {"OK \"ATDT 01632 960123\"\n", "", "01632960123"},
        {"OK ATDP 123\n", "", "123"},
        {"OK ATX3DT01632960123\n", "", "01632960123"},
        {"OK AT&F1S7=60 L0 DT0123;\n", "", "0123"},
        {"OK AT+CGDCONT=1,\"IP\",\"\\T\"\nOK ATD*99#\n", "apn", "*99#"},
        {"# OK ATDT999\nOK ATZ\n", "", ""},
        {"ATH0\nOK ATDT01,9W123 CONNECT\n", "", "01,9W123"},
        {"WAIT FOR DATA\n", "", ""},
        {"no dial here", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DialledNumberIn(c.text, c.telephone), c.number);
    }
}

// Runs commands inside a private network namespace whose sysfs is mounted at
// a directory of the test, so that the backend reads that namespace's
// interfaces. The namespace and the mount are unnamed: they go with the
// process even when it dies.
class PrivateNetwork {
public:
    // The order matters. The thread enters a new network namespace, mounts sysfs there, and then
    // goes back: a sysfs mount shows the interfaces of the namespace it was mounted from, so the
    // test can read them later from the original one. An early return leaves mounted_ false, which
    // ready() reports. The thread stays in the private mount namespace.
    explicit PrivateNetwork(const std::string& sysDir) {
        original_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (original_ < 0) return;
        // Making the whole tree private keeps the sysfs mount below from spreading to the host
        // where / is a shared mount.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        if (unshare(CLONE_NEWNET) != 0) return;
        ns_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        fs::create_directories(sysDir);
        mounted_ = mount("sysfs", sysDir.c_str(), "sysfs", 0, nullptr) == 0;
        if (mounted_) sysDir_ = sysDir;
        // Reached whether or not the mount worked, so the rest of the test run does not stay cut
        // off from the original network.
        setns(original_, CLONE_NEWNET);
    }
    ~PrivateNetwork() {
        // MNT_DETACH takes the mount out of the tree at once, even while something still has a
        // file open in it.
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
        // posix_spawn wants char* but does not change the strings. The pointers refer to program
        // and args, which both outlive the call.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        const bool spawned =
            posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
        setns(original_, CLONE_NEWNET);
        int status = 0;
        // The wait is skipped when the spawn failed, as there is then no child. A command ended by
        // a signal counts as failed too.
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
        // The script is copied under the name pppd, since the backend goes by the process name;
        // under its own file name it would not be taken for a pppd.
        const std::string program = binDir + "/pppd";
        fs::copy_file(std::string(TOLLWICK_SOURCE_DIR) +
                          "/tests/platform/remote_access_fixtures/fake-pppd.sh",
                      program, fs::copy_options::overwrite_existing);
        fs::permissions(program, fs::perms::owner_all);
        const std::string runVar = "FAKE_PPPD_RUN_DIR=" + runDir;
        // The child gets these two variables only, so nothing set in the test's own environment
        // can change how the script behaves.
        std::vector<char*> envp{const_cast<char*>(runVar.c_str()),
                                const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("call"),
                                const_cast<char*>(peer.c_str()), const_cast<char*>("/dev/ttyS9"),
                                nullptr};
        // After a failed spawn the value of pid_ is not specified, so it is set to 0, which the
        // destructor and the test both take as "no process".
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = 0;
    }
    ~FakePppd() {
        // Ended() comes first because a process that has been reaped no longer owns its pid, and a
        // signal could hit another one. After the kill, waitpid leaves no zombie behind.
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
        // The answer has to be remembered: once the child is reaped, a further waitpid fails and
        // would make it look as if it were still running. pid_ must be above 0 here, since waitpid
        // reads 0 as any child in the caller's process group.
        if (ended_) return true;
        ended_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return ended_;
    }

private:
    pid_t pid_ = 0;
    bool ended_ = false;
};

// Checks at most 200 times with 25 ms in between, so it gives up after about five seconds plus the
// time spent in done.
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
    // Declared after dir so that it is destroyed first and sysfs is unmounted before the folder
    // that holds it goes away.
    PrivateNetwork network(dir.file("sys"));
    if (!network.ready())
        GTEST_SKIP() << "network namespaces or sysfs mounts are not available here";

    // procDir keeps its default, unlike in the fixture tests, because this pppd is a real process.
    PppdSettings settings;
    settings.runDir = dir.file("run");
    settings.netDir = dir.file("sys/class/net");
    settings.pppDir = dir.file("etc/ppp");
    fs::create_directories(settings.runDir);
    WriteText(settings.pppDir + "/peers/isp", "connect \"chat '' ATDT01632960999 CONNECT\"\n");
    PppdRemoteAccess access(settings);

    FakePppd pppd(dir.file("bin"), settings.runDir, "isp");
    ASSERT_GT(pppd.pid(), 0);
    std::vector<RemoteConnectionInfo> buffer(4);
    std::size_t count = 0;
    // The child needs time to start and write its pid file, so the enumeration is repeated until
    // the call shows up.
    ASSERT_TRUE(WaitFor([&] { return access.EnumConnections(buffer, count) == 0 && count == 1; }));
    const RemoteHandle handle = buffer[0].handle;
    EXPECT_EQ(buffer[0].entryName, "isp");
    EXPECT_EQ(buffer[0].deviceName, "/dev/ttyS9");
    PhonebookEntry entry;
    ASSERT_EQ(access.GetEntryProperties("isp", entry), remote_error::kSuccess);
    EXPECT_EQ(entry.localPhoneNumber, "01632960999");

    // Enumerates first so that the status reflects the interface as it is now. It also refills
    // buffer and count, which the checks after a state() call rely on.
    auto state = [&](RemoteHandle h) {
        access.EnumConnections(buffer, count);
        RemoteConnectionStatus status;
        const uint32_t result = access.GetConnectStatus(h, status);
        return result == 0 ? status.state : -static_cast<int32_t>(result);
    };
    EXPECT_LT(state(handle), kDeviceConnected);
    // A veth device merely carries the name ppp0, as the backend looks an interface up by name.
    // Such devices come in pairs, hence the peer, and a new one is down, which is the
    // kDeviceConnected case.
    ASSERT_TRUE(network.Ip({"link", "add", "ppp0", "type", "veth", "peer", "name", "ppp0peer"}));
    EXPECT_EQ(state(handle), kDeviceConnected);
    ASSERT_TRUE(network.Ip({"link", "set", "ppp0", "up"}));
    EXPECT_EQ(state(handle), kConnected);
    ASSERT_TRUE(network.Ip({"link", "set", "ppp0", "down"}));
    EXPECT_EQ(state(handle), kDisconnected);
    ASSERT_EQ(count, 2u);
    // Taken now, because the next state() call overwrites buffer. Entry 0 is the link that went
    // down, entry 1 the one the same pppd would dial next.
    const RemoteHandle next = buffer[1].handle;

    EXPECT_EQ(access.HangUp(next), remote_error::kSuccess);
    // Ended() also reaps the child. Until then a finished process remains in /proc as a zombie,
    // and the checks below need it gone.
    ASSERT_TRUE(WaitFor([&] { return pppd.Ended(); }));
    EXPECT_EQ(state(next), -static_cast<int32_t>(remote_error::kInvalidHandle));
    EXPECT_FALSE(fs::exists(settings.runDir + "/ppp0.pid"));
    EXPECT_EQ(count, 0u);
}

// Each link is one identity; it came up at the later of the process's start
// and its pid file's last change.
TEST_F(PppdFixtureTest, ALinkTellsItsIdentityAndWhenItCameUp) {
    // Process start times are given in clock ticks since boot, so the seconds in the table are
    // multiplied by this. With 100 ticks per second, 1000 seconds become 100000.
    const long ticks = sysconf(_SC_CLK_TCK);
    // Must stay equal to the btime value written to the stat file in the loop, as the expected
    // start time is worked out from it.
    const long long booted = 1'797'000'000;
    struct Case {
        const char* name;
        bool bootTime;          // /proc/stat has its btime line
        long long processStart; // seconds after boot
        long long pidFileAge;   // seconds before now
        bool upAtPidFile;       // else at the process's start
    } cases[] = {
        {"a redial's pid file is newer than the process", true, 1000, 60, true},
        {"a pid file older than its process (reused)", true, 1000 + 10'000'000, 60, false},
        {"no boot time: the pid file tells", false, 1000, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(settings.procDir);
        std::filesystem::remove_all(settings.runDir);
        std::filesystem::create_directories(settings.runDir);
        // Without btime, ticks since boot cannot be turned into a time of day, so the third case
        // has only the pid file to go by.
        if (c.bootTime) WriteText(settings.procDir + "/stat", "cpu 1 2 3\nbtime 1797000000\n");
        Process(100, "pppd", {"pppd", "call", "isp"},
                static_cast<unsigned long long>(c.processStart * ticks));
        PidFile("ppp0.pid", "100\n");
        const long long pidFileSeconds = static_cast<long long>(time(nullptr)) - c.pidFileAge;
        const timespec stamp[2] = {{pidFileSeconds, 0}, {pidFileSeconds, 0}};
        // Has to follow PidFile, because writing the file sets its time to now. The second element
        // of stamp is the modification time, the first the access time.
        ASSERT_EQ(utimensat(AT_FDCWD, (settings.runDir + "/ppp0.pid").c_str(), stamp, 0), 0);
        Interface("ppp0", "0x10d1", 7);
        PppdRemoteAccess access(settings);
        const std::vector<RemoteConnectionInfo> found = Enumerate(access);
        ASSERT_EQ(found.size(), 1u);
        ConnectionOrigin origin;
        ASSERT_EQ(access.GetConnectionOrigin(found[0].handle, origin), remote_error::kSuccess);
        // Made of the pid, the start in ticks and the interface's index 7: at 100 ticks per second
        // the first case gives "pppd:100:100000:7". A reused pid or a recreated interface thus
        // gives another identity.
        EXPECT_EQ(origin.identity, "pppd:100:" + std::to_string(c.processStart * ticks) + ":7");
        ASSERT_TRUE(origin.upSince.has_value());
        // The pid file's time is allowed one second either way. The process's start is compared
        // exactly, as it is pure arithmetic: in the second case 1,797,000,000 + 10,001,000 =
        // 1,807,001,000.
        if (c.upAtPidFile)
            EXPECT_NEAR(static_cast<double>(origin.upSince->seconds),
                        static_cast<double>(pidFileSeconds), 1.0);
        else
            EXPECT_EQ(origin.upSince->seconds, booted + c.processStart);
        EXPECT_EQ(access.GetConnectionOrigin(found[0].handle + 100, origin),
                  remote_error::kInvalidHandle);
    }
}

} // namespace
} // namespace tollwick
