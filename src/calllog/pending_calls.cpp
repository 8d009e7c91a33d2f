/*
 * Keeps finished calls on disk as log records until the log takes them, and gives them back
 * without doubles. Writing puts the whole set at the first path that accepts it and clears the
 * other paths. Reading walks every path and merges what it finds, and a last filter compares the
 * result with the tail of the log. The functions share no state but the list of paths, which is
 * worked out anew from the log path, so each must be given that path spelled the same way.
 */
#include "calllog/pending_calls.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <tuple>

#include "calllog/log_reader.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "platform/locked_file.h"
#include "platform/owned_file.h"
#include "platform/paths.h"

namespace tollwick {
namespace {

// A name for the log that stays the same from run to run.
std::string logTag(const std::string& logPath) {
    // This is 64-bit FNV-1a over the bytes of the path. Two spellings of one file therefore give
    // two tags.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : logPath) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The phone line's key travels in the call-type field. Identity and device are not carried, so a
// call read back lacks them.
CallRecord asRecord(const FinishedCall& call) {
    CallRecord r;
    r.phoneLine = call.phoneLineName;
    r.entryName = call.connection.entryName;
    r.phoneNumber = call.connection.phoneNumber;
    r.callType = call.phoneLineKey;
    r.startTime = call.connection.startTime;
    r.endTime = call.endTime;
    return r;
}

// Line key and name are left out: two records that differ only there count as one call.
bool sameCall(const FinishedCall& c, const CallRecord& r) {
    return c.connection.entryName == r.entryName && c.connection.phoneNumber == r.phoneNumber &&
           c.connection.startTime == r.startTime && c.endTime == r.endTime;
}

} // namespace

std::vector<std::string> PendingCallPaths(const std::string& logPath) {
    std::vector<std::string> paths = {logPath + kPendingSuffix};
    const std::string tagged = "/Tollwick-" + logTag(logPath) + kPendingSuffix;
    // Only a folder of the user's own that no one else may enter: another
    // user must not plant calls or links there.
    if (const std::string runtime = PrivateRuntimeDir(); !runtime.empty())
        paths.push_back(runtime + tagged);
    paths.push_back(ConfigHome() + "/Brackwater" + tagged);
    return paths;
}

std::string KeepPendingCalls(const std::string& logPath, const std::deque<FinishedCall>& calls,
                             std::vector<std::string>* problems) {
    std::string bytes;
    for (const FinishedCall& call : calls) EncodeRecord(asRecord(call), bytes);
    std::string written;
    auto note = [problems](const OwnedFileResult& r) {
        if (problems && !r.error.empty()) problems->push_back(r.error);
    };
    for (const std::string& path : PendingCallPaths(logPath)) {
        // Once one path has the calls, or there are none to keep, later passes only remove old
        // copies. Writing comes before removing, so the calls are on disk before a copy further
        // down the list goes.
        if (!calls.empty() && written.empty()) {
            if (!EnsureDirectory(DirectoryOf(path), 0700)) continue;
            const OwnedFileResult r = WriteOwnedFile(path, bytes, 0600, kMaxPendingBytes);
            if (r.ok()) {
                written = path;
                continue;
            }
            note(r);
            // A refused path is left as it stands. After any other failed write the old copy is
            // removed below, so that an outdated set is not read back.
            if (r.status == OwnedFileStatus::Refused) continue;
        }
        note(RemoveOwnedFile(path, kMaxPendingBytes));
    }
    return written;
}

std::vector<FinishedCall> ReadPendingCalls(const std::string& logPath,
                                           std::vector<std::string>* problems) {
    std::vector<FinishedCall> calls;
    for (const std::string& path : PendingCallPaths(logPath)) {
        std::string bytes;
        const OwnedFileResult read = ReadOwnedFile(path, kMaxPendingBytes, bytes);
        if (problems && !read.error.empty()) problems->push_back(read.error);
        if (!read.ok()) continue;
        std::vector<CallRecord> records;
        WalkLog(bytes, &records);
        for (CallRecord& r : records) {
            // The walker reads an empty call type as "Not available". Here the field is a line
            // key, so it is turned back to empty.
            if (r.callType == kCallTypeNotAvailable) r.callType.clear();
            bool seen = false;
            for (const FinishedCall& c : calls) seen = seen || sameCall(c, r);
            if (seen) continue;
            FinishedCall call;
            call.connection.entryName = std::move(r.entryName);
            call.connection.phoneNumber = std::move(r.phoneNumber);
            call.connection.startTime = r.startTime;
            call.endTime = r.endTime;
            call.phoneLineKey = std::move(r.callType);
            call.phoneLineName = std::move(r.phoneLine);
            call.stamped = true;
            calls.push_back(std::move(call));
        }
    }
    return calls;
}

std::vector<FinishedCall> DropLoggedCalls(const std::string& logPath,
                                          std::vector<FinishedCall> calls) {
    if (calls.empty()) return calls;
    OpenedLog opened = OpenLogForWalk(logPath);
    // Without a readable log nothing can be ruled out: a call may be logged twice rather than
    // lost.
    if (opened.status != ReadStatus::Read) return calls;
    std::deque<CallRecord> last;
    WalkToEnd(*opened.walker, [&](CallRecord& r, LogWalker&) {
        last.push_back(std::move(r));
        // Keeps a sliding tail: with 3 kept calls and 500 records, records 498 to 500 remain.
        if (last.size() > calls.size()) last.pop_front();
    });
    std::erase_if(calls, [&last](const FinishedCall& c) {
        for (const CallRecord& r : last)
            if (sameCall(c, r)) return true;
        return false;
    });
    return calls;
}

} // namespace tollwick
