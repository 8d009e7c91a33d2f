#include "calllog/log_file.h"

#include <cerrno>
#include <cstring>

#include "calllog/record_format.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace tollwick {
namespace {

// Moves the bytes after the last whole record to "<log>.damaged" (kept there
// before they leave the log) and cuts them off.
bool cutTornTail(LockedFile& log, const std::string& path, std::string_view bytes,
                 const LogWalk& walk, std::string& error) {
    if (walk.whole) return true;
    if (!AppendToFile(path + kDamagedSuffix, bytes.substr(walk.wholeBytes), 0600, error))
        return false;
    if (!log.truncate(walk.wholeBytes) || !log.sync()) {
        error = log.error();
        return false;
    }
    return true;
}

// Opens and locks the log, reads it and cuts any torn tail off, so that it
// ends on a record boundary. The walk describes the whole records kept.
bool openOnRecordBoundary(LockedFile& log, const std::string& path, bool create, LogWalk& walk,
                          size_t& movedBytes, std::string& error) {
    std::string bytes;
    if (!log.open(path, create) || !log.readAll(bytes)) {
        error = log.error();
        return false;
    }
    walk = WalkLog(bytes, nullptr);
    if (!cutTornTail(log, path, bytes, walk, error)) return false;
    movedBytes = bytes.size() - walk.wholeBytes;
    return true;
}

} // namespace

std::string DefaultLogPath() { return AppDataDir() + "/" + kLogFileName; }

LogReadResult ReadCallLog(const std::string& path, std::vector<CallRecord>& records) {
    records.clear();
    LogReadResult result;
    std::string bytes;
    switch (ReadFileContent(path, bytes, result.message)) {
    case ReadStatus::Missing: result.status = LogReadResult::Status::Missing; return result;
    case ReadStatus::Failed: result.status = LogReadResult::Status::Unreadable; return result;
    case ReadStatus::Read: break;
    }
    const LogWalk walk = WalkLog(bytes, &records);
    result.records = walk.records;
    if (!walk.whole) {
        result.status = LogReadResult::Status::Damaged;
        result.damageOffset = walk.wholeBytes;
        result.message = "damaged at byte " + std::to_string(walk.wholeBytes) + ": " + walk.problem;
    }
    return result;
}

RepairResult RepairCallLog(const std::string& path) {
    RepairResult result;
    if (!PathExists(path)) {
        result.ok = true; // nothing to repair
        return result;
    }
    LockedFile log;
    LogWalk walk;
    if (!openOnRecordBoundary(log, path, false, walk, result.movedBytes, result.message))
        return result;
    result.keptRecords = walk.records;
    result.keptBytes = walk.wholeBytes;
    result.ok = true;
    return result;
}

AppendResult AppendCallRecord(const std::string& path, const CallRecord& record) {
    AppendResult result;
    if (!EnsureDirectory(DirectoryOf(path), 0700)) {
        result.message = "cannot create the folder of " + path + ": " + std::strerror(errno);
        return result;
    }
    LockedFile log;
    LogWalk walk;
    if (!openOnRecordBoundary(log, path, true, walk, result.movedBytes, result.message))
        return result;
    if (!log.writeAt(walk.wholeBytes, EncodeRecord(record)) || !log.sync()) {
        result.message = log.error();
        // Leave no part of the record behind: a retry must not find torn bytes.
        if (log.truncate(walk.wholeBytes)) log.sync();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tollwick
