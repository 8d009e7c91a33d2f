// The NetworkManager backend against python3-dbusmock's NetworkManager on a
// private D-Bus daemon, driving the connection monitor.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "monitor/connection_monitor.h"
#include "nm_mock/nm_mock.h"
#include "platform/posix/combined_remote_access.h"
#include "platform/posix/nm_remote_access.h"

namespace tollwick {
namespace {

class NmBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = test::NmMock::Missing();
        if (!missing.empty()) GTEST_SKIP() << missing;
        mock = std::make_unique<test::NmMock>();
        NmSettings settings;
        settings.busAddress = mock->address();
        settings.callTimeoutUs = 2'000'000; // the mock is a Python program
        settings.restartGraceMs = kGraceMs;
        access = std::make_unique<NmRemoteAccess>(settings);
        monitor = std::make_unique<CConnectionMonitor>(access.get());
        monitor->SetTraceSink([](const char*) {});
        monitor->SetNewConnectionCallback([this](ConnectionHandle h) {
            const ActiveConnection* c = monitor->FindConnection(h);
            events.push_back("new " + c->entryName + " " + c->phoneNumber + " " + c->deviceType +
                             " " + c->deviceName);
        });
        monitor->SetDisconnectionCallback([this](ConnectionHandle h) {
            events.push_back("end " + monitor->FindConnection(h)->entryName);
            monitor->RemoveConnection(h);
        });
    }

    void Poll(int times = 1) {
        for (int i = 0; i < times; ++i) monitor->Poll();
    }
    // Polls every quarter second for that long, as the heartbeat would.
    void PollFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            monitor->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    static constexpr int64_t kGraceMs = 3000;
    const ActiveConnection* Current() { return monitor->GetCurrentConnection(); }

    std::unique_ptr<test::NmMock> mock;
    std::unique_ptr<NmRemoteAccess> access;
    std::unique_ptr<CConnectionMonitor> monitor;
    std::vector<std::string> events;
};

TEST_F(NmBackendTest, AModemCallIsSeenHungUpAndEndedOnce) {
    const std::string wired = mock->Control({"ethernet", "Wired", "eth0"});
    const std::string path = mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    ASSERT_FALSE(path.empty());
    Poll(2);
    ASSERT_EQ(events, (std::vector<std::string>{"new Vodafone UK *99# modem option1"}));
    EXPECT_EQ(monitor->GetActiveCount(), 1) << "the wired connection is no call";
    ASSERT_TRUE(Current());
    EXPECT_EQ(Current()->alreadyConnected, 1);

    // A hang-up from Tollwick deactivates that one connection.
    monitor->HangUp(*Current());
    Poll();
    EXPECT_EQ(events.back(), "end Vodafone UK");
    Poll(2);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(monitor->GetTableSize(), 0u);
    EXPECT_EQ(mock->Control({"state", wired, "2"}), "") << "the wired connection is still there";
}

// A call already up is timed from the connection's activation time and
// known by its connection's identity, which another process reads the same.
TEST_F(NmBackendTest, ACallAlreadyUpTellsItsIdentityAndWhenItCameUp) {
    const long long since = static_cast<long long>(time(nullptr)) - 600;
    const std::string path =
        mock->Control({"modem-since", "Three", "*99#", "modem0", std::to_string(since)});
    ASSERT_FALSE(path.empty());
    Poll(2);
    ASSERT_TRUE(Current());
    EXPECT_EQ(Current()->alreadyConnected, 1);
    EXPECT_TRUE(Current()->startFromLink);
    ASSERT_TRUE(Current()->startInstant.has_value());
    EXPECT_EQ(Current()->startInstant->seconds, since);
    const std::string identity = Current()->identity;
    EXPECT_EQ(identity.rfind("nm:", 0), 0u) << identity;
    EXPECT_NE(identity.find(path), std::string::npos) << identity;

    NmSettings settings;
    settings.busAddress = mock->address();
    settings.callTimeoutUs = 2'000'000;
    NmRemoteAccess other(settings);
    std::vector<RemoteConnectionInfo> listed(4);
    std::size_t count = 0;
    ASSERT_EQ(other.EnumConnections(listed, count), remote_error::kSuccess);
    ASSERT_EQ(count, 1u);
    ConnectionOrigin origin;
    ASSERT_EQ(other.GetConnectionOrigin(listed[0].handle, origin), remote_error::kSuccess);
    EXPECT_EQ(origin.identity, identity);
}

// Bluetooth counts when it dials (DUN), not as a network access point; any
// connection on a PPP device counts.
TEST_F(NmBackendTest, MeteredKindsAreCalls) {
    mock->Control({"bluetooth", "Phone DUN", "dun", "bt0"});
    mock->Control({"bluetooth", "Phone PAN", "panu", "bt1"});
    mock->Control({"pppdevice", "Dial-up", "ppp2"});
    Poll(2);
    EXPECT_EQ(events, (std::vector<std::string>{"new Phone DUN  bluetooth btusb",
                                                "new Dial-up  ppp ppp2"}));
}

TEST_F(NmBackendTest, DeactivationFromOutsideEndsTheCallAfterItsActivation) {
    const std::string path = mock->Control({"modem", "Three", "*99***1#", "modem0"});
    mock->Control({"state", path, "1"}); // activating: dialling
    Poll(2);
    EXPECT_TRUE(events.empty());
    mock->Control({"state", path, "2"});
    Poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Current()->alreadyConnected, 0);
    mock->Control({"state", path, "3"}); // deactivating
    Poll();
    mock->Control({"remove", path});
    Poll(2);
    EXPECT_EQ(events, (std::vector<std::string>{"new Three *99***1# modem option1", "end Three"}));
}

TEST_F(NmBackendTest, TwoCallsAtOnceAndARefusedHangUp) {
    mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    mock->Control({"pppoe", "DSL", "ppp1"});
    Poll(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "new DSL  pppoe ppp1");
    ASSERT_EQ(monitor->GetActiveCount(), 2);

    // NetworkManager refuses (polkit): the hang-up fails and both calls stay.
    mock->Control({"deny"});
    std::vector<RemoteConnectionInfo> listed(4);
    std::size_t count = 0;
    ASSERT_EQ(access->EnumConnections(listed, count), remote_error::kSuccess);
    EXPECT_EQ(access->HangUp(listed[1].handle), remote_error::kGeneralFailure);
    Poll(2);
    EXPECT_EQ(monitor->GetActiveCount(), 2);
    EXPECT_EQ(events.size(), 2u);
}

// With no call up, NetworkManager is asked again only once it has said
// something: one that hangs meanwhile is not even noticed. A call it then
// starts is seen at once.
TEST_F(NmBackendTest, AQuietServiceIsNotAskedAgainWhileNoCallIsUp) {
    mock->Control({"ethernet", "Wired", "eth0"});
    Poll(2);
    ASSERT_TRUE(access->Reachable());
    mock->Pause();
    Poll(3);
    EXPECT_TRUE(access->Reachable()) << "asked (and timed out) while nothing changed";
    mock->Resume();
    mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    Poll(2);
    EXPECT_EQ(events, (std::vector<std::string>{"new Vodafone UK *99# modem option1"}));
}

// While NetworkManager is away nothing ends; back again with the connection
// still active, the call goes on; back without it, the call ends.
TEST_F(NmBackendTest, AVanishingServiceFakesNoDisconnection) {
    mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    mock->Control({"pppoe", "DSL", "ppp1"});
    Poll(2);
    ASSERT_EQ(monitor->GetActiveCount(), 2);
    mock->Stop();
    Poll(3);
    EXPECT_FALSE(access->Reachable());
    EXPECT_EQ(monitor->GetActiveCount(), 2);
    EXPECT_EQ(events.size(), 2u);

    mock->Start(); // a restart: the modem is assumed again under a new path
    mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    Poll(2);
    EXPECT_TRUE(access->Reachable());
    EXPECT_EQ(events.size(), 2u) << "DSL is held while NetworkManager may list it again";
    PollFor(std::chrono::milliseconds(kGraceMs + 500));
    EXPECT_EQ(events, (std::vector<std::string>{"new Vodafone UK *99# modem option1",
                                                "new DSL  pppoe ppp1", "end DSL"}));
    EXPECT_EQ(monitor->GetActiveCount(), 1);
}

// NetworkManager restarted lists the call again only 1.5 s later, and first
// numbers another connection with the call's old path: still one call, and
// a hang-up never reaches the other connection.
TEST_F(NmBackendTest, ARestartedServiceFindsTheCallByItsIdentityNotItsOldPath) {
    mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    Poll(2);
    ASSERT_EQ(monitor->GetActiveCount(), 1);
    const ConnectionHandle vodafone = Current()->hConnection;
    mock->Stop();
    mock->Start();
    mock->Control({"modem", "Three", "*99***1#", "modem0"}); // the old path, another call
    Poll(2);
    EXPECT_EQ(monitor->GetActiveCount(), 2);
    EXPECT_EQ(access->HangUp(vodafone), remote_error::kGeneralFailure) << "no path of its own yet";
    PollFor(std::chrono::milliseconds(1500));
    mock->Control({"modem", "Vodafone UK", "*99#", "modem1"});
    Poll(2);
    EXPECT_EQ(events, (std::vector<std::string>{"new Vodafone UK *99# modem option1",
                                                "new Three *99***1# modem option1"}));
    ASSERT_NE(monitor->FindConnection(vodafone), nullptr) << "the same call, the same handle";

    EXPECT_EQ(access->HangUp(vodafone), remote_error::kSuccess);
    Poll(3);
    EXPECT_EQ(events.back(), "end Vodafone UK");
    EXPECT_EQ(mock->Control({"active"}), "Three");
    PollFor(std::chrono::milliseconds(kGraceMs + 500));
    EXPECT_EQ(events.size(), 3u);
}

// A restarted NetworkManager that says it has finished starting has listed
// what it took over: a call it left out ends then, before the grace is over.
TEST_F(NmBackendTest, ACallLeftOutAfterTheServiceStartedEndsAtOnce) {
    mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    mock->Control({"pppoe", "DSL", "ppp1"});
    Poll(2);
    mock->Stop();
    mock->Start();
    mock->Control({"starting"});
    mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    Poll(2);
    EXPECT_EQ(events.size(), 2u);
    mock->Control({"started"});
    Poll(2);
    EXPECT_EQ(events.back(), "end DSL");
    EXPECT_EQ(monitor->GetActiveCount(), 1);
}

// Names and numbers past the record's limits are cut alike.
TEST_F(NmBackendTest, LongIdsAndNumbersAreCutTheSameWay) {
    const std::string id(120'000, 'i'), number(100'000, '5');
    mock->Control({"modem", id, number, "modem0"});
    Poll(2);
    ASSERT_EQ(monitor->GetActiveCount(), 1);
    EXPECT_EQ(Current()->entryName, id.substr(0, kMaxEntryName));
    EXPECT_EQ(Current()->phoneNumber, number.substr(0, kMaxPhoneNumber));
}

// A NetworkManager that hangs: every call times out, the poll goes on and
// the calls are held.
TEST_F(NmBackendTest, AHangingServiceTimesOut) {
    mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    NmSettings settings;
    settings.busAddress = mock->address();
    settings.callTimeoutUs = 50'000;
    NmRemoteAccess quick(settings);
    CConnectionMonitor quickMonitor(&quick);
    quickMonitor.SetTraceSink([](const char*) {});
    quickMonitor.Poll();
    quickMonitor.Poll();
    ASSERT_EQ(quickMonitor.GetActiveCount(), 1);
    mock->Pause();
    quickMonitor.Poll();
    quickMonitor.Poll();
    EXPECT_FALSE(quick.Reachable());
    EXPECT_EQ(quickMonitor.GetActiveCount(), 1);
    ASSERT_TRUE(quickMonitor.GetCurrentConnection());
    EXPECT_EQ(quick.HangUp(quickMonitor.GetCurrentConnection()->hConnection),
              remote_error::kGeneralFailure);
    // The request was delivered all the same: carried out once the service
    // goes on, it ends the call then.
    mock->Resume();
    int ended = 0;
    quickMonitor.SetDisconnectionCallback([&](ConnectionHandle h) {
        ++ended;
        quickMonitor.RemoveConnection(h);
    });
    for (int i = 0; i < 3; ++i) quickMonitor.Poll();
    EXPECT_TRUE(quick.Reachable());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(quickMonitor.GetActiveCount(), 0);
}

TEST_F(NmBackendTest, WithoutNetworkManagerTheDefaultIsPppdAlone) {
    mock->Stop();
    PppdSettings pppd;
    pppd.runDir = "/nonexistent/run";
    CombinedRemoteAccess combined(std::make_unique<NmRemoteAccess>(NmSettings{mock->address()}),
                                  std::make_unique<PppdRemoteAccess>(pppd));
    std::vector<RemoteConnectionInfo> listed(4);
    std::size_t count = 7;
    EXPECT_EQ(combined.EnumConnections(listed, count), remote_error::kSuccess);
    EXPECT_EQ(count, 0u);
    mock->Start();
    mock->Control({"modem", "Vodafone UK", "*99#", "modem0"});
    ASSERT_EQ(combined.EnumConnections(listed, count), remote_error::kSuccess);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(listed[0].entryName, "Vodafone UK");
    EXPECT_EQ(listed[0].handle % 2, 0u);
    RemoteConnectionStatus status;
    ASSERT_EQ(combined.GetConnectStatus(listed[0].handle, status), remote_error::kSuccess);
    EXPECT_EQ(status.state, remote_state::kConnected);
}

} // namespace
} // namespace tollwick
