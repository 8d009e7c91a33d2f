// The record one call leaves in the log: the bytes every backend and system
// must give for it (the Windows remote-access backend is held to the same file).

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "support/fake_remote_access.h"
#include "support/one_call_log.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

TEST(OneCallLog, ACallThroughTheScriptedBackendLeavesTheSharedRecord) {
    test::TempDir dir;
    test::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().c_str()};
    test::FakeRemoteAccess access;
    access.SetPhonebook(test::kOneCallEntry,
                        {test::kOneCallAreaCode, test::kOneCallNumber, kUseCountryAndAreaCodes});
    const RemoteHandle handle = 0x100;
    const std::string bytes = test::LogOneCall(
        access,
        {[&] { access.Add(handle, test::kOneCallEntry, remote_state::kConnectDevice); },
         [&] { access.SetState(handle, remote_state::kConnected); },
         [&] { access.Drop(handle, 0); }},
        dir.file("Tollwick.log"));
    std::string expected;
    ASSERT_TRUE(ReadWholeFile(
        std::string(TOLLWICK_SOURCE_DIR) + "/tests/calllog/fixtures/one_call.log", expected));
    EXPECT_EQ(bytes, expected);
}

} // namespace
} // namespace tollwick
