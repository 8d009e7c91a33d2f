#include "reporting/report_output.h"

#include <charconv>
#include <cmath>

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

// Length of the UTF-8 sequence at i, or 0 when the bytes there are not one.
size_t utf8Length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, min = 0x80, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, min = 0x800, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, min = 0x10000, cp = c & 0x07;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// A JSON string of raw log bytes: UTF-8 passes through, any other byte is
// shown as the Latin-1 character of its value.
void appendJsonString(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    const auto escape = [&](unsigned char c) {
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    };
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            escape(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = utf8Length(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            escape(c);
            ++i;
        }
    }
    out += '"';
}

void appendJsonTime(std::string& out, DateTime value) {
    const std::string text = IsoDateTimeText(value);
    if (text.empty())
        out += "null";
    else
        out += '"' + text + '"';
}

void appendJsonLine(std::string& out, const CallRecord& r, const ReportCells& cells) {
    out += "{\"entry\":";
    appendJsonString(out, r.entryName);
    out += ",\"number\":";
    appendJsonString(out, r.phoneNumber);
    out += ",\"phone_line\":";
    appendJsonString(out, r.phoneLine);
    out += ",\"call_type\":";
    appendJsonString(out, cells[static_cast<int>(ReportColumn::CallType)]);
    out += ",\"start\":";
    appendJsonTime(out, r.startTime);
    out += ",\"end\":";
    appendJsonTime(out, r.endTime);
    out += ",\"duration_s\":";
    const TimeSpan d = r.duration;
    if (d.valid() && std::isfinite(d.days) && std::fabs(d.days) < 1e9)
        out += std::to_string(d.totalSecondsRounded());
    else
        out += "null";
    out += ",\"cost\":";
    if (std::isfinite(r.cost)) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, r.cost);
        out.append(buffer, result.ptr);
    } else {
        out += "null";
    }
    out += ",\"cost_text\":";
    appendJsonString(out, cells[static_cast<int>(ReportColumn::CallCost)]);
    out += "}\n";
}

} // namespace

void AppendExportLine(std::string& out, const ReportCells& cells) {
    for (int c = 0; c < kReportColumnCount; ++c) {
        if (c) out += '\t';
        out += c == static_cast<int>(ReportColumn::CallTime) ? withoutLeadingBlanks(cells[c])
                                                             : std::string_view(cells[c]);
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
        case ReportFormat::Json: appendJsonLine(out, record, cells); break;
        }
    }
    return out;
}

} // namespace tollwick
