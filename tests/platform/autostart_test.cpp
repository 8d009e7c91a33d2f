/*
 * Checks that an autostart entry starts the intended program whatever characters its path holds.
 * ParseExec undoes the entry's escaping separately from the code under test, so a path passes when
 * it comes back unchanged as the first argument with /Embedding behind it. Further tests create,
 * replace and delete entries in temporary folders. The last one hands an entry to gio, so the
 * outcome does not rest on ParseExec's reading alone.
 */
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/autostart.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// The Exec value of an entry split into arguments as a launcher does: the
// string escapes first, then the quoting rules, then %% to %.
std::vector<std::string> ParseExec(const std::string& entry) {
    const auto at = entry.find("\nExec=");
    if (at == std::string::npos) return {};
    // Searching from at + 1 steps over the newline that opened the match. If no newline follows,
    // end is npos and the huge count makes substr take the rest of the text.
    const auto end = entry.find('\n', at + 1);
    const std::string raw = entry.substr(at + 6, end - at - 6);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
        const std::string known = "snrt\\";
        // An unknown escape keeps its backslash, as does a backslash at the very end, where next
        // is the null character. A dollar sign stored as \\$ becomes \$ here and $ in the quoting
        // pass.
        if (raw[i] != '\\' || known.find(next) == std::string::npos) {
            value += raw[i];
            continue;
        }
        value += next == 's'   ? ' '
                 : next == 'n' ? '\n'
                 : next == 'r' ? '\r'
                 : next == 't' ? '\t'
                               : '\\';
        ++i;
    }
    std::vector<std::string> args;
    std::string current;
    bool inQuotes = false, any = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (inQuotes) {
            if (c == '\\' && i + 1 < value.size() &&
                std::string("\"`$\\").find(value[i + 1]) != std::string::npos)
                current += value[++i];
            else if (c == '"')
                inQuotes = false;
            else
                current += c;
        } else if (c == '"') {
            // An opening quote already counts as an argument, so "" gives an empty one, while a
            // run of plain spaces gives none.
            inQuotes = any = true;
        } else if (c == ' ') {
            if (any) args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) args.push_back(current);
    // The search resumes behind the sign that was kept, so %%%% becomes %% and does not shrink to
    // a single one.
    for (std::string& arg : args)
        for (size_t p = arg.find("%%"); p != std::string::npos; p = arg.find("%%", p + 1))
            arg.erase(p, 1);
    return args;
}

bool HaveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Each layer of the format has its troublemakers here: quotes, dollar signs, backticks and
// backslashes for the quoting, percent signs for the field codes (%f must not be taken for one),
// tab and newline for the string escapes. Those two must survive, although the control characters
// in the next test are refused.
const std::vector<std::string> kAwkwardNames = {
    "tollwick",    "with space", "double\"quote", "single'quote",     "per%cent%%", "dollar$HOME",
    "back\\slash", "back`tick",  "semi;colon&",   "tab\there",        "new\nline",  "üñíçødé",
    "%f field",    "end\\",      "\\\\two",       "star*?[glob]#(x)", "~tilde<>|"};

TEST(Autostart, PathsFollowTheConfigHome) {
    test::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(AutostartDir(), "/cfg/autostart");
    EXPECT_EQ(AutostartEntryPath(), "/cfg/autostart/Tollwick.desktop");
    const std::string self = RunningExecutablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_EQ(access(self.c_str(), X_OK), 0);
}

TEST(Autostart, ExecStartsTheRightProgramForAwkwardPaths) {
    for (const std::string& name : kAwkwardNames) {
        SCOPED_TRACE(name);
        const std::string exe = "/opt/" + name + "/bin/tollwick";
        const std::string text = AutostartEntryText(exe, "/home/u/.config/autostart/x.desktop");
        ASSERT_FALSE(text.empty());
        // Comparing the whole list also catches a path that falls apart: without quotes, "with
        // space" would give /opt/with and space/bin/tollwick as two arguments.
        EXPECT_EQ(ParseExec(text), (std::vector<std::string>{exe, "/Embedding"}));
    }
}

TEST(Autostart, ControlCharactersAreRefused) {
    test::TempDir dir;
    // The text is joined from two literals because a hex escape takes in all hex digits that
    // follow: written as one, \x01b would be the single character 0x1b.
    EXPECT_EQ(QuoteExecArgument(std::string("a\x01") + "b"), "");
    const AutostartResult result =
        CreateAutostartEntry(std::string("/x\x1b") + "y", dir.file("Tollwick.desktop"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_NE(access(dir.file("Tollwick.desktop").c_str(), F_OK), 0);
}

TEST(Autostart, CreatesAValidEntryAndDeletesIt) {
    test::TempDir dir;
    const std::string entry = dir.path() + "/config/autostart/Tollwick.desktop";
    const std::string exe = dir.path() + "/my \"apps\" $x 100%/back\\slash/tollwick";
    ASSERT_TRUE(CreateAutostartEntry(exe, entry).ok);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(entry, text));
    EXPECT_EQ(ParseExec(text), (std::vector<std::string>{exe, "/Embedding"}));
    struct stat st {};
    ASSERT_EQ(stat(entry.c_str(), &st), 0);
    // Others may read the entry, unlike the 0600 that WriteFileAtomically gives a new file by
    // default.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Created again over the old one.
    ASSERT_TRUE(CreateAutostartEntry(exe, entry).ok);

    // A missing validator is a failure but not a fatal one, so the deletion checks below still
    // run.
    if (HaveProgram("desktop-file-validate")) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
    } else {
        ADD_FAILURE() << "desktop-file-validate is missing (desktop-file-utils)";
    }

    EXPECT_TRUE(DeleteAutostartEntry(entry).ok);
    EXPECT_NE(access(entry.c_str(), F_OK), 0);
    const AutostartResult again = DeleteAutostartEntry(entry);
    EXPECT_FALSE(again.ok);
    EXPECT_FALSE(again.reason.empty());
}

TEST(Autostart, CreationFailureHasAReason) {
    test::TempDir dir;
    // The autostart "folder" is a file.
    ASSERT_TRUE(WriteFileAtomically(dir.file("autostart"), "x"));
    const AutostartResult result =
        CreateAutostartEntry("/usr/bin/tollwick", dir.file("autostart/Tollwick.desktop"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
}

// A link or FIFO at the entry's path is told, never written through, and
// stays; so does a link on removal.
TEST(Autostart, ALinkOrFifoThereIsLeftAlone) {
    test::TempDir dir;
    const std::string entry = dir.file("Tollwick.desktop");
    ASSERT_TRUE(WriteFileAtomically(dir.file("notes"), "mine"));
    ASSERT_EQ(symlink(dir.file("notes").c_str(), entry.c_str()), 0);
    AutostartResult result = CreateAutostartEntry("/usr/bin/tollwick", entry);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "a symbolic link");
    EXPECT_FALSE(DeleteAutostartEntry(entry).ok);
    std::string notes;
    ASSERT_TRUE(ReadWholeFile(dir.file("notes"), notes));
    EXPECT_EQ(notes, "mine");
    ASSERT_EQ(unlink(entry.c_str()), 0);
    ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader comes, so a plain open of the path would
    // hang the test here instead of failing it.
    result = CreateAutostartEntry("/usr/bin/tollwick", entry);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "a FIFO");
}

// A real launcher starts the program named by the entry: a script at an
// awkward path records its own path and arguments.
TEST(Autostart, LauncherRunsTheEntryAsTheDesktopWould) {
    if (!HaveProgram("gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    // GLib looks the program up before it turns %% into %, so no % here.
    for (const std::string& name :
         {std::string("sp ace \"q\" $HOME b\\s `t` 'x'"), std::string("plain")}) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        const std::string folder = dir.path() + "/" + name;
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string exe = folder + "/tollwick";
        const std::string out = dir.file("ran");
        ASSERT_TRUE(WriteFileAtomically(
            exe, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$TOLLWICK_RAN\"\n", 0755));
        const std::string entry = dir.file("Tollwick.desktop");
        ASSERT_TRUE(CreateAutostartEntry(exe, entry).ok);
        // Set before gio starts, so that the script inherits it and knows where to write.
        test::ScopedEnv ran("TOLLWICK_RAN", out.c_str());
        ASSERT_EQ(std::system(("gio launch '" + entry + "' 2>&1").c_str()), 0);
        std::string got;
        // The launcher may return before the script has run. This loop waits up to 200 times 20
        // ms, or 4 seconds, for the file to appear.
        for (int i = 0; i < 200 && !ReadWholeFile(out, got); ++i) usleep(20000);
        // The shell creates the output file before printf fills it, so an empty file may be read
        // first. Up to one more second is given for the first full line.
        for (int i = 0; i < 50 && got.find('\n') == std::string::npos; ++i) {
            usleep(20000);
            ReadWholeFile(out, got);
        }
        EXPECT_EQ(got, exe + "\n/Embedding\n");
    }
}

} // namespace
} // namespace tollwick
