#pragma once
// Small records for the call log tests.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "calllog/call_record.h"
#include "calllog/record_format.h"

namespace tollwick::test {

inline CallRecord MakeRecord(int n, int segments = 1) {
    CallRecord r;
    r.phoneLine = "BT";
    r.entryName = "Entry " + std::to_string(n);
    r.phoneNumber = "0845 " + std::to_string(1000 + n);
    r.callType = "Local Call";
    r.startTime = DateTime::fromFields(2000, 1, 3, 10, 0, 0) + TimeSpan::fromSeconds(n * 60LL);
    r.endTime = r.startTime + TimeSpan::fromSeconds(45);
    r.cost = 0.05f * static_cast<float>(n % 7 + 1);
    for (int i = 0; i < segments; ++i)
        r.segments.push_back({TimeSpan::fromSeconds(30 + i), 0.01f * static_cast<float>(i + 1),
                              static_cast<uint8_t>(i % 4)});
    return r;
}

// The pieces of a damaged file, each "# ... (N bytes) ...\n" + N bytes + "\n";
// what does not follow that form ends the list.
inline std::vector<std::string> MovedPieces(const std::string& content) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < content.size() && content[at] == '#') {
        const size_t eol = content.find('\n', at);
        const size_t open = content.find(" (", at);
        if (eol == std::string::npos || open == std::string::npos || open > eol) break;
        const size_t n = std::strtoul(content.c_str() + open + 2, nullptr, 10);
        if (eol + 1 + n + 1 > content.size() || content[eol + 1 + n] != '\n') break;
        pieces.push_back(content.substr(eol + 1, n));
        at = eol + 1 + n + 1;
    }
    return pieces;
}

// A hand-made log: whole records and damaged bytes, in file order.
struct DamagedLog {
    struct Piece {
        std::string bytes;
        int record = 0; // the MakeRecord number of a whole record; 0 for damaged bytes
    };
    std::string what;
    std::vector<Piece> pieces;

    DamagedLog& add(int n) {
        pieces.push_back({EncodeRecord(MakeRecord(n, 1 + n % 3)), n});
        return *this;
    }
    DamagedLog& records(int first, int last) {
        for (int n = first; n <= last; ++n) add(n);
        return *this;
    }
    DamagedLog& damage(std::string bytes) {
        pieces.push_back({std::move(bytes), 0});
        return *this;
    }

    std::string bytes() const {
        std::string out;
        for (const Piece& p : pieces) out += p.bytes;
        return out;
    }
    // The log as a repair leaves it: its whole records.
    std::string wholeBytes() const {
        std::string out;
        for (const Piece& p : pieces)
            if (p.record) out += p.bytes;
        return out;
    }
    std::vector<std::string> wholeEntries() const {
        std::vector<std::string> out;
        for (const Piece& p : pieces)
            if (p.record) out.push_back("Entry " + std::to_string(p.record));
        return out;
    }
    // The damaged stretches: each run of damaged pieces, as offset and length.
    std::vector<std::pair<size_t, size_t>> stretches() const {
        std::vector<std::pair<size_t, size_t>> out;
        size_t at = 0;
        bool inDamage = false;
        for (const Piece& p : pieces) {
            if (!p.record) {
                if (!inDamage) out.push_back({at, 0});
                out.back().second += p.bytes.size();
            }
            inDamage = !p.record;
            at += p.bytes.size();
        }
        return out;
    }
    std::vector<std::string> damagedPieces() const {
        std::vector<std::string> out;
        const std::string all = bytes();
        for (const auto& [offset, length] : stretches()) out.push_back(all.substr(offset, length));
        return out;
    }
    bool tornTail() const { return !pieces.empty() && !pieces.back().record; }
};

// The first `length` bytes of record n: a record whose writer was stopped.
inline std::string TornRecord(int n, size_t length) {
    return EncodeRecord(MakeRecord(n, 1 + n % 3)).substr(0, length);
}

// Bytes that read as one record when only the layout is asked for: a phone line
// of 22 bytes, an empty entry name and number, and a call type that takes in
// the names of record n that follows, whose times, cost and segments then
// complete it.
inline std::string GarbageThatParses(int n) {
    const CallRecord next = MakeRecord(n, 1 + n % 3);
    const size_t names = 4 + next.phoneLine.size() + next.entryName.size() +
                         next.phoneNumber.size() + next.callType.size();
    return "\x16" + std::string(22, 'X') + std::string(2, '\0') +
           std::string(1, static_cast<char>(names));
}

// Damaged logs in which every whole record must be kept and only the damaged
// bytes moved aside.
inline std::vector<DamagedLog> DamagedLogs() {
    const std::string bad7("\x05\xff\x00\x01\x02\x03\x04", 7);
    std::vector<DamagedLog> logs;
    for (const int between : {0, 1, 2, 3, 5}) {
        DamagedLog log;
        log.what = "damage, " + std::to_string(between) + " whole records, a torn tail";
        log.records(1, 5).damage(bad7).records(6, 5 + between).damage(TornRecord(6 + between, 20));
        logs.push_back(log);
    }
    DamagedLog parses;
    parses.what = "inserted garbage that parses as a record";
    parses.add(1).damage(GarbageThatParses(2)).records(2, 9);
    logs.push_back(parses);

    DamagedLog zeros;
    zeros.what = "4 KiB of zeros after whole records";
    zeros.records(1, 10).damage(std::string(4096, '\0'));
    logs.push_back(zeros);

    DamagedLog middle;
    middle.what = "garbage in the middle, whole records, a torn tail";
    middle.records(1, 3).damage("stray bytes").records(4, 6).damage(TornRecord(7, 30));
    logs.push_back(middle);

    DamagedLog tornThenZeros;
    tornThenZeros.what = "a torn record followed by zero bytes";
    tornThenZeros.records(1, 4).damage(TornRecord(5, 20) + std::string(200, '\0'));
    logs.push_back(tornThenZeros);

    DamagedLog overwritten;
    overwritten.what = "whole records between damage and an overwritten last record";
    std::string last = EncodeRecord(MakeRecord(6, 1));
    for (size_t i = 34; i < 44; ++i) last[i] = '\x7f'; // the start time
    overwritten.records(1, 3).damage(bad7).records(4, 5).damage(last);
    logs.push_back(overwritten);

    DamagedLog zeroRecords;
    zeroRecords.what = "zero-filled records in the middle";
    zeroRecords.records(1, 3).damage(std::string(3 * 36, '\0')).records(4, 5);
    logs.push_back(zeroRecords);

    DamagedLog twice;
    twice.what = "damage in two places with one whole record between";
    twice.records(1, 2).damage(bad7).add(3).damage("stray bytes").add(4);
    logs.push_back(twice);
    return logs;
}

} // namespace tollwick::test
