/*
 * Lets tests of the pppd backend play the part of the kernel and pppd by writing small text files
 * under a temporary root. The constructor points every path in the settings at that tree and
 * replaces signals and time with members of the fixture. A test then builds its PppdRemoteAccess
 * from settings, changes the files between calls, and looks at what is listed or at the recorded
 * signals.
 */
#pragma once
// A fixture tree standing in for /run, /proc, /sys/class/net and /etc/ppp,
// with the peers and chat scripts of pppd_fixtures/ in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/pppd_remote_access.h"
#include "support/temp_dir.h"

namespace tollwick::test {

namespace fs = std::filesystem;

// Creates missing parent folders, so a process or interface comes into being with its first file.
// Existing content is overwritten.
inline void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// "PID (COMM) S ..." with the start time as field 22.
inline std::string StatLine(int pid, const std::string& comm, unsigned long long startTime) {
    std::string line = std::to_string(pid) + " (" + comm + ") S";
    // The text so far holds fields 1 to 3; the loop adds 18 zeros for fields 4 to 21, so the start
    // time lands at 22.
    for (int field = 4; field < 22; ++field) line += " 0";
    return line + " " + std::to_string(startTime) + " 0 0\n";
}

class PppdFixtureTest : public ::testing::Test {
protected:
    PppdFixtureTest() {
        settings.runDir = root.file("run");
        settings.procDir = root.file("proc");
        settings.netDir = root.file("net");
        settings.pppDir = root.file("etc/ppp");
        settings.fileRoot = root.path();
        // Records the signal instead of sending it and returns 0 as kill does on success, so the
        // invented pids never hit a real process.
        settings.sendSignal = [this](pid_t pid, int sig) {
            signals.emplace_back(pid, sig);
            return 0;
        };
        // Reads the member at each call, so a test moves time on by adding to nowMs. The lambda
        // holds this, so the settings must not be used after the fixture is gone.
        settings.nowMs = [this] { return nowMs; };
        fs::create_directories(settings.runDir);
        fs::create_directories(settings.netDir);
        fs::copy(std::string(TOLLWICK_SOURCE_DIR) + "/tests/platform/pppd_fixtures", root.path(),
                 fs::copy_options::recursive);
    }

    void Process(int pid, const std::string& comm, const std::vector<std::string>& args,
                 unsigned long long startTime = 1000) {
        WriteText(settings.procDir + "/" + std::to_string(pid) + "/stat",
                  StatLine(pid, comm, startTime));
        std::string cmdline;
        // Every argument, the last included, ends in a NUL byte, as in /proc.
        for (const std::string& a : args) cmdline += a + '\0';
        WriteText(settings.procDir + "/" + std::to_string(pid) + "/cmdline", cmdline);
    }
    void EndProcess(int pid) { fs::remove_all(settings.procDir + "/" + std::to_string(pid)); }
    // flags "0x1090" is down, "0x10d1" up; each new unit gets a new index.
    void Interface(const std::string& name, const std::string& flags, int index = 0) {
        WriteText(settings.netDir + "/" + name + "/flags", flags + "\n");
        // With index 0 the ifindex file is left alone: absent for a new interface, unchanged for
        // an existing one.
        if (index)
            WriteText(settings.netDir + "/" + name + "/ifindex", std::to_string(index) + "\n");
    }
    void Counters(const std::string& name, int received, int sent) {
        WriteText(settings.netDir + "/" + name + "/statistics/rx_packets",
                  std::to_string(received) + "\n");
        WriteText(settings.netDir + "/" + name + "/statistics/tx_packets",
                  std::to_string(sent) + "\n");
    }
    void RemoveInterface(const std::string& name) { fs::remove_all(settings.netDir + "/" + name); }
    void PidFile(const std::string& name, const std::string& text) {
        WriteText(settings.runDir + "/" + name, text);
    }

    std::vector<RemoteConnectionInfo> Enumerate(PppdRemoteAccess& access) {
        // Room for 8 connections; the buffer is then cut to the count reported.
        std::vector<RemoteConnectionInfo> buffer(8);
        std::size_t count = 0;
        EXPECT_EQ(access.EnumConnections(buffer, count), remote_error::kSuccess);
        buffer.resize(count);
        return buffer;
    }
    int32_t State(PppdRemoteAccess& access, RemoteHandle handle) {
        RemoteConnectionStatus status;
        const uint32_t result = access.GetConnectStatus(handle, status);
        // Folds both outcomes into one number: the state on success, otherwise the negated error
        // code, so error 6 would come back as -6.
        return result == remote_error::kSuccess ? status.state : -static_cast<int32_t>(result);
    }

    TempDir root;
    PppdSettings settings;
    std::vector<std::pair<pid_t, int>> signals;
    int64_t nowMs = 1'000'000;
};

} // namespace tollwick::test
