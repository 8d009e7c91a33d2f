#include "reporting/report_output.h"

namespace tollwick {
namespace {

// Text gathered before it is handed on.
constexpr size_t kPieceBytes = 64 * 1024;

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

} // namespace

void AppendTsvField(std::string& out, std::string_view text) {
    const size_t at = out.size();
    out += text;
    for (size_t i = at; i < out.size(); ++i)
        if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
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
    if (format == ReportFormat::Csv) {
        ReportCells header;
        for (int c = 0; c < kReportColumnCount; ++c) header[c] = kReportHeaders[c];
        appendLine(out, header, ',', AppendCsvField);
    }
    for (const uint32_t index : rows) {
        const CallRecord& record = history.records()[index];
        const ReportCells cells = formatter.cells(record);
        switch (format) {
        case ReportFormat::Tsv: AppendExportLine(out, cells); break;
        case ReportFormat::Csv: appendLine(out, cells, ',', AppendCsvField); break;
        }
        if (out.size() >= kPieceBytes) {
            write(out);
            out.clear();
        }
    }
    if (!out.empty()) write(out);
}

} // namespace tollwick
