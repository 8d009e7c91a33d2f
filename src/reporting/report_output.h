#pragma once
// The report's rows as text: the export text (tab-delimited, the grid's
// texts) and CSV.

#include <functional>
#include <string>
#include <string_view>

#include "reporting/report_cells.h"
#include "reporting/report_history.h"

namespace tollwick {

enum class ReportFormat { Tsv, Csv };

// One field of the export text: a TAB, CR or LF in it is written as a space,
// so that a line always holds its fields; every other byte as it is.
void AppendTsvField(std::string& out, std::string_view text);
// One CSV field, quoted as RFC 4180 asks when it holds a comma, quote or line
// break.
void AppendCsvField(std::string& out, std::string_view text);

// One exported line: the seven cell texts, Call Time without its leading
// blanks, separated by TAB, ending in CR LF. A TAB, CR or LF inside a text is
// written as a space; every other byte as it is.
void AppendExportLine(std::string& out, const ReportCells& cells);

// The rows in the given format. Tsv is the export text (no header); Csv has a
// header line and RFC 4180 quoting with CR LF line ends. No rows give no
// text at all.
std::string ReportText(ReportFormat format, const ReportHistory& history, const ReportRows& rows,
                       const ReportCellFormatter& formatter);
// The same text handed to `write` in pieces of some tens of KiB, so that it
// is never held whole.
void WriteReportText(ReportFormat format, const ReportHistory& history, const ReportRows& rows,
                     const ReportCellFormatter& formatter,
                     const std::function<void(std::string_view)>& write);

// The text WriteReportText gives for the rows of a log file that pass the
// filter, in the order of a column, made while the log is read: each passing
// call's line is kept, not the call, so that far less than the calls' records
// is held. Nothing is written for a log that is missing or cannot be read.
LogReadResult WriteLogReportText(const std::string& logPath, ReportFormat format,
                                 const ReportFilter& filter, DateTime now, int sortColumn,
                                 bool ascending, const ReportCellFormatter& formatter,
                                 const std::function<void(std::string_view)>& write);

} // namespace tollwick
