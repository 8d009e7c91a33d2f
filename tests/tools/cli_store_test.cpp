// tollwick-cli store export/import over the system's own store: the text
// file on Linux, the registry on Windows.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cli_run.h"
#include "platform/atomic_file.h"
#include "platform/instance_lock.h"
#include "platform/registry.h"
#include "support/temp_dir.h"

namespace tollwick::cli {
namespace {

// A failed read marks the test as failed but doesn't stop it; the caller goes on with whatever
// bytes were read.
std::string Fixture(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(
        ReadWholeFile(std::string(TOLLWICK_SOURCE_DIR) + "/tests/tools/fixtures/" + name, bytes));
    return bytes;
}

// The read result is dropped on purpose of the comparison: a file that can't be read shows up as
// text that differs from the expected bytes.
std::string Text(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

class StoreCommand : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so TOLLWICK_REGISTRY_ROOT and the temporary folder
    // are still in place. Where OpenUserRegistry gives nothing there is no key to delete.
    ~StoreCommand() override {
        if (auto registry = OpenUserRegistry()) registry->DeleteTree(registryRoot_);
    }

    std::string Path(const std::string& name) const { return home_.file(name); }

    // What the user's store prices, call by call.
    std::string Prices() {
        // The calls are chosen to touch bands 0 to 3: a weekday call before and after 08:00, a
        // Saturday call, another call type, and one that crosses 18:00 and so splits into two
        // segments.
        const struct {
            const char* type;
            const char* start;
            const char* end;
        } calls[] = {
            {"Local Call", "2026-12-14 07:50:20", "2026-12-14 08:10:05"},
            {"Local Call", "2026-12-19 14:00:00", "2026-12-19 14:02:00"},
            {"Other Call 1", "2026-12-16 10:00:00", "2026-12-16 10:03:30"},
            {"National Call", "2026-12-15 17:59:00", "2026-12-15 18:01:00"},
        };
        std::string out;
        for (const auto& c : calls) {
            const CliRun price =
                run({"price", "--type", c.type, "--start", c.start, "--end", c.end, "--json"});
            EXPECT_EQ(price.status, 0) << price.err;
            out += price.out;
        }
        return out;
    }

    // The environment variables below point into this folder, so it must come first: members are
    // built in order of declaration and destroyed in reverse.
    test::TempDir home_;
    test::ScopedEnv config_{"XDG_CONFIG_HOME", home_.path().c_str()};
    test::ScopedEnv appData_{"APPDATA", home_.path().c_str()};
    test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", home_.path().c_str()};
    // Each test's registry store lives below a key of its own.
    const std::string registryRoot_ =
        "Software\\TollwickTests\\cli-" + std::to_string(std::random_device()());
    // Takes its text from registryRoot_, which therefore has to be declared above it.
    test::ScopedEnv registry_{"TOLLWICK_REGISTRY_ROOT", registryRoot_.c_str()};
};

TEST_F(StoreCommand, AStoreCarriedFromAnotherSystemPricesTheSameCalls) {
    // Made by tollwick-cli store export on Linux, in the registry's own order.
    const std::string version5 = Fixture("carried_store_v5.reg");
    const std::string regedit4 = Fixture("carried_store_regedit4.reg");
    // The first call lasts 1185 seconds, 19.75 minutes at 0.025, which is 0.49375. The second has
    // a segment of about 0.01 but costs 0.05, so the call's cost is not always the sum of its
    // segments.
    const std::string prices =
        "{\"cost\":0.49375,\"currency\":\"0.49\",\"segments\":[{\"band\":1,\"seconds\":1185,"
        "\"cost\":0.49375}]}\n"
        "{\"cost\":0.05,\"currency\":\"0.05\",\"segments\":[{\"band\":2,\"seconds\":120,"
        "\"cost\":0.00999999}]}\n"
        "{\"cost\":2.0999994,\"currency\":\"2.10\",\"segments\":[{\"band\":3,\"seconds\":210,"
        "\"cost\":2.0999994}]}\n"
        "{\"cost\":0.050000012,\"currency\":\"0.05\",\"segments\":[{\"band\":0,\"seconds\":60,"
        "\"cost\":0.029999971},{\"band\":1,\"seconds\":60,\"cost\":0.01999998}]}\n";
    // Whichever format was imported, both exports must give back both fixtures byte for byte. The
    // second round imports over the store the first one left.
    for (const std::string& file : {version5, regedit4}) {
        ASSERT_TRUE(WriteFileAtomically(Path("carried.reg"), file));
        const CliRun imported = run({"store", "import", Path("carried.reg")});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(Prices(), prices);
        ASSERT_EQ(run({"store", "export", Path("v5.reg")}).status, 0);
        EXPECT_EQ(Text(Path("v5.reg")), version5);
        ASSERT_EQ(run({"store", "export", Path("r4.reg"), "--regedit4"}).status, 0);
        EXPECT_EQ(Text(Path("r4.reg")), regedit4);
    }
}

TEST_F(StoreCommand, BadInputIsToldAndChangesNothing) {
    ASSERT_TRUE(WriteFileAtomically(Path("carried.reg"), Fixture("carried_store_regedit4.reg")));
    ASSERT_EQ(run({"store", "import", Path("carried.reg")}).status, 0);
    // A good import comes first so that there are prices to lose; comparing them at the end shows
    // that none of the refused commands touched the store.
    const std::string before = Prices();
    ASSERT_TRUE(WriteFileAtomically(Path("damaged.reg"),
                                    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brackwater\\"
                                    "Tollwick]\n\"NumPhoneLines\"=dword:zz\n"));
    ASSERT_TRUE(WriteFileAtomically(Path("other.reg"),
                                    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n"));
    // Status 2 goes with input or arguments that can't be used, status 1 with a target that can't
    // be written. The export case names a folder as its target, which can't be opened as a file.
    const struct {
        Args args;
        int status;
        const char* message;
    } cases[] = {
        {{"store", "import", Path("missing.reg")}, 2, "missing.reg cannot be read"},
        {{"store", "import", Path("damaged.reg")}, 2, "damaged.reg: line 4: dword value"},
        {{"store", "import", Path("other.reg")}, 2, "no HKEY_CURRENT_USER\\Software"},
        {{"store", "export", home_.path()}, 1, "cannot be written"},
        {{"store", "import"}, 2, "missing export file"},
        {{"store", "export", Path("x.reg"), "--regedit5"}, 2, "unknown option '--regedit5'"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(Prices(), before);
}

// The import doesn't block: it is refused with status 1 while the lock is held, and the same
// command succeeds once the lock is released.
TEST_F(StoreCommand, AnImportWaitsForTollwickToExit) {
    ASSERT_TRUE(WriteFileAtomically(Path("carried.reg"), Fixture("carried_store_regedit4.reg")));
    InstanceLock running;
    ASSERT_EQ(running.acquire(InstanceLock::defaultPath()), InstanceLock::Result::Acquired);
    const CliRun refused = run({"store", "import", Path("carried.reg")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Tollwick is running"), std::string::npos) << refused.err;
    running.release();
    EXPECT_EQ(run({"store", "import", Path("carried.reg")}).status, 0);
}

} // namespace
} // namespace tollwick::cli
