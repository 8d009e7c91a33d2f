// Whatever stands at the lock's path, exactly one copy of Tollwick monitors;
// a copy that cannot take the lock says so and logs nothing.

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "support/app_fixture.h"

namespace tollwick {
namespace {

class SingleCopyTest : public test::AppFixture {
protected:
    // The tests plant things here before Start(), so this must be the very path that the
    // application locks.
    std::string LockPath() const { return dir_.file("Tollwick.lock"); }
};

// For each form the first copy has to start in spite of what stands at the path, and a second copy
// started beside it has to be refused.
TEST_F(SingleCopyTest, APlantedLockOfEveryFormLeavesOneMonitoringCopy) {
    struct Planted {
        const char* name;
        std::function<bool(const std::string&)> plant;
    };
    std::vector<Planted> forms = {
        {"link to nothing",
         [this](const std::string& p) {
             return symlink(dir_.file("nowhere").c_str(), p.c_str()) == 0;
         }},
        {"link to a file of ours",
         [this](const std::string& p) {
             // The link needs a target with text in it, so that a write or a truncation through
             // the link can be noticed.
             return WriteFileAtomically(dir_.file("notes"), "notes") &&
                    symlink(dir_.file("notes").c_str(), p.c_str()) == 0;
         }},
        {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"empty folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
        {"our own stale file", [](const std::string& p) { return WriteFileAtomically(p, ""); }},
    };
    // Giving a file to another user with chown needs root, so this form is tried only then.
    if (geteuid() == 0)
        forms.push_back({"another user's file", [](const std::string& p) {
                             return WriteFileAtomically(p, "", 0644) &&
                                    chown(p.c_str(), 65534, 65534) == 0;
                         }});
    for (const Planted& form : forms) {
        SCOPED_TRACE(form.name);
        app_ = std::make_unique<CTollwickApp>();
        ::unlink(LockPath().c_str());
        ::rmdir(LockPath().c_str());
        // The path must be free by now, as symlink, mkfifo and mkdir fail on an existing one. The
        // two calls above see to that: unlink takes a file, a link or a fifo, and rmdir an empty
        // folder.
        ASSERT_TRUE(form.plant(LockPath()));

        ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
        // A complete second copy in the same process, with connections of its own. It lives to the
        // end of the round, so the first copy is gone before this one is destroyed.
        CTollwickApp second;
        CTollwickApp::Environment environment;
        // StartUp() takes the environment by move, so each round builds a new one.
        environment.remoteAccess = std::make_unique<test::FakeRemoteAccess>();
        EXPECT_EQ(second.StartUp({"tollwick", "/Embedding"}, std::move(environment)),
                  CTollwickApp::StartResult::AlreadyRunning);
        // Made into a std::string so that the text is compared; two plain character pointers would
        // be compared by address.
        if (std::string(form.name) == "link to a file of ours") {
            std::string notes;
            ASSERT_TRUE(ReadWholeFile(dir_.file("notes"), notes));
            EXPECT_EQ(notes, "notes");
        }
        app_.reset();
    }
}

TEST_F(SingleCopyTest, ACopyThatCannotLockSaysWhyAndLogsNothing) {
    ASSERT_EQ(mkdir(LockPath().c_str(), 0700), 0);
    // The inner folder makes the difference: an empty folder at this path is replaced, as the test
    // above shows, but one with something in it must stay.
    ASSERT_EQ(mkdir((LockPath() + "/kept").c_str(), 0700), 0);
    EXPECT_EQ(Start(), CTollwickApp::StartResult::CannotLock);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].icon, MessageIcon::Stop);
    EXPECT_TRUE(boxes_.Shown()[0].text.startsWith(
        "Tollwick cannot make sure that it is the only copy running, so it does not start:"));
    EXPECT_TRUE(boxes_.Shown()[0].text.contains(QString::fromStdString(LockPath())));
    // Neither the store file nor the log's folder may exist, so a copy without the lock has to
    // stop before it creates either.
    EXPECT_NE(access(StorePath().c_str(), F_OK), 0) << "nothing written";
    EXPECT_NE(access((dir_.file("data") + "/Tollwick").c_str(), F_OK), 0);
    struct stat st {};
    EXPECT_EQ(stat((LockPath() + "/kept").c_str(), &st), 0) << "the folder is left as it was";
}

} // namespace
} // namespace tollwick
