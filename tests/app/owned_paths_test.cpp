// Tollwick running with something hostile at each path it owns beside the
// log: it starts, logs every call once within a bound, reads nothing planted
// and writes through nothing planted.

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "calllog/log_file.h"
#include "calllog/pending_calls.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "support/app_fixture.h"

namespace tollwick {
namespace {

class OwnedPathsAppTest : public test::AppFixture {
protected:
    // The planted link points at this file, so anything written through the link would change its
    // text.
    std::string Notes() const { return dir_.file("notes"); }
    std::string NotesText() const {
        std::string text;
        ReadWholeFile(Notes(), text);
        return text;
    }
};

TEST_F(OwnedPathsAppTest, EveryCallIsLoggedOnceWhateverStandsAtAnOwnedPath) {
    // plant puts one kind of obstacle at the given path and returns false if it could not, which
    // ends the test at once.
    struct Form {
        const char* name;
        std::function<bool(const std::string&)> plant;
    };
    std::vector<Form> forms = {
        {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"link", [this](const std::string& p) { return symlink(Notes().c_str(), p.c_str()) == 0; }},
        {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
        {"huge",
         [](const std::string& p) {
             const int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
             // Makes a sparse file of 3 GiB that takes up hardly any disk space. The shift is done
             // in off_t because 3 shifted left by 30 does not fit in a 32-bit int.
             const bool ok = fd >= 0 && ftruncate(fd, off_t{3} << 30) == 0;
             if (fd >= 0) close(fd);
             return ok;
         }},
    };
    if (geteuid() != 0) // root reads whatever the mode
        forms.push_back(
            {"unreadable", [](const std::string& p) { return WriteFileAtomically(p, "x", 0000); }});
    const std::string log = DefaultLogPath();
    const std::vector<std::string> pending = PendingCallPaths(log);
    // The first two places are indexed just below, so a shorter list has to end the test here.
    ASSERT_GE(pending.size(), 3u);
    const std::vector<std::pair<const char*, std::string>> paths = {
        {"pending", pending[0]},
        {"runtime pending", pending[1]},
        {"damaged", log + kDamagedSuffix}};

    // Each of the three paths meets each form: 12 rounds as root, 15 otherwise.
    for (const auto& [where, path] : paths) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(where) + ": " + form.name);
            // The round before removed this folder, so it has to be made again before anything is
            // put into it.
            ASSERT_TRUE(EnsureDirectory(DirectoryOf(log), 0700));
            ASSERT_TRUE(WriteFileAtomically(Notes(), "my notes"));
            // A torn tail, so that the first append has damage to move aside.
            ASSERT_TRUE(WriteFileAtomically(log, "torn"));
            ASSERT_TRUE(form.plant(path));

            app_ = std::make_unique<CTollwickApp>();
            ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
            Dial(1, "Home");
            clock_.advanceSeconds(60);
            HangUp(1);
            Dial(2, "Work");
            clock_.advanceSeconds(30);
            HangUp(2);
            // The wait is limited, so a start or an append held up by the obstacle fails here.
            EXPECT_TRUE(WaitFor([&] { return LoggedCalls().size() == 2; }, 2000));
            app_.reset();
            // The second start takes up whatever the first left behind; a call both logged and
            // still kept as pending would appear as a third record.
            app_ = std::make_unique<CTollwickApp>();
            ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
            EXPECT_EQ(LoggedCalls().size(), 2u) << "nothing logged twice";
            app_.reset();

            EXPECT_EQ(NotesText(), "my notes");
            struct stat st {};
            // lstat asks about the planted thing itself, not about the notes file that a link
            // leads to.
            EXPECT_EQ(lstat(path.c_str(), &st), 0) << "left where it was";
            // Removed by its own path, as it need not lie in the log's folder. For a link,
            // remove_all deletes the link and leaves its target.
            std::filesystem::remove_all(path);
            // Takes the log and its two calls away, so the next round counts from zero again.
            std::filesystem::remove_all(DirectoryOf(log));
        }
    }
}

} // namespace
} // namespace tollwick
