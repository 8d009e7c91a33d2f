// The backends a Windows build makes.

#include <gtest/gtest.h>

#include "platform/remote_access_factory.h"
#include "platform/sim_remote_access.h"
#include "platform/windows/ras_remote_access.h"

namespace tollwick {
namespace {

// The concrete type behind the returned pointer shows which backend was made. An empty kind,
// "auto" and "ras" give the RAS one, while an unknown kind gives null and an error text that lists
// the known kinds.
TEST(WindowsRemoteAccessFactory, TheServiceByDefaultAndTheSimulatorOnRequest) {
    for (const char* kind : {"", "auto", "ras"}) {
        const auto access = CreateRemoteAccess(kind);
        EXPECT_NE(dynamic_cast<RasRemoteAccess*>(access.get()), nullptr) << kind;
    }
    EXPECT_NE(dynamic_cast<SimRemoteAccess*>(CreateRemoteAccess("simulator").get()), nullptr);
    std::string error;
    EXPECT_EQ(CreateRemoteAccess("pppd", &error), nullptr);
    EXPECT_NE(error.find("known: auto, ras, simulator"), std::string::npos) << error;
}

} // namespace
} // namespace tollwick
