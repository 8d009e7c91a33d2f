#include "reporting/report_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tollwick {
namespace {

// Text gathered before it is handed on.
constexpr size_t kPieceBytes = 64 * 1024;

// Text of blanks alone gives an empty view. The result points into the caller's text and must not
// outlive it.
std::string_view withoutLeadingBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// The cell texts of a row, Call Time without its leading blanks, each written
// by `field` and separated by `separator`, then CR LF.
template <typename Field>
void appendLine(std::string& out, const ReportCells& cells, char separator, Field field) {
    for (int c = 0; c < kReportColumnCount; ++c) {
        if (c) out += separator;
        field(out, c == static_cast<int>(ReportColumn::CallTime) ? withoutLeadingBlanks(cells[c])
                                                                 : std::string_view(cells[c]));
    }
    out += "\r\n";
}

// Records read before the lists are sized for the whole file.
constexpr size_t kSizingRecords = 256;

// Lines kept in blocks that never move, each line whole in one block.
class KeptLines {
public:
    void add(std::string_view line) {
        if (line.size() > room_) {
            const size_t size = std::max(kBlockBytes, line.size());
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
            free_ = blocks_.back().get();
            room_ = size;
        }
        std::memcpy(free_, line.data(), line.size());
        lines_.emplace_back(free_, line.size());
        free_ += line.size();
        room_ -= line.size();
    }
    std::string_view operator[](size_t i) const { return lines_[i]; }
    void reserve(size_t lines) { lines_.reserve(lines); }

private:
    static constexpr size_t kBlockBytes = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::string_view> lines_;
    char* free_ = nullptr;
    size_t room_ = 0;
};

// The line of a record as appendLine makes it of its cells, the logged texts
// taken from the record as they are, the others made in `scratch`.
template <typename Field>
void appendRecordLine(std::string& out, const CallRecord& record,
                      const ReportCellFormatter& formatter, std::string& scratch, char separator,
                      Field field) {
    for (int c = 0; c < kReportColumnCount; ++c) {
        if (c) out += separator;
        const auto column = static_cast<ReportColumn>(c);
        if (!IsFormattedColumn(column)) {
            field(out, LoggedText(record, column));
            continue;
        }
        formatter.text(record, column, scratch);
        field(out, column == ReportColumn::CallTime ? withoutLeadingBlanks(scratch)
                                                    : std::string_view(scratch));
    }
    out += "\r\n";
}

void appendRecordLine(std::string& out, ReportFormat format, const CallRecord& record,
                      const ReportCellFormatter& formatter, std::string& scratch) {
    switch (format) {
    case ReportFormat::Tsv:
        appendRecordLine(out, record, formatter, scratch, '\t', AppendTsvField);
        break;
    case ReportFormat::Csv:
        appendRecordLine(out, record, formatter, scratch, ',', AppendCsvField);
        break;
    }
}

void appendHeader(std::string& out, ReportFormat format) {
    if (format != ReportFormat::Csv) return;
    ReportCells header;
    for (int c = 0; c < kReportColumnCount; ++c) header[c] = kReportHeaders[c];
    appendLine(out, header, ',', AppendCsvField);
}

} // namespace

void AppendTsvField(std::string& out, std::string_view text) {
    const size_t at = out.size();
    out += text;
    char* c = out.data() + at;
    char* const end = out.data() + out.size();
    const auto blank = [](char& b) {
        if (b == '\t' || b == '\r' || b == '\n') b = ' ';
    };
    // Eight bytes at a time: only a word with a byte below 14 can hold one.
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    for (; end - c >= 8; c += 8) {
        uint64_t word;
        std::memcpy(&word, c, sizeof word);
        if ((word - 14 * kOnes) & ~word & (kOnes << 7))
            for (int i = 0; i < 8; ++i) blank(c[i]);
    }
    for (; c != end; ++c) blank(*c);
}

void AppendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendExportLine(std::string& out, const ReportCells& cells) {
    appendLine(out, cells, '\t', AppendTsvField);
}

std::string ReportText(ReportFormat format, const ReportHistory& history, const ReportRows& rows,
                       const ReportCellFormatter& formatter) {
    std::string out;
    WriteReportText(format, history, rows, formatter, [&out](std::string_view piece) {
        if (out.empty()) out.reserve(piece.size());
        out += piece;
    });
    return out;
}

void WriteReportText(ReportFormat format, const ReportHistory& history, const ReportRows& rows,
                     const ReportCellFormatter& formatter,
                     const std::function<void(std::string_view)>& write) {
    if (rows.empty()) return;
    std::string out;
    appendHeader(out, format);
    std::string scratch;
    for (const uint32_t index : rows) {
        appendRecordLine(out, format, history.records()[index], formatter, scratch);
        if (out.size() >= kPieceBytes) {
            write(out);
            out.clear();
        }
    }
    if (!out.empty()) write(out);
}

LogReadResult WriteLogReportText(const std::string& logPath, ReportFormat format,
                                 const ReportFilter& filter, DateTime now, int sortColumn,
                                 bool ascending, const ReportCellFormatter& formatter,
                                 const std::function<void(std::string_view)>& write) {
    KeptLines lines;
    ReportSortKeys keys(sortColumn);
    uint32_t count = 0;
    std::string line;
    std::string scratch;
    const bool all =
        filter.period == ReportPeriod::AllEntries && !filter.fromDate && !filter.toDate;
    size_t seen = 0;
    const LogReadResult read = ReadCallLog(logPath, [&](CallRecord& record, LogWalker& walker) {
        // Room for every row of the file at the size of the first records,
        // so that the lists are not grown by copying.
        if (++seen == kSizingRecords && all && walker.recordOffset() > 0) {
            const uint64_t rows = walker.size() / walker.recordOffset() * kSizingRecords;
            lines.reserve(static_cast<size_t>(rows + rows / 32 + 64));
            keys.reserve(static_cast<size_t>(rows + rows / 32 + 64));
        }
        if (!all && !filter.passes(record.startTime, now)) return;
        line.clear();
        appendRecordLine(line, format, record, formatter, scratch);
        lines.add(line);
        keys.add(record, count++);
    });
    if (read.status == LogReadResult::Status::Missing ||
        read.status == LogReadResult::Status::Unreadable || count == 0)
        return read;
    std::string out;
    appendHeader(out, format);
    for (const uint32_t index : keys.order(ascending)) {
        out += lines[index];
        if (out.size() >= kPieceBytes) {
            write(out);
            out.clear();
        }
    }
    if (!out.empty()) write(out);
    return read;
}

} // namespace tollwick
