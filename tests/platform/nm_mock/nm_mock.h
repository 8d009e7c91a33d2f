#pragma once
// A private D-Bus daemon with python3-dbusmock's NetworkManager template on
// it, driven by nm_mock_control.py. Everything started is stopped at the end.

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace tollwick::test {

class NmMock {
public:
    // Full paths are needed because posix_spawn does not search PATH.
    static constexpr const char* kPython = "/usr/bin/python3";
    static constexpr const char* kDaemon = "/usr/bin/dbus-daemon";

    // Why the mock cannot run here; empty when it can.
    static std::string Missing() {
        if (access(kDaemon, X_OK) != 0) return "dbus-daemon (package dbus) is not installed";
        if (access(kPython, X_OK) != 0) return "/usr/bin/python3 is not installed";
        // Only an attempted import shows whether the module is there; any exit status other than 0
        // counts as not installed.
        if (Run({kPython, "-c", "import dbusmock"}).status != 0)
            return "python3-dbusmock is not installed";
        return {};
    }

    NmMock() {
        address_ = "unix:path=" + dir_.file("bus");
        // With --nofork the spawned pid stays that of the daemon itself, so End can signal and
        // reap it.
        daemon_ = Spawn({kDaemon, "--session", "--nofork", "--nopidfile", "--address=" + address_});
        // Waits at most 200 times 10 ms, about 2 seconds, for the socket to appear.
        for (int i = 0; i < 200 && !std::filesystem::exists(dir_.file("bus")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Start();
    }
    ~NmMock() {
        Stop();
        End(daemon_);
    }
    // A copy would end the same processes a second time.
    NmMock(const NmMock&) = delete;
    NmMock& operator=(const NmMock&) = delete;

    const std::string& address() const { return address_; }

    // The NetworkManager service: started (empty), or gone.
    void Start() {
        mock_ = Spawn({kPython, "-m", "dbusmock", "--template", "networkmanager"});
        // Blocks until the script's wait command has exited, so callers do not go on before that.
        Control({"wait"});
    }
    // End sets the pid to 0, so the destructor may call this again after a test has already
    // stopped the mock.
    void Stop() { End(mock_); }
    // The service hangs (stopped) and goes on again.
    void Pause() { kill(mock_, SIGSTOP); }
    // Call this before Stop or destruction if the mock is paused: a stopped process acts on
    // SIGTERM only once it is continued, and End waits for it to exit.
    void Resume() { kill(mock_, SIGCONT); }

    // One nm_mock_control.py command; its output without the line end.
    std::string Control(const std::vector<std::string>& args) {
        std::vector<std::string> all{kPython, std::string(TOLLWICK_SOURCE_DIR) +
                                                  "/tests/platform/nm_mock/nm_mock_control.py"};
        all.insert(all.end(), args.begin(), args.end());
        Result r = Run(all, address_);
        while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
        return r.out;
    }

private:
    struct Result {
        // Stays -1 if the pipe or the launch fails, or if the process is killed by a signal.
        int status = -1;
        std::string out;
    };

    // Inherited DBUS_ variables are dropped so that a child cannot reach the user's real bus. With
    // an address, both the system and the session bus lead to the private daemon.
    static std::vector<std::string> Environment(const std::string& address) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DBUS_", 0) != 0) env.push_back(*e);
        if (!address.empty()) {
            env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + address);
            env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
        }
        return env;
    }

    static pid_t SpawnWith(const std::vector<std::string>& args, const std::string& address,
                           int out) {
        std::vector<char*> argv;
        // The pointers refer into args, and those below into env, so both must outlive the
        // posix_spawn call.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::vector<std::string> env = Environment(address);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        pid_t pid = 0;
        if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    pid_t Spawn(const std::vector<std::string>& args) { return SpawnWith(args, address_, -1); }

    static Result Run(const std::vector<std::string>& args, const std::string& address = {}) {
        int fds[2];
        Result result;
        if (pipe(fds) != 0) return result;
        const pid_t pid = SpawnWith(args, address, fds[1]);
        // The parent's write end must be closed first, or the read loop would never see the end of
        // the output.
        close(fds[1]);
        char buffer[256];
        // Reading to the end before waitpid keeps a child with more output than the pipe holds
        // from blocking forever.
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            result.out.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        // The pid check matters: waitpid with 0 would wait for any child in the process group,
        // such as the daemon.
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        return result;
    }

    static void End(pid_t& pid) {
        // kill with pid 0 would signal the test's whole process group.
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }

    // Destroyed after the destructor body, so the socket's folder outlives the daemon.
    TempDir dir_;
    std::string address_;
    pid_t daemon_ = 0;
    pid_t mock_ = 0;
};

} // namespace tollwick::test
