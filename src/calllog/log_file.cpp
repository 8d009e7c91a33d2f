#include "calllog/log_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/locked_file.h"
#include "platform/owned_file.h"
#include "platform/paths.h"

namespace tollwick {
namespace {

// Bytes read whole from the locked log; false on failure.
bool readRange(LockedFile& log, uint64_t offset, uint64_t length, std::string& out) {
    // Adds to what out already holds, so callers can gather several ranges in one string. A short
    // read counts as failure and shrinks out to its former size.
    const size_t start = out.size();
    out.resize(start + length);
    const long long got = log.readAt(offset, out.data() + start, length);
    if (got < 0 || static_cast<uint64_t>(got) != length) {
        out.resize(start);
        return false;
    }
    return true;
}

LogSummary walkLocked(LockedFile& log, uint64_t size) {
    // Reads through the locked file itself instead of opening the path again, so the walk sees the
    // very file the lock is held on.
    LogWalker walker(
        [&log](uint64_t offset, char* buffer, size_t count, std::string& error) {
            const long long n = log.readAt(offset, buffer, count);
            if (n < 0) error = log.error();
            return n;
        },
        size);
    return WalkToEnd(walker);
}

// Records read before the list is sized for the whole file.
constexpr size_t kSizingRecords = 256;

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Moves every damaged stretch to "<log>.damaged" (kept there before it leaves
// the log) and cuts it out: a torn tail by truncation, damage with whole
// records after it by replacing the log with its whole records (`replaced`).
// `refused` says why the damaged file could not be used (something not ours
// stands there): the damage then stays in the log, untouched.
bool moveDamageAside(LockedFile& log, const std::string& path, const LogSummary& summary,
                     bool& replaced, std::string& error, std::string* refused = nullptr) {
    replaced = false;
    if (summary.damage.empty()) return true;
    std::string pieces;
    const std::string when = IsoDateTimeText(Clock::current().now());
    for (const LogDamage& d : summary.damage) {
        pieces += "# " + baseName(path) + " " + DamageRangeText(d) + " (" +
                  std::to_string(d.length) + " bytes) moved " + when + ": " + d.problem + "\n";
        if (!readRange(log, d.offset, d.length, pieces)) {
            error = log.error().empty() ? "cannot read " + path : log.error();
            return false;
        }
        pieces += '\n';
    }
    // Never through a link, never into a FIFO: anything but a file of ours
    // there keeps the damage in the log.
    if (const OwnedFileResult moved = AppendToOwnedFile(path + kDamagedSuffix, pieces, 0600);
        !moved.ok()) {
        if (refused && moved.status == OwnedFileStatus::Refused) *refused = moved.error;
        error = moved.error;
        return false;
    }

    if (summary.damage.size() == 1 && summary.damage.front().torn) {
        if (!log.truncate(summary.damage.front().offset) || !log.sync()) {
            error = log.error();
            return false;
        }
        return true;
    }
    std::string kept;
    uint64_t from = 0;
    for (const LogDamage& d : summary.damage) {
        if (!readRange(log, from, d.offset - from, kept)) {
            error = "cannot read " + path;
            return false;
        }
        from = d.end();
    }
    if (!readRange(log, from, summary.size - from, kept)) {
        error = "cannot read " + path;
        return false;
    }
    // The lock is held on the file being replaced, so no append slips in.
    if (!WriteFileAtomically(path, kept, 0600)) {
        error = "cannot replace " + path + " by its whole records";
        return false;
    }
    replaced = true;
    return true;
}

} // namespace

std::string DefaultLogPath() { return AppDataDir() + "/" + kLogFileName; }

std::string DamageText(const std::vector<LogDamage>& damage) {
    if (damage.empty()) return {};
    if (damage.size() == 1)
        return "damaged at byte " + std::to_string(damage.front().offset) + ": " +
               damage.front().problem + " (" + DamageRangeText(damage.front()) +
               (damage.front().torn ? ", a torn tail)" : ", whole records follow)");
    std::string text = "damaged in " + std::to_string(damage.size()) + " places: ";
    for (size_t i = 0; i < damage.size(); ++i)
        text +=
            (i ? ", " : "") + DamageRangeText(damage[i]) + (damage[i].torn ? " (a torn tail)" : "");
    return text;
}

std::string LogDamageNotice(const std::vector<LogDamage>& moved, const std::string& damagedPath) {
    // No damage gives an empty text, which a drain's notice takes as nothing to tell.
    if (moved.empty()) return {};
    uint64_t bytes = 0;
    std::string ranges;
    for (const LogDamage& d : moved) {
        bytes += d.length;
        ranges += (ranges.empty() ? "" : ", ") + DamageRangeText(d);
    }
    return "Part of the call log was damaged: " + std::to_string(bytes) +
           (bytes == 1 ? " byte" : " bytes") + " that held no whole call (" + ranges +
           ") were moved to " + damagedPath + ".  Every whole call in the log was kept.";
}

LogReadResult ReadCallLog(const std::string& path,
                          const std::function<void(CallRecord&, LogWalker&)>& each) {
    LogReadResult result;
    OpenedLog opened = OpenLogForWalk(path);
    if (opened.status == ReadStatus::Missing) {
        result.status = LogReadResult::Status::Missing;
        return result;
    }
    if (opened.status == ReadStatus::Failed) {
        result.status = LogReadResult::Status::Unreadable;
        result.message = opened.error;
        return result;
    }
    const LogSummary summary = WalkToEnd(*opened.walker, each);
    result.records = summary.records;
    if (summary.failed) {
        result.status = LogReadResult::Status::Unreadable;
        result.message = summary.error;
        return result;
    }
    if (!summary.damage.empty()) {
        result.status = LogReadResult::Status::Damaged;
        result.damageOffset = summary.damage.front().offset;
        result.damage = summary.damage;
        result.message = DamageText(summary.damage);
    }
    return result;
}

LogReadResult ReadCallLog(const std::string& path, std::vector<CallRecord>& records,
                          bool withSegments) {
    records.clear();
    return ReadCallLog(path, [&](CallRecord& record, LogWalker& walker) {
        // Room for the whole file at the size of the first records, so the
        // list is not grown by copying (old and new arrays alive at once).
        if (records.size() == kSizingRecords) {
            const uint64_t size = walker.size();
            const uint64_t read = walker.recordOffset();
            if (read > 0 && read < size)
                records.reserve(static_cast<size_t>(size / read * kSizingRecords +
                                                    size / read * kSizingRecords / 32 + 64));
        }
        if (!withSegments) std::vector<CallSegment>().swap(record.segments);
        records.push_back(std::move(record));
    });
}

RepairResult RepairCallLog(const std::string& path) {
    RepairResult result;
    if (!PathExists(path)) {
        result.ok = true; // nothing to repair
        return result;
    }
    LockedFile log;
    FileIdentity id;
    if (!log.open(path, false) || !log.identity(id)) {
        result.message = log.error();
        return result;
    }
    const LogSummary summary = walkLocked(log, id.size);
    if (summary.failed) {
        result.message = summary.error;
        return result;
    }
    bool replaced = false;
    if (!moveDamageAside(log, path, summary, replaced, result.message)) return result;
    // The figures are filled in only once the damage has been moved. A log of 1000 bytes with 150
    // damaged gives movedBytes 150 and keptBytes 850.
    result.keptRecords = summary.records;
    result.movedBytes = summary.damagedBytes();
    result.keptBytes = summary.size - result.movedBytes;
    result.moved = summary.damage;
    result.ok = true;
    return result;
}

AppendResult CallLogAppender::append(const CallRecord& record) {
    AppendResult result;
    if (!EnsureDirectory(DirectoryOf(path_), 0700)) {
        result.message = "cannot create the folder of " + path_ + ": " + std::strerror(errno);
        return result;
    }
    // A log replaced by its whole records is opened and walked once more.
    for (int attempt = 0; attempt < 3; ++attempt) {
        LockedFile log;
        FileIdentity id;
        if (!log.open(path_, true) || !log.identity(id)) {
            result.message = log.error();
            left_.reset();
            return result;
        }
        uint64_t end = id.size;
        if (!left_ || *left_ != id) {
            left_.reset();
            ++walks_;
            const LogSummary summary = walkLocked(log, id.size);
            if (summary.failed) {
                result.message = summary.error;
                return result;
            }
            bool replaced = false;
            std::string refused;
            if (!moveDamageAside(log, path_, summary, replaced, result.message, &refused)) {
                if (refused.empty()) return result;
                // Nowhere of ours to move it: the record goes after the
                // damage, which the walk reads past, and nothing is lost.
                result.message.clear();
                result.damageLeft = refused;
            } else {
                result.moved.insert(result.moved.end(), summary.damage.begin(),
                                    summary.damage.end());
                result.movedBytes += summary.damagedBytes();
                if (replaced) continue;
                if (!summary.damage.empty()) end = summary.damage.back().offset;
            }
        }
        if (!log.writeAt(end, EncodeRecord(record)) || !log.sync()) {
            result.message = log.error();
            // Leave no part of the record behind: a retry must not find torn bytes.
            if (log.truncate(end)) log.sync();
            left_.reset();
            return result;
        }
        if (log.identity(id)) left_ = id;
        result.ok = true;
        return result;
    }
    result.message = path_ + " keeps changing while it is repaired";
    return result;
}

AppendResult AppendCallRecord(const std::string& path, const CallRecord& record) {
    // A new appender has no remembered identity and walks the whole log, so a series of records is
    // cheaper through one CallLogAppender.
    return CallLogAppender(path).append(record);
}

} // namespace tollwick
