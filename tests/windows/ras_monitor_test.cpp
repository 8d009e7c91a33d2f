// The monitor over the remote-access backend and the system's rasapi32.dll,
// which under test is our stand-in (fake_rasapi32) driven by a state file.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "monitor/connection_monitor.h"
#include "platform/atomic_file.h"
#include "platform/windows/ras_remote_access.h"
#include "support/one_call_log.h"

namespace tollwick {
namespace {

class RasMonitorTest : public ::testing::Test {
protected:
    RasMonitorTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("tollwick-ras-" + std::to_string(std::random_device()()))) {
        std::filesystem::create_directories(dir_);
        state_ = (dir_ / "ras-state.txt").string();
        SetEnvironmentVariableA("TOLLWICK_FAKE_RAS_STATE", state_.c_str());
        SetState("");
    }
    ~RasMonitorTest() override {
        SetEnvironmentVariableA("TOLLWICK_FAKE_RAS_STATE", nullptr);
        std::error_code ec;
        // The overload taking an error code keeps a failed cleanup from throwing out of the
        // destructor.
        std::filesystem::remove_all(dir_, ec);
    }

    // A failed write ends this helper but not the test that called it.
    void SetState(const std::string& lines) { ASSERT_TRUE(WriteFileAtomically(state_, lines)); }
    std::string State() const {
        std::string bytes;
        ReadWholeFile(state_, bytes);
        return bytes;
    }

    std::filesystem::path dir_;
    std::string state_;
};

const std::string kEntryLine = std::string("entry\t") + test::kOneCallEntry + "\t" +
                               test::kOneCallAreaCode + "\t" + test::kOneCallNumber + "\t1\n";

std::string ConnectionLine(int handle, int state, const std::string& entry) {
    return "connection\t" + std::to_string(handle) + "\t" + std::to_string(state) + "\t" + entry +
           "\tmodem\tStandard Modem\n";
}

// Three steps drive one call: dialling, connected, then gone from the listing. The log written
// along the way must equal the shared fixture byte for byte.
TEST_F(RasMonitorTest, ACallIsSeenPricedAndLoggedAsOnAnyOtherSystem) {
    RasRemoteAccess access;
    const std::string bytes = test::LogOneCall(
        access,
        {[&] {
             SetState(kEntryLine +
                      ConnectionLine(256, remote_state::kConnectDevice, test::kOneCallEntry));
             // Asks the backend directly before going on, so that loading a different rasapi32.dll
             // shows up here with a hint and not later as a puzzling difference in the log.
             std::vector<RemoteConnectionInfo> buffer(1);
             std::size_t count = 0;
             ASSERT_EQ(access.EnumConnections(buffer, count), 0u);
             ASSERT_EQ(count, 1u) << "the stand-in rasapi32.dll is not the one loaded (is it "
                                     "beside the test, with WINEDLLOVERRIDES=rasapi32=n?)";
         },
         [&] {
             SetState(kEntryLine +
                      ConnectionLine(256, remote_state::kConnected, test::kOneCallEntry));
         },
         [&] { SetState(kEntryLine); }},
        (dir_ / "Tollwick.log").string());
    std::string expected;
    ASSERT_TRUE(ReadWholeFile(
        std::string(TOLLWICK_SOURCE_DIR) + "/tests/calllog/fixtures/one_call.log", expected));
    EXPECT_EQ(bytes, expected);
}

TEST_F(RasMonitorTest, AHangUpEndsOnlyThatConnection) {
    RasRemoteAccess access;
    CConnectionMonitor monitor(&access);
    monitor.SetTraceSink([](const char*) {});
    std::map<ConnectionHandle, int> ended;
    // Counting by handle exposes a connection reported twice as well as the wrong one reported.
    monitor.SetDisconnectionCallback([&](ConnectionHandle handle) {
        ++ended[handle];
        monitor.RemoveConnection(handle);
    });
    // "No Record" has no phonebook entry.
    SetState(kEntryLine + ConnectionLine(256, remote_state::kConnected, test::kOneCallEntry) +
             ConnectionLine(512, remote_state::kConnected, "No Record"));
    monitor.Poll();
    monitor.Poll();
    // Fatal, because the lines below dereference what FindConnection returns.
    ASSERT_EQ(monitor.GetActiveCount(), 2);
    // The number is put together from the entry's area code and local number. A connection without
    // an entry is still tracked, with an empty number.
    EXPECT_EQ(monitor.FindConnection(256)->phoneNumber, "(01632) 960123");
    EXPECT_EQ(monitor.FindConnection(512)->phoneNumber, "");

    monitor.HangUp(*monitor.FindConnection(512));
    EXPECT_NE(State().find("hungup\t512\n"), std::string::npos);
    monitor.Poll();
    // Comparing the whole map shows that 512 ended once and 256 not at all.
    EXPECT_EQ(ended, (std::map<ConnectionHandle, int>{{512, 1}}));
    ASSERT_NE(monitor.FindConnection(256), nullptr);

    // A hang-up the service refuses leaves the call up.
    SetState(State() + "refuse\t256\n");
    monitor.HangUp(*monitor.FindConnection(256));
    monitor.Poll();
    // The refusal was added to the existing state, so the mark for 512 still stands and one call
    // remains.
    EXPECT_EQ(monitor.GetActiveCount(), 1);
    EXPECT_EQ(State().find("hungup\t256"), std::string::npos);
    EXPECT_EQ(ended.count(256), 0u);
}

} // namespace
} // namespace tollwick
