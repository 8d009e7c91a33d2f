#pragma once
// Other processes for a test: a part of the test run in a child process, and
// a program run with its standard output read. POSIX forks the child; Windows
// has no fork, so the test program is started again for the one running
// test, and the child runs its part when the test reaches it there (the steps
// before it run again in the child, so they must be harmless to repeat).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace tollwick::test {

using ChildArgs = std::vector<std::string>;
// On POSIX it runs in a fork of the test, on Windows in the test run again:
// what it captures is the child's own, and what it must share comes in args.
using ChildMain = std::function<int(const ChildArgs& args)>;

// Time enough for a child process to start and reach a wait.
#ifdef _WIN32
inline constexpr int kProcessStartMs = 800;
#else
inline constexpr int kProcessStartMs = 50;
#endif

#ifdef _WIN32
namespace child_detail {

inline std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// One argument of a command line by the rules programs split it with.
inline std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

constexpr const char* kChildVariable = "TOLLWICK_TEST_CHILD";
constexpr char kSeparator = '\x1f';

} // namespace child_detail
#endif

// In the child of StartPart on Windows: runs the child's part, the first
// one reached of the name its parent started, and ends the process with its
// status; false (nothing run) for a part of another name. Elsewhere, and in
// the parent, it does nothing and says true. StartPart calls it first.
inline bool RunPartIfChild([[maybe_unused]] const ChildMain& main,
                           [[maybe_unused]] const std::string& part) {
#ifdef _WIN32
    const char* variable = std::getenv(child_detail::kChildVariable);
    if (!variable) return true;
    const char* joined = std::strchr(variable, child_detail::kSeparator);
    if (!joined || std::string(variable, joined) != part) return false;
    ++joined;
    ChildArgs args;
    std::string current;
    for (const char* p = joined; *p; ++p) {
        if (*p == child_detail::kSeparator) {
            args.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    std::fflush(stdout);
    std::_Exit(main(args));
#else
    return true;
#endif
}

// A started process: waited for, or killed, once.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (started()) {
            Kill();
            Wait();
        }
    }

    // Runs main(args) in a child process. A test with parts of more than one
    // kind names each kind.
    bool StartPart(const ChildArgs& args, const ChildMain& main,
                   [[maybe_unused]] const std::string& part = {}) {
#ifdef _WIN32
        if (!RunPartIfChild(main, part)) return false;
        std::string joined = part + child_detail::kSeparator;
        for (const std::string& a : args) joined += a + child_detail::kSeparator;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::wstring self(32768, L'\0');
        self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
        const std::wstring filter = child_detail::Wide(
            std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name());
        SetEnvironmentVariableW(child_detail::Wide(child_detail::kChildVariable).c_str(),
                                child_detail::Wide(joined).c_str());
        const bool ok =
            Create(child_detail::Quoted(self) + L" " + child_detail::Quoted(filter), false);
        SetEnvironmentVariableW(child_detail::Wide(child_detail::kChildVariable).c_str(), nullptr);
        return ok;
#else
        const pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) ::_exit(main(args));
        pid_ = pid;
        return true;
#endif
    }

    // Runs a program with its standard output on a pipe read by Output().
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) {
#ifdef _WIN32
        std::wstring line = child_detail::Quoted(child_detail::Wide(program));
        for (const std::string& a : args)
            line += L" " + child_detail::Quoted(child_detail::Wide(a));
        return Create(line, true);
#else
        int fds[2];
        if (::pipe(fds) != 0) return false;
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            return false;
        }
        pid_ = pid;
        out_ = fds[0];
        return true;
#endif
    }

    // Everything the program wrote to its standard output, to its end.
    std::string Output() {
        std::string out;
        char buffer[4096];
#ifdef _WIN32
        DWORD n = 0;
        while (out_ && ReadFile(out_, buffer, sizeof buffer, &n, nullptr) && n > 0)
            out.append(buffer, n);
#else
        for (ssize_t n; out_ >= 0 && (n = ::read(out_, buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<size_t>(n));
#endif
        return out;
    }

    void Kill() {
#ifdef _WIN32
        if (process_) TerminateProcess(process_, kKilled);
#else
        if (pid_ > 0) ::kill(pid_, SIGKILL);
#endif
    }

    // The exit status; -1 when it was killed or did not end normally.
    int Wait() {
        int result = -1;
#ifdef _WIN32
        if (!process_) return -1;
        WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process_, &code) && code != kKilled) result = static_cast<int>(code);
        CloseHandle(process_);
        process_ = nullptr;
        if (out_) CloseHandle(out_);
        out_ = nullptr;
#else
        if (pid_ <= 0) return -1;
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) result = WEXITSTATUS(status);
        pid_ = -1;
        if (out_ >= 0) ::close(out_);
        out_ = -1;
#endif
        return result;
    }

private:
#ifdef _WIN32
    static constexpr DWORD kKilled = 0xDEAD;

    bool Create(std::wstring line, bool captureOutput) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        HANDLE write = nullptr;
        if (captureOutput) {
            SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
            if (!CreatePipe(&out_, &write, &inherit, 0)) return false;
            SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = write;
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        }
        PROCESS_INFORMATION info{};
        const bool ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, captureOutput, 0,
                                       nullptr, nullptr, &startup, &info);
        if (write) CloseHandle(write);
        if (!ok) return false;
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        return true;
    }
    bool started() const { return process_ != nullptr; }

    HANDLE process_ = nullptr;
    HANDLE out_ = nullptr;
#else
    bool started() const { return pid_ > 0; }

    pid_t pid_ = -1;
    int out_ = -1;
#endif
};

// Runs main(args) in a child process and gives its exit status (-1 when it
// did not end normally).
inline int RunInChild(const ChildArgs& args, const ChildMain& main, const std::string& part = {}) {
    ChildProcess child;
    if (!child.StartPart(args, main, part)) return -1;
    return child.Wait();
}

} // namespace tollwick::test
