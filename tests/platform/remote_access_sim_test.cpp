/*
 * Checks the simulated dial-up backend on three levels: the pure rule that turns a call's times
 * into a state, the text form of a call, and the backend that reads such texts from a state
 * directory. Most backend tests go through a fixture that writes one file per call, waits for the
 * change notice, and then queries a backend driven by a hand-set clock. Time therefore moves only
 * when a test changes it, and the expected states are exact to the millisecond. The last part
 * covers how the backend and its directory are picked from names and environment variables.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/atomic_file.h"
#include "platform/remote_access_factory.h"
#include "platform/sim_remote_access.h"
#include "platform/sim_state.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

using namespace remote_state;
using sim::SimConnection;

// Leaves the end time and the failed flag alone, so the call counts as running until a test sets
// endedAtMs.
SimConnection Call(RemoteHandle handle, const std::string& entry, int64_t dialledAt,
                   int64_t connectAfter) {
    SimConnection c;
    c.handle = handle;
    c.entryName = entry;
    c.dialledAtMs = dialledAt;
    c.connectAfterMs = connectAfter;
    return c;
}

TEST(SimStateTest, StateFollowsTheCallsTimeline) {
    // The call connects at 10'000 + 3'000 = 13'000. Its port and device stages share the 3'000 ms
    // before that, so 11'500, halfway, is already past the first stage and 12'999 is the last
    // moment before the device is connected.
    SimConnection dialled = Call(1, "ISP", 10'000, 3'000);
    // With no connect delay the call is connected at the very moment of dialling; even the
    // device-connected stage is skipped.
    SimConnection upBefore = Call(2, "ISP", 10'000, 0);
    SimConnection hungUp = Call(3, "ISP", 10'000, 0);
    // The end time itself already counts as disconnected: 19'999 is connected and 20'000 is not.
    // The call then stays visible for kReleaseDelayMs and has no state from the exact end of that
    // delay.
    hungUp.endedAtMs = 20'000;
    struct Case {
        const SimConnection* call;
        int64_t at;
        std::optional<int32_t> state;
    } cases[] = {
        {&dialled, 10'000, kOpenPort},
        {&dialled, 11'500, kPortOpened},
        {&dialled, 12'999, kConnectDevice},
        {&dialled, 13'000, kDeviceConnected},
        {&dialled, 13'000 + sim::kDeviceConnectedMs, kConnected},
        {&upBefore, 10'000, kConnected},
        {&hungUp, 19'999, kConnected},
        {&hungUp, 20'000, kDisconnected},
        {&hungUp, 20'000 + sim::kReleaseDelayMs - 1, kDisconnected},
        {&hungUp, 20'000 + sim::kReleaseDelayMs, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::SimStateAt(*c.call, c.at), c.state)
            << "handle " << c.call->handle << " at " << c.at;
}

TEST(SimStateTest, FileRoundTripsAndDamagedFilesAreRejected) {
    // The entry name holds the same equals sign that separates key from value in the file, so the
    // value must be taken whole after the first one.
    SimConnection c = Call(7, "Dial = Up", 5, 2000);
    c.areaCode = "0161";
    c.localNumber = "4960000";
    c.useAreaCode = true;
    c.endedAtMs = 9;
    c.failed = true;
    const std::string text = sim::FormatSimConnection(c);
    std::optional<SimConnection> back = sim::ParseSimConnection(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entryName, "Dial = Up");
    EXPECT_EQ(back->areaCode, "0161");
    EXPECT_TRUE(back->useAreaCode);
    EXPECT_EQ(back->endedAtMs, std::optional<int64_t>(9));
    EXPECT_TRUE(back->failed);

    // Each text lacks something a whole file has. The end= line comes last, so a file cut short
    // while being written is told from a complete one by its absence.
    const std::string damaged[] = {
        text.substr(0, text.size() / 2),           // torn
        text.substr(0, text.rfind("end=")),        // no end marker
        "handle=0\nentry=x\ndialled-at=1\nend=\n", // no handle
        "handle=3\nentry=x\ndialled-at=soon\nend=\n",
        "garbage\n",
        "",
    };
    // Printing the text itself names the case that failed, since the array has no labels.
    for (const std::string& d : damaged) EXPECT_FALSE(sim::ParseSimConnection(d)) << d;
}

// The members are built in the order they are declared: the backend takes the directory's path and
// a clock that reads now through this, so both must stand before it.
class SimBackendTest : public ::testing::Test {
protected:
    // The file name is derived from the handle, so writing the same handle again replaces that
    // call. The wait at the end lets the backend hear of the change before the next query; without
    // it a test could read the earlier listing.
    void Write(const SimConnection& c) {
        ASSERT_TRUE(WriteFileAtomically(dir.file(sim::ConnectionFileName(c.handle)),
                                        sim::FormatSimConnection(c)));
        test::AwaitChangeNotices();
    }
    test::TempDir dir;
    int64_t now = 100'000;
    SimRemoteAccess access{dir.path(), [this] { return now; }};
};

TEST_F(SimBackendTest, EnumerationNeedsRoomForEveryLiveCall) {
    Write(Call(2, "B", 0, 0));
    Write(Call(1, "A", 0, 0));
    SimConnection released = Call(3, "C", 0, 0);
    // This is the first moment at which the call has no state any more, so it must be left out
    // although its file is still there.
    released.endedAtMs = now - sim::kReleaseDelayMs;
    Write(released);
    // Strays in the directory are not calls.
    std::ofstream(dir.file("conn-9.tmp")) << "handle=9\n";
    std::ofstream(dir.file("conn-x")) << "";
    std::ofstream(dir.file("conn-5")) << "handle=5\nentry=torn";

    std::vector<RemoteConnectionInfo> one(1);
    // The count is filled in on failure too: with room for one and two live calls it comes back as
    // 2, which tells the caller how large a buffer to bring.
    std::size_t count = 0;
    EXPECT_EQ(access.EnumConnections(one, count), remote_error::kBufferTooSmall);
    EXPECT_EQ(count, 2u);
    // What a buffer held from before is replaced whole.
    std::vector<RemoteConnectionInfo> two(
        2, {9, "a longer entry name from before", "ISDN", "a longer device name from before"});
    ASSERT_EQ(access.EnumConnections(two, count), remote_error::kSuccess);
    ASSERT_EQ(count, 2u);
    // Call 2 was written first, yet handle 1 is listed first: the order follows the handles, not
    // the writing.
    EXPECT_EQ(two[0].handle, 1u);
    EXPECT_EQ(two[0].entryName, "A");
    // Call() names no device, so these are the values given to a call without one.
    EXPECT_EQ(two[0].deviceType, "MODEM");
    EXPECT_EQ(two[0].deviceName, "Standard 56000 bps Modem");
    EXPECT_EQ(two[1].handle, 2u);
    EXPECT_EQ(two[1].entryName, "B");

    RemoteConnectionStatus status;
    // A released call and a torn file are answered alike, as if the handle had never existed.
    EXPECT_EQ(access.GetConnectStatus(3, status), remote_error::kInvalidHandle);
    EXPECT_EQ(access.GetConnectStatus(5, status), remote_error::kInvalidHandle);
    EXPECT_EQ(access.GetConnectStatus(1, status), remote_error::kSuccess);
    EXPECT_EQ(status.state, kConnected);
}

TEST_F(SimBackendTest, HangUpFromTollwickEndsTheCallAndTheFirstRequestCounts) {
    Write(Call(4, "ISP", 0, 0));
    // The request is made at 100'000. The repeat at 100'600 succeeds because the call is still
    // visible, but the release stays tied to the first request, so at 101'000 the handle is gone.
    // Had the repeat moved the end time, the call would still be disconnected then, not invalid.
    EXPECT_EQ(access.HangUp(4), remote_error::kSuccess);
    RemoteConnectionStatus status;
    ASSERT_EQ(access.GetConnectStatus(4, status), remote_error::kSuccess);
    EXPECT_EQ(status.state, kDisconnected);
    now += 600;
    EXPECT_EQ(access.HangUp(4), remote_error::kSuccess); // does not restart the second
    now += 400;
    EXPECT_EQ(access.GetConnectStatus(4, status), remote_error::kInvalidHandle);
    EXPECT_EQ(access.HangUp(4), remote_error::kInvalidHandle);
    EXPECT_EQ(access.HangUp(99), remote_error::kInvalidHandle);
}

// Within a poll the directory is looked at once: a call dialled meanwhile
// is seen at the next look.
TEST_F(SimBackendTest, APollAnswersFromOneLookAtTheDirectory) {
    Write(Call(1, "A", 0, 0));
    RemoteConnectionStatus status;
    access.BeginPoll();
    std::vector<RemoteConnectionInfo> buffer(4);
    std::size_t count = 0;
    ASSERT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
    EXPECT_EQ(count, 1u);
    Write(Call(2, "B", 0, 0));
    // Write() has already waited for the change notice, so the miss comes from the poll's own
    // listing and not from a late notice.
    EXPECT_EQ(access.GetConnectStatus(2, status), remote_error::kInvalidHandle);
    EXPECT_EQ(access.GetConnectStatus(1, status), remote_error::kSuccess);
    access.EndPoll();
    // Ending the poll gives up its listing, so the same query now finds the call.
    EXPECT_EQ(access.GetConnectStatus(2, status), remote_error::kSuccess);

    // A poll inside another (a callback's) takes a look of its own.
    access.BeginPoll();
    // The outer poll takes its look here, before call 3 exists; only a fresh look by the inner
    // poll can find it. Each BeginPoll needs its own EndPoll.
    ASSERT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
    Write(Call(3, "C", 0, 0));
    access.BeginPoll();
    EXPECT_EQ(access.GetConnectStatus(3, status), remote_error::kSuccess);
    access.EndPoll();
    access.EndPoll();
}

TEST_F(SimBackendTest, PhonebookIsTheNewestCallOfTheEntry) {
    // Both calls have the same dial time, so that cannot decide which is newer; the one with the
    // higher handle, written second, wins.
    SimConnection older = Call(1, "ISP", 0, 0);
    older.localNumber = "111";
    SimConnection newer = Call(2, "ISP", 0, 0);
    newer.localNumber = "222";
    newer.areaCode = "0161";
    newer.useAreaCode = true;
    Write(older);
    Write(newer);
    PhonebookEntry entry;
    ASSERT_EQ(access.GetEntryProperties("ISP", entry), remote_error::kSuccess);
    EXPECT_EQ(entry.localPhoneNumber, "222");
    EXPECT_EQ(entry.areaCode, "0161");
    EXPECT_EQ(entry.options, kUseCountryAndAreaCodes);
    // Entry names are matched with their case.
    EXPECT_EQ(access.GetEntryProperties("isp", entry), remote_error::kCannotFindEntry);
}

// A state directory that is not there yet (tollwick-sim makes it at its
// first dial) is looked at by its stamp until it can be watched; a call in
// it is seen at once either way.
TEST(SimBackendWatchTest, AStateDirectoryMadeLaterIsSeen) {
    test::TempDir root;
    const std::string dir = root.file("sim");
    SimRemoteAccess access{dir, [] { return int64_t{100'000}; }};
    std::vector<RemoteConnectionInfo> buffer(2);
    std::size_t count = 0;
    // A missing directory is a success with no calls, not an error.
    ASSERT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
    EXPECT_EQ(count, 0u);

    std::filesystem::create_directory(dir);
    // There is no wait for a change notice after this write, unlike the later ones: nothing was
    // being watched when the directory appeared, so the next query itself has to notice it.
    ASSERT_TRUE(WriteFileAtomically(dir + "/" + sim::ConnectionFileName(1),
                                    sim::FormatSimConnection(Call(1, "ISP", 0, 0))));
    ASSERT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(buffer[0].entryName, "ISP");

    // Watched now: the next call, written by rename, and its removal.
    ASSERT_TRUE(WriteFileAtomically(dir + "/" + sim::ConnectionFileName(2),
                                    sim::FormatSimConnection(Call(2, "Work", 0, 0))));
    // From here on the listing is refreshed by notices, so the test waits for them before it asks.
    test::AwaitChangeNotices();
    ASSERT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
    EXPECT_EQ(count, 2u);
    std::filesystem::remove(dir + "/" + sim::ConnectionFileName(1));
    test::AwaitChangeNotices();
    ASSERT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(buffer[0].entryName, "Work");
}

TEST(RemoteAccessFactoryTest, BackendChosenByName) {
    test::TempDir dir;
    test::ScopedEnv simDir("TOLLWICK_SIM_DIR", dir.path().c_str());
    std::unique_ptr<RemoteAccess> simulator = CreateRemoteAccess("simulator");
    ASSERT_TRUE(dynamic_cast<SimRemoteAccess*>(simulator.get()));
    // The cast needs no check of its own, as the dynamic_cast above has already ended the test for
    // any other type.
    EXPECT_EQ(static_cast<SimRemoteAccess*>(simulator.get())->StateDir(), dir.path());
#ifndef _WIN32 // Windows' default: tests/windows/remote_access_factory_test.cpp
    // The pppd backend on this machine's own roots lists whatever runs here.
    std::unique_ptr<RemoteAccess> pppd = CreateRemoteAccess("pppd");
    ASSERT_TRUE(pppd);
    // Success depends on the room given here: a machine with more than 16 live connections would
    // make this buffer too small.
    std::vector<RemoteConnectionInfo> buffer(16);
    std::size_t count = 0;
    EXPECT_EQ(pppd->EnumConnections(buffer, count), remote_error::kSuccess);
#endif

    std::string error;
    // An unknown name gives a null pointer and an error text that repeats the name.
    EXPECT_FALSE(CreateRemoteAccess("modem", &error));
    EXPECT_NE(error.find("modem"), std::string::npos);

    test::ScopedEnv unknown("TOLLWICK_REMOTE_ACCESS", "bogus");
    // From the environment, by contrast, an unknown name still yields a backend.
    EXPECT_TRUE(CreateRemoteAccessFromEnvironment()); // the default, with a message
    test::ScopedEnv chosen("TOLLWICK_REMOTE_ACCESS", "simulator");
    EXPECT_TRUE(dynamic_cast<SimRemoteAccess*>(CreateRemoteAccessFromEnvironment().get()));
}

// The variable made for the simulator wins and is used as it stands. With it given as null, the
// directory becomes a tollwick-sim folder below XDG_RUNTIME_DIR.
TEST(SimStateDirTest, FromTheEnvironment) {
    {
        test::ScopedEnv simDir("TOLLWICK_SIM_DIR", "/tmp/given");
        EXPECT_EQ(sim::SimStateDir(), "/tmp/given");
    }
    test::TempDir runtimeDir;
    test::ScopedEnv simDir("TOLLWICK_SIM_DIR", nullptr);
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeDir.path().c_str());
    EXPECT_EQ(sim::SimStateDir(), runtimeDir.path() + "/tollwick-sim");
}

// Times at the ends of the range saturate instead of overflowing.
TEST(SimStateTest, ExtremeTimesSaturate) {
    // Each call makes a plain sum or difference leave the 64-bit range: 0 - kMin for ancient, kMin
    // - kMax for future, anything added to a connect time of kMax for slow, and kMax - 10 plus the
    // release delay for endless. At kMax - 5 only 5 ms have passed since that last call ended, so
    // it is still disconnected and not yet released.
    constexpr int64_t kMin = INT64_MIN, kMax = INT64_MAX;
    SimConnection ancient = Call(1, "ISP", kMin, 3'000);
    SimConnection future = Call(2, "ISP", kMax, 3'000);
    SimConnection slow = Call(3, "ISP", 0, kMax);
    SimConnection endless = Call(4, "ISP", 0, 0);
    endless.endedAtMs = kMax - 10;
    struct Case {
        const SimConnection* call;
        int64_t at;
        std::optional<int32_t> state;
    } cases[] = {
        {&ancient, 0, kConnected},         {&ancient, kMax, kConnected},
        {&future, kMin, kOpenPort},        {&future, 0, kOpenPort},
        {&slow, kMax - 1, kConnectDevice}, {&endless, kMax - 5, kDisconnected},
        {&endless, 0, kConnected},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::SimStateAt(*c.call, c.at), c.state)
            << "handle " << c.call->handle << " at " << c.at;
}

// The state directory can be written to by the user: its files are read only
// when they are short regular files, never through a link.
TEST_F(SimBackendTest, HostileStateFilesAreHarmless) {
    Write(Call(1, "Real", 0, 0));
#ifndef _WIN32 // Windows has no FIFOs in folders, nor links without a privilege
    // Reading this link's target would never come to an end, and opening a FIFO to read normally
    // waits for a writer, so following either could hang the poll.
    ASSERT_EQ(symlink("/dev/zero", dir.file("conn-2").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("conn-3").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("hangup-1").c_str(), 0600), 0);
#endif
    {
        std::ofstream big(dir.file("conn-4"));
        big << sim::FormatSimConnection(Call(4, "Big", 0, 0));
    }
    // The file begins with a valid call and is then stretched with zero bytes to 200 MiB, so a
    // reader that took files whole would load all of it.
    std::filesystem::resize_file(dir.file("conn-4"), 200ull << 20);
    std::filesystem::create_directory(dir.file("conn-5"));
    // Name, handle and content all agree, so only the fact that conn-6 is a link can keep this
    // call out.
    SimConnection linked = Call(6, "Linked", 0, 0);
    WriteFileAtomically(dir.file("elsewhere"), sim::FormatSimConnection(linked));
#ifndef _WIN32
    ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), dir.file("conn-6").c_str()), 0);
#endif

    std::vector<RemoteConnectionInfo> buffer(8);
    std::size_t count = 0;
    ASSERT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(buffer[0].entryName, "Real");
    RemoteConnectionStatus status;
    ASSERT_EQ(access.GetConnectStatus(1, status), remote_error::kSuccess);
    EXPECT_EQ(status.state, kConnected); // the FIFO is no hang-up request
}

} // namespace
} // namespace tollwick
