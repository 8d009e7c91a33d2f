/*
 * Turns simulated calls into text files and back, and works out from a call's times which state it
 * is in. Loading joins two files: the connection file and, if there is one, the hang-up request,
 * whose time can only bring the call's end forward. A connection file that fails a check gives no
 * call at all, not a partly filled one. Nothing is remembered between calls; SimStateAt depends
 * only on the record and the moment it is given.
 */
#include "platform/sim_state.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/short_file.h"

namespace tollwick::sim {
namespace {

constexpr const char* kConnectionPrefix = "conn-";
// A connection file holds a few short lines; a hang-up request one number.
constexpr std::size_t kConnectionFileLimit = 4096;
// ReadShortFile refuses a longer file instead of cutting it, so an oversized connection file drops
// its call and an oversized request is ignored.
constexpr std::size_t kRequestFileLimit = 64;

// Sums and differences of times read from files saturate instead of overflowing.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both numbers have the same sign, so the sign of b tells which end
    // was passed.
    return b > 0 ? INT64_MAX : INT64_MIN;
}
int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Here the direction is reversed: taking away a negative b can only overflow upwards.
    return b < 0 ? INT64_MAX : INT64_MIN;
}
constexpr const char* kHangUpPrefix = "hangup-";

// The whole text must be the number: an empty text, "12x", " 12" or a value too large for the type
// gives nothing.
template <typename Number>
std::optional<Number> ParseNumber(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// The handle named by "PREFIXdigits"; nothing for any other name.
std::optional<RemoteHandle> HandleOfName(const std::string& name, const std::string& prefix) {
    // "conn-7" gives 7, while "conn-", "conn-0", "conn-7x" and "conn-5000000000" (over 32 bits)
    // give nothing. Zero is refused here as it is in ParseSimConnection.
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::string digits = name.substr(prefix.size());
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto handle = ParseNumber<RemoteHandle>(digits);
    if (!handle || *handle == 0) return std::nullopt;
    return handle;
}

} // namespace

std::string SimStateDir() {
    if (const char* dir = std::getenv("TOLLWICK_SIM_DIR"); dir && *dir) return dir;
    const std::string runtime = PrivateRuntimeDir();
    return runtime.empty() ? std::string() : runtime + "/tollwick-sim";
}

int64_t SimNowMs() {
    using namespace std::chrono;
    // Wall-clock time, because these times are stored in files and compared by other processes,
    // for which a steady clock's starting point would mean nothing.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string ConnectionFileName(RemoteHandle handle) {
    return kConnectionPrefix + std::to_string(handle);
}
std::string HangUpFileName(RemoteHandle handle) { return kHangUpPrefix + std::to_string(handle); }

std::string FormatSimConnection(const SimConnection& c) {
    std::string text;
    auto line = [&](const char* key, const std::string& value) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    line("handle", std::to_string(c.handle));
    line("entry", c.entryName);
    line("device-type", c.deviceType);
    line("device-name", c.deviceName);
    line("area-code", c.areaCode);
    line("number", c.localNumber);
    line("use-area-code", c.useAreaCode ? "1" : "0");
    line("dialled-at", std::to_string(c.dialledAtMs));
    line("connect-after", std::to_string(c.connectAfterMs));
    if (c.endedAtMs) line("ended-at", std::to_string(*c.endedAtMs));
    line("failed", c.failed ? "1" : "0");
    // Must stay the last line: the parser refuses a text without it, so a file cut off between two
    // lines is noticed.
    line("end", "");
    return text;
}

std::optional<SimConnection> ParseSimConnection(const std::string& text) {
    SimConnection c;
    bool haveHandle = false, haveEntry = false, haveDialled = false, complete = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) return std::nullopt; // torn last line
        const std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) return std::nullopt;
        const std::string key = line.substr(0, eq);
        // Only the first '=' separates, so a value may contain more of them: "entry=a=b" gives
        // "a=b".
        const std::string value = line.substr(eq + 1);
        if (key == "handle") {
            auto h = ParseNumber<RemoteHandle>(value);
            if (!h || *h == 0) return std::nullopt;
            c.handle = *h;
            haveHandle = true;
        } else if (key == "entry") {
            c.entryName = value;
            haveEntry = true;
        } else if (key == "device-type") {
            c.deviceType = value;
        } else if (key == "device-name") {
            c.deviceName = value;
        } else if (key == "area-code") {
            c.areaCode = value;
        } else if (key == "number") {
            c.localNumber = value;
        } else if (key == "use-area-code") {
            c.useAreaCode = value == "1";
        } else if (key == "dialled-at") {
            auto v = ParseNumber<int64_t>(value);
            if (!v) return std::nullopt;
            c.dialledAtMs = *v;
            haveDialled = true;
        } else if (key == "connect-after") {
            auto v = ParseNumber<int64_t>(value);
            // SimStateAt divides the dial time into stages and relies on it not being negative.
            if (!v || *v < 0) return std::nullopt;
            c.connectAfterMs = *v;
        } else if (key == "ended-at") {
            auto v = ParseNumber<int64_t>(value);
            if (!v) return std::nullopt;
            c.endedAtMs = *v;
        } else if (key == "failed") {
            c.failed = value == "1";
        } else if (key == "end") {
            complete = true;
        }
        // Unknown keys are left for newer writers.
    }
    // The other keys may be missing and then keep the defaults of SimConnection. A key given twice
    // takes its last value.
    if (!haveHandle || !haveEntry || !haveDialled || !complete) return std::nullopt;
    return c;
}

std::optional<SimConnection> LoadSimConnection(const std::string& dir, RemoteHandle handle) {
    std::string text;
    if (!ReadShortFile(dir + "/" + ConnectionFileName(handle), kConnectionFileLimit, text))
        return std::nullopt;
    std::optional<SimConnection> c = ParseSimConnection(text);
    // The handle inside must agree with the file's name, so a file copied under another name is
    // not taken for a second call.
    if (!c || c->handle != handle) return std::nullopt;
    std::string request;
    if (ReadShortFile(dir + "/" + HangUpFileName(handle), kRequestFileLimit, request)) {
        // RequestSimHangUp ends the number with a newline, which ParseNumber would refuse.
        while (!request.empty() && (request.back() == '\n' || request.back() == ' '))
            request.pop_back();
        if (auto at = ParseNumber<int64_t>(request)) {
            // The earlier end wins: with ended-at 5000, a request at 4000 gives 4000 and one at
            // 6000 changes nothing. A request that is not a number is ignored and the call stays
            // as its file says.
            if (!c->endedAtMs || *at < *c->endedAtMs) c->endedAtMs = *at;
        }
    }
    return c;
}

std::vector<SimConnection> LoadSimConnections(const std::string& dir) {
    std::vector<RemoteHandle> handles;
    for (const std::string& name : ListFolder(dir))
        if (auto h = HandleOfName(name, kConnectionPrefix)) handles.push_back(*h);
    // Sorted as numbers, so 10 comes after 9; GetEntryProperties takes the last match as the
    // newest call and depends on this order.
    std::sort(handles.begin(), handles.end());
    std::vector<SimConnection> connections;
    for (RemoteHandle h : handles)
        if (auto c = LoadSimConnection(dir, h)) connections.push_back(std::move(*c));
    return connections;
}

std::optional<int32_t> SimStateAt(const SimConnection& c, int64_t nowMs) {
    // The end is checked first, so a call hung up while dialling goes straight to Disconnected.
    // Ended at 10000, it is Disconnected up to 10999 and released from 11000. The failed flag
    // plays no part: without an end time, a failed call runs on like any other.
    if (c.endedAtMs && nowMs >= *c.endedAtMs) {
        if (nowMs >= SaturatingAdd(*c.endedAtMs, kReleaseDelayMs)) return std::nullopt;
        return remote_state::kDisconnected;
    }
    const int64_t elapsed = SaturatingSub(nowMs, c.dialledAtMs);
    if (c.connectAfterMs == 0) return remote_state::kConnected;
    if (elapsed < c.connectAfterMs) {
        // Open port, port opened, connect device, in thirds of the dial.
        const int64_t third = std::max<int64_t>(1, c.connectAfterMs / 3);
        // The quotient is itself the state, 0 to 2. With connectAfterMs 1000 a third is 333, and
        // at 999 ms the quotient 3 is held at 2. The minimum of 1 above avoids dividing by zero
        // for dials of 1 or 2 ms, and a clock before the dial time counts as 0 ms elapsed.
        return static_cast<int32_t>(
            std::clamp<int64_t>(std::max<int64_t>(elapsed, 0) / third, 0, 2));
    }
    if (elapsed < SaturatingAdd(c.connectAfterMs, kDeviceConnectedMs))
        return remote_state::kDeviceConnected;
    return remote_state::kConnected;
}

bool RequestSimHangUp(const std::string& dir, RemoteHandle handle, int64_t nowMs) {
    const std::string path = dir + "/" + HangUpFileName(handle);
    if (PathExists(path)) return true; // the first request counts
    // The new file changes the folder's entries, which is how a reader that keeps its list learns
    // of the hang-up.
    return WriteFileAtomically(path, std::to_string(nowMs) + "\n", 0600);
}

} // namespace tollwick::sim
