#include "reporting/report_output.h"

namespace tollwick {
namespace {

std::string_view withoutLeadingBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

void appendCsvField(std::string& out, std::string_view text) {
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

void appendCsvLine(std::string& out, const ReportCells& cells) {
    for (int c = 0; c < kReportColumnCount; ++c) {
        if (c) out += ',';
        appendCsvField(out, c == static_cast<int>(ReportColumn::CallTime)
                                ? withoutLeadingBlanks(cells[c])
                                : std::string_view(cells[c]));
    }
    out += "\r\n";
}

// A field of the export text: a TAB, CR or LF in it is written as a space, so
// that a line always holds seven fields; every other byte is kept.
void appendTsvField(std::string& out, std::string_view text) {
    const size_t at = out.size();
    out += text;
    for (size_t i = at; i < out.size(); ++i)
        if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
}

} // namespace

void AppendExportLine(std::string& out, const ReportCells& cells) {
    for (int c = 0; c < kReportColumnCount; ++c) {
        if (c) out += '\t';
        appendTsvField(out, c == static_cast<int>(ReportColumn::CallTime)
                                ? withoutLeadingBlanks(cells[c])
                                : std::string_view(cells[c]));
    }
    out += "\r\n";
}

std::string ReportText(ReportFormat format, const ReportHistory& history, const ReportRows& rows,
                       const ReportCellFormatter& formatter) {
    std::string out;
    if (rows.empty()) return out;
    if (format == ReportFormat::Csv) {
        ReportCells header;
        for (int c = 0; c < kReportColumnCount; ++c) header[c] = kReportHeaders[c];
        appendCsvLine(out, header);
    }
    for (const uint32_t index : rows) {
        const CallRecord& record = history.records()[index];
        const ReportCells cells = formatter.cells(record);
        switch (format) {
        case ReportFormat::Tsv: AppendExportLine(out, cells); break;
        case ReportFormat::Csv: appendCsvLine(out, cells); break;
        }
    }
    return out;
}

} // namespace tollwick
