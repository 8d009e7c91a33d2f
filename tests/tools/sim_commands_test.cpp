/*
 * Calls the simulator's commands in process and checks status, output and the call files they
 * leave in a temporary state folder. Commands share nothing but that folder: dial writes a call
 * into it, and list, hangup, fail, drop and reset work on what they find there. Handles count up
 * from 1 in each test, so the expected listings depend on the order of the dials. Some tests also
 * read or write the folder directly, through the simulator backend's own functions.
 */
#include "sim_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/atomic_file.h"
#include "platform/sim_remote_access.h"
#include "platform/sim_state.h"
#include "support/temp_dir.h"

namespace tollwick::sim {
namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

class SimCommandsTest : public ::testing::Test {
protected:
    Result Run(const Args& args) {
        std::ostringstream out, err;
        const int status = RunSim(args, out, err);
        return {status, out.str(), err.str()};
    }

    test::TempDir dir;
    // Names a folder below the temporary one that doesn't exist yet; the commands make it.
    test::ScopedEnv env{"TOLLWICK_SIM_DIR", (dir.path() + "/state").c_str()};
};

TEST_F(SimCommandsTest, DialPrintsNewHandlesAndListShowsTheCalls) {
    Result first = Run({"dial", "My ISP", "--number", "4960000", "--area-code", "0161",
                        "--use-area-code", "--connect-after", "0"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "1\n");
    // No delay is given, so the default of 2000 ms applies and Work is still dialling when the
    // list is made a moment later.
    Result second = Run({"dial", "Work", "--device-type", "ISDN", "--device-name", "Card 1"});
    EXPECT_EQ(second.out, "2\n");

    Result list = Run({"list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "1\tMy ISP\tconnected\t(0161) 4960000\n2\tWork\tdialling\t\n");

    std::optional<SimConnection> work = LoadSimConnection(dir.path() + "/state", 2);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->deviceType, "ISDN");
    EXPECT_EQ(work->deviceName, "Card 1");
    EXPECT_EQ(work->connectAfterMs, 2000);
}

TEST_F(SimCommandsTest, HangUpFailAndDropByEntryOrHandle) {
    Run({"dial", "A", "--connect-after", "0"});
    // The long delay keeps B dialling, since fail refuses a call that is already connected.
    Run({"dial", "B", "--connect-after", "60"});
    Run({"dial", "C", "--connect-after", "0"});

    EXPECT_EQ(Run({"hangup", "A"}).status, 0);
    EXPECT_EQ(Run({"fail", "2"}).status, 0);
    EXPECT_EQ(Run({"drop", "C"}).status, 0);
    // Calls hung up or failed stay listed as disconnected for a while, whereas a dropped one is
    // gone at once.
    EXPECT_EQ(Run({"list"}).out, "1\tA\tdisconnected\t\n2\tB\tdisconnected (failed)\t\n");
    // Hanging up what is already ending changes nothing.
    EXPECT_EQ(Run({"hangup", "1"}).status, 0);

    SimRemoteAccess access(dir.path() + "/state");
    RemoteConnectionStatus status;
    EXPECT_EQ(access.GetConnectStatus(3, status), remote_error::kInvalidHandle);
    ASSERT_EQ(access.GetConnectStatus(2, status), remote_error::kSuccess);
    EXPECT_EQ(status.state, remote_state::kDisconnected);
    // A failed dial is told from an ordinary hang-up by its error code, as both are in the
    // disconnected state.
    EXPECT_NE(status.error, 0u);
}

TEST_F(SimCommandsTest, ResetForgetsCallsButNeverReusesHandles) {
    Run({"dial", "A"});
    Run({"dial", "B"});
    EXPECT_EQ(Run({"reset"}).status, 0);
    EXPECT_EQ(Run({"list"}).out, "");
    // The new call gets 3 and not 1: a program still holding an old handle must not find a
    // different call behind it.
    EXPECT_EQ(Run({"dial", "A"}).out, "3\n");
}

TEST_F(SimCommandsTest, BadInputGetsAMessageAndStatusTwo) {
    // Both calls are connected from the start: dialling Busy a second time and failing Up are
    // refused because of that.
    Run({"dial", "Busy", "--connect-after", "0"});
    Run({"dial", "Up", "--connect-after", "0"});
    const Args cases[] = {
        {},
        {"redial"},
        {"dial"},
        {"dial", "--number", "123"},
        {"dial", "X", "--connect-after"},
        {"dial", "X", "--connect-after", "soon"},
        {"dial", "X", "--connect-after", "-1"},
        {"dial", "X", "--speed", "56k"},
        {"dial", "line\nbreak"},
        {"dial", std::string(257, 'e')},
        {"dial", "X", "--device-type", "A-VERY-LONG-DEVICE-TYPE"},
        {"dial", "Busy"},
        {"hangup"},
        {"hangup", "A", "B"},
        {"hangup", "nobody"},
        {"drop", "42"},
        {"fail", "Up"},
        {"list", "extra"},
        {"reset", "now"},
    };
    for (const Args& args : cases) {
        Result r = Run(args);
        // Brackets round each argument keep empty ones and line breaks recognisable in a failure
        // message.
        std::string shown;
        for (const std::string& a : args) shown += "[" + a + "]";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_FALSE(r.err.empty()) << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    // Neither of the two calls was changed and no refused dial left a call behind.
    EXPECT_EQ(Run({"list"}).out, "1\tBusy\tconnected\t\n2\tUp\tconnected\t\n");
}

// A call file planted in the folder may hold any bytes: the listing shows
// control characters as escapes.
TEST_F(SimCommandsTest, ListEscapesControlCharactersInNames) {
    ASSERT_EQ(Run({"list"}).status, 0); // makes the folder
    // Written straight to the folder because dial itself turns away a name with control
    // characters.
    SimConnection planted;
    planted.handle = 7;
    planted.entryName = "Evil\x1b]0;owned\x07\\x";
    planted.localNumber = "1\r2";
    ASSERT_TRUE(WriteFileAtomically(dir.path() + "/state/" + ConnectionFileName(7),
                                    FormatSimConnection(planted)));
    // The backslash is doubled as well, so a name that contains a literal escape can't be mistaken
    // for a control character.
    EXPECT_EQ(Run({"list"}).out, "7\tEvil\\x1b]0;owned\\x07\\\\x\tconnected\t1\\x0d2\n");
}

TEST_F(SimCommandsTest, UnusableStateDirectoryIsReported) {
    // On Linux /proc/version is a file, so no folder can be made below it, whoever runs the test.
    test::ScopedEnv blocked("TOLLWICK_SIM_DIR", "/proc/version/state");
    Result r = Run({"list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/proc/version/state"), std::string::npos);
}

TEST_F(SimCommandsTest, HelpGoesToStandardOutput) {
    Result r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("dial ENTRY"), std::string::npos);
}

} // namespace
} // namespace tollwick::sim
