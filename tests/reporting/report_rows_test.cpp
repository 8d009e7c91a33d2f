/*
 * Checks the call report below its window: sorted row order, cell texts, delimited text and
 * reading of the log. Rows are lists of indices into the vector of calls, so a sort moves indices
 * and leaves the calls in file order, which is also the order for ties. In the file tests the data
 * goes from built calls through EncodeRecords to a file, back through ReportHistory, then to rows
 * and text. WriteLogReportText makes the same text straight from the file, and the last test holds
 * the two ways against each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "calllog/log_file.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "report_fixtures.h"
#include "reporting/report_history.h"
#include "reporting/report_output.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

using test::ReportCall;

// The dates made here fall in December 2026, so a test gives just day and time: At(18, 7, 50) is
// 12/18/26 07:50:00.
DateTime At(int d, int h, int mi = 0) { return DateTime::fromFields(2026, 12, d, h, mi); }

// Five calls in file order; costs and times whose texts sort differently
// from their amounts.
std::vector<CallRecord> FiveCalls() {
    // The expected orders below refer to these calls by index. Calls 2 and 4 start at the same
    // moment, 1 and 4 share a name, and "demon" differs from "Demon" in case alone, so ties and
    // byte order both come up.
    return {
        ReportCall("Demon", At(14, 9), 90, 1.5f),
        ReportCall("Zen", At(18, 7, 50), 3600 * 10, 10.0f),
        ReportCall("demon", At(16, 12), 600, 2.0f, ""),
        ReportCall("BT Internet", At(12, 22), 3600 * 2 + 5, 0.25f),
        ReportCall("Zen", At(16, 12), 59, 0.0f),
    };
}

// Names a row by entry and file index, such as "Zen@4", so that a failed order can be read
// although two calls are named Zen.
std::vector<std::string> EntriesOf(const std::vector<CallRecord>& records, const ReportRows& rows) {
    std::vector<std::string> out;
    for (const uint32_t i : rows) out.push_back(records[i].entryName + "@" + std::to_string(i));
    return out;
}

struct SortCase {
    int column;
    bool ascending;
    // File indices in the order the rows should take, top row first.
    std::vector<uint32_t> order;
};

TEST(SortReportRows, EveryColumnBothWays) {
    const std::vector<CallRecord> records = FiveCalls();
    // For column 6 up the costs run 0.00, 0.25, 1.50, 2.00, 10.00, which are calls 4, 3, 0, 2, 1.
    // Down is not simply up reversed where values tie: column 0 has 2 before 4 both ways.
    const std::vector<SortCase> cases = {
        {0, true, {1, 2, 4, 0, 3}},  // newest first; equal starts in file order
        {0, false, {3, 0, 2, 4, 1}}, // oldest first; equal starts still in file order
        {1, true, {3, 0, 1, 4, 2}},  // bytes: upper case before lower case
        {1, false, {2, 1, 4, 0, 3}}, // the two "Zen" in file order
        {4, true, {0, 1, 3, 4, 2}},  // "Not available" after "Local Call"
        {5, true, {4, 0, 2, 3, 1}},  // by duration: 10 hours last
        {6, true, {4, 3, 0, 2, 1}},  // by amount: 10.00 after 2.00
        {6, false, {1, 2, 0, 3, 4}},  {7, true, {0, 1, 2, 3, 4}}, // no such column: file order
        {-1, false, {0, 1, 2, 3, 4}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "column " << c.column << (c.ascending ? " up" : " down"));
        // The rows start in reverse file order, so a sort that merely kept the incoming order of
        // ties would put 4 before 2 and fail. An unknown column has to bring back file order, not
        // leave the rows alone.
        ReportRows rows = {4, 3, 2, 1, 0};
        SortReportRows(rows, records, c.column, c.ascending);
        EXPECT_EQ(rows, c.order) << testing::PrintToString(EntriesOf(records, rows));
    }
}

// A call from start to end as the clock gives them: each a whole second, so
// that calls of one length differ in the last bits of their spans.
CallRecord Timed(const std::string& entry, DateTime start, DateTime end) {
    // Built with 0 seconds and then given its end, so that the duration is the difference of two
    // clock values and not a number made from whole seconds.
    CallRecord r = ReportCall(entry, start, 0, 0.0f);
    r.endTime = end;
    r.duration = end - start;
    return r;
}

TEST(SortReportRows, CallsOfEqualLengthKeepFileOrderBothWays) {
    // Five minutes each, but for the 90-second call.
    const std::vector<CallRecord> records = {
        Timed("A", At(14, 7, 0), At(14, 7, 5)),
        Timed("B", At(14, 9, 0), At(14, 9, 5)),
        Timed("short", At(14, 10, 0), At(14, 10, 0) + TimeSpan::fromSeconds(90)),
        Timed("C", At(14, 7, 10), At(14, 7, 15)),
    };
    // Guards the premise of the test: with spans equal to the last bit, the checks below would say
    // nothing about how nearly equal lengths are compared.
    ASSERT_NE(records[0].duration.days, records[1].duration.days); // the last bits differ
    ReportRows rows = {3, 2, 1, 0};
    SortReportRows(rows, records, 5, true);
    EXPECT_EQ(rows, (ReportRows{2, 0, 1, 3}));
    SortReportRows(rows, records, 5, false);
    // Down moves just the short call to the end; the tied calls stay 0, 1, 3 and are not reversed.
    EXPECT_EQ(rows, (ReportRows{0, 1, 3, 2}));
}

// NaN compares false with < in both directions, so < alone gives no strict weak ordering, which
// the standard sorts need for defined behaviour. The test asks for no certain place for damaged
// calls, just that no row is doubled or lost.
TEST(SortReportRows, DamagedNumbersStillGiveAnOrder) {
    std::vector<CallRecord> records;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 200; ++i) {
        // The cost is NaN for i = 0, 3, 6 and so on. With the steps of 5 and 7 below the damage
        // overlaps: calls 0 and 105 have all three numbers damaged.
        CallRecord r = ReportCall("x", At(1 + i % 28, i % 24), i, i % 3 ? float(i) : nan);
        if (i % 5 == 0) r.startTime.date = std::numeric_limits<double>::quiet_NaN();
        if (i % 7 == 0) r.duration.days = std::numeric_limits<double>::quiet_NaN();
        records.push_back(r);
    }
    for (int column : {0, 5, 6}) {
        ReportRows rows(records.size());
        for (uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
        SortReportRows(rows, records, column, true);
        // Sorting a copy of the indices brings duplicates side by side, where adjacent_find sees
        // them.
        std::vector<uint32_t> sorted = rows;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted.size(), records.size());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }
}

TEST(SortReportRows, EqualNumbersKeepFileOrderBothWays) {
    // -0 and 0 cost the same; equal starts and lengths tie too.
    std::vector<CallRecord> records = {ReportCall("a", At(2, 9), 60, 0.0f),
                                       ReportCall("b", At(2, 9), 60, -0.0f),
                                       ReportCall("c", At(2, 9), 60, 0.0f)};
    for (const int column : {0, 5, 6}) {
        // -0.0f == 0.0f holds although their bits differ, so a comparison by bits would pull row 1
        // away from its ties. The rows start neither in file order nor in its reverse.
        ReportRows rows = {2, 0, 1};
        SortReportRows(rows, records, column, true);
        EXPECT_EQ(rows, (ReportRows{0, 1, 2})) << "column " << column;
        SortReportRows(rows, records, column, false);
        EXPECT_EQ(rows, (ReportRows{0, 1, 2})) << "column " << column;
    }
}

// The rows whose texts are measured for a column's width include the widest
// text of a long list, wherever it stands.
TEST(WidestTextRows, LongListsKeepTheirWidestText) {
    const ReportCellFormatter formatter(MonetaryConventions::plain());
    struct Case {
        ReportColumn column;
        // An index into the calls, not a row: the rows are reversed below, so call 7001 stands in
        // row 2998.
        int at;
        CallRecord odd;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first odd call runs 1000 hours among calls of one minute. In the date case the odd call
    // has 23:59:59 to show, where the others start at midnight and show the date alone.
    const std::vector<Case> cases = {
        {ReportColumn::CallTime, 7001, ReportCall("x", At(3, 9), 3600 * 1000, 1.0f)},
        {ReportColumn::CallTime, 5, ReportCall("x", At(3, 9), -3600 * 10, 1.0f)},
        {ReportColumn::CallCost, 9998, ReportCall("x", At(3, 9), 60, 123456.75f)},
        {ReportColumn::CallCost, 4099, ReportCall("x", At(3, 9), 60, -12.5f)},
        {ReportColumn::CallCost, 3333, ReportCall("x", At(3, 9), 60, nan)},
        {ReportColumn::Date, 8191,
         ReportCall("x", DateTime::fromFields(2026, 12, 3, 23, 59, 59), 60, 1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << int(c.column) << " row " << c.at);
        std::vector<CallRecord> records(10000, ReportCall("x", At(3, 0), 60, 1.0f));
        records[static_cast<size_t>(c.at)] = c.odd;
        ReportRows rows(records.size());
        for (uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
        std::reverse(rows.begin(), rows.end());
        // The reference is found the slow way, by formatting the whole column. Length in
        // characters stands for width.
        size_t widest = 0;
        for (const uint32_t i : rows)
            widest = std::max(widest, formatter.text(records[i], c.column).size());
        size_t measured = 0;
        const std::vector<int> chosen = WidestTextRows(rows, records, c.column);
        // Bounds the work: fewer than 1100 of the 10000 rows may be picked for measuring.
        EXPECT_LT(chosen.size(), 1100u);
        // WidestTextRows gives positions in rows, hence the two steps from r to rows[r] to the
        // call.
        for (const int r : chosen)
            measured = std::max(measured, formatter.text(records[rows[r]], c.column).size());
        EXPECT_EQ(measured, widest);
    }
    // A short list is measured whole.
    const std::vector<CallRecord> five = FiveCalls();
    EXPECT_EQ(WidestTextRows({4, 3, 2, 1, 0}, five, ReportColumn::Date),
              (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ReportCells, TextsAsTheGridShowsThem) {
    const ReportCellFormatter formatter(MonetaryConventions::plain());
    // 3909 seconds are 1 hour, 5 minutes and 9 seconds. The grid pads the time with blanks on the
    // left, which the export texts below do not have, and an empty call type shows as "Not
    // available".
    const ReportCells cells = formatter.cells(ReportCall("Demon", At(18, 7, 50), 3909, 1.5f, ""));
    EXPECT_EQ(cells, (ReportCells{"12/18/26 07:50:00", "Demon", "0845 3909", "BT", "Not available",
                                  "  1:05:09", "1.50"}));
    // Midnight shows the date alone.
    EXPECT_EQ(formatter.text(ReportCall("x", At(18, 0), 1, 0), ReportColumn::Date), "12/18/26");
}

// The formatter keeps texts it made: days that come back, times met on other
// days, midnight and damaged dates still give the platform's texts.
TEST(ReportCells, DatesAsTheirTextsInAnyOrder) {
    const ReportCellFormatter formatter(MonetaryConventions::plain());
    // Keeps the date number of the first start and differs in status alone, so a kept text looked
    // up by the number would wrongly be taken for it.
    DateTime damaged = At(3, 9);
    damaged.status = DateTimeStatus::Invalid;
    // The 3rd comes back after the 4th, 9:00 is met on both days, and midnight follows other times
    // of its day, so a text kept for one start and reused for the wrong one would show.
    const std::vector<DateTime> starts = {At(3, 9), At(3, 9, 30),
                                          At(4, 9), At(3, 9),
                                          At(3, 0), DateTime::fromFields(1899, 12, 29, 23, 59, 59),
                                          damaged,  DateTime::fromFields(9999, 12, 31, 9, 0, 0),
                                          At(4, 0)};
    for (const DateTime start : starts)
        EXPECT_EQ(formatter.text(ReportCall("x", start, 60, 1.0f), ReportColumn::Date),
                  DateTimeText(start))
            << start.date;
}

TEST(ReportText, ExportLinesAreTabDelimitedWithCrLfAndNoHeader) {
    ReportHistory history;
    history.records() = {ReportCall("Demon", At(18, 7, 50), 3909, 1.5f),
                         ReportCall("Zen", At(18, 0), 59, 0.0f, ""),
                         ReportCall("A\"b,c", At(17, 23, 59), 3600 * 123, 12.25f)};
    const ReportCellFormatter formatter(MonetaryConventions::plain());
    // The lines follow the rows, not the file, so call 2 comes first. Its 3600 * 123 = 442800
    // seconds read 123:00:00: hours are not carried into days.
    const ReportRows rows = {2, 0, 1};
    EXPECT_EQ(ReportText(ReportFormat::Tsv, history, rows, formatter),
              "12/17/26 23:59:00\tA\"b,c\t0845 442800\tBT\tLocal Call\t123:00:00\t12.25\r\n"
              "12/18/26 07:50:00\tDemon\t0845 3909\tBT\tLocal Call\t1:05:09\t1.50\r\n"
              "12/18/26\tZen\t0845 59\tBT\tNot available\t0:00:59\t0.00\r\n");
    // CSV adds the header line and puts quotes round the field with a comma or a quote, doubling
    // the inner quote. The tab text above leaves the same name as it is.
    EXPECT_EQ(ReportText(ReportFormat::Csv, history, {2, 1}, formatter),
              "Date,Phone Entry,Phone No,Phone Line,Call Type,Call Time,Call Cost\r\n"
              "12/17/26 23:59:00,\"A\"\"b,c\",0845 442800,BT,Local Call,123:00:00,12.25\r\n"
              "12/18/26,Zen,0845 59,BT,Not available,0:00:59,0.00\r\n");
    // No rows give an empty text in both formats, without even the CSV header.
    for (const ReportFormat f : {ReportFormat::Tsv, ReportFormat::Csv})
        EXPECT_EQ(ReportText(f, history, {}, formatter), "");
}

TEST(ReportText, TabsAndLineBreaksInsideAFieldAreWrittenAsSpaces) {
    ReportHistory history;
    history.records() = {ReportCall("Tab\there", At(18, 7, 50), 3909, 1.5f),
                         ReportCall("Two\r\nlines\n", At(18, 8), 59, 0.0f, "Mine\t"),
                         ReportCall("Caf\xe9 \x01\"q\",", At(18, 9), 60, 0.0f)};
    history.records()[1].phoneLine = "\tBT";
    const ReportCellFormatter formatter(MonetaryConventions::plain());
    const std::string text = ReportText(ReportFormat::Tsv, history, {0, 1, 2}, formatter);
    // One character becomes one space, so CR LF leaves two blanks in "Two  lines ". Quotes, commas
    // and the bytes \xe9 and \x01 pass unchanged.
    EXPECT_EQ(text, "12/18/26 07:50:00\tTab here\t0845 3909\tBT\tLocal Call\t1:05:09\t1.50\r\n"
                    "12/18/26 08:00:00\tTwo  lines \t0845 59\t BT\tMine \t0:00:59\t0.00\r\n"
                    "12/18/26 09:00:00\tCaf\xe9 \x01\"q\",\t0845 60\tBT\tLocal Call\t0:01:00\t"
                    "0.00\r\n");
    // Every line has seven fields.
    size_t at = 0;
    // Cuts one line at its CR LF per turn and looks for six TABs, the gaps between seven fields.
    for (int line = 0; line < 3; ++line) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string fields = text.substr(at, end - at);
        EXPECT_EQ(std::count(fields.begin(), fields.end(), '\t'), 6) << fields;
        EXPECT_EQ(fields.find_first_of("\r\n"), std::string::npos) << fields;
        at = end + 2;
    }
    EXPECT_EQ(at, text.size());
}

TEST(ReportHistory, LoadKeepsTheCallsBeforeDamageAndFillsFileOrder) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    const std::vector<CallRecord> calls = FiveCalls();
    const std::string bytes = EncodeRecords(calls);
    // Five whole records and then the first 20 bytes of another, as if a write had stopped midway.
    ASSERT_TRUE(WriteFileAtomically(path, bytes + EncodeRecord(calls[0]).substr(0, 20)));

    ReportHistory history;
    history.records().push_back(calls[0]); // freed by the load
    const LogReadResult result = history.load(path);
    EXPECT_EQ(result.status, LogReadResult::Status::Damaged);
    // The offset is where the broken record starts, which is the end of the last whole one.
    EXPECT_EQ(result.damageOffset, bytes.size());
    ASSERT_EQ(history.records().size(), 5u);
    EXPECT_EQ(history.records()[2].callType, "Not available");
    EXPECT_EQ(history.records()[1].duration.totalSecondsRounded(), 36000);

    ReportFilter today;
    today.period = ReportPeriod::Today;
    // Two calls started on the 16th and come in file order, as filter does not sort. The 15th,
    // asked for below, has none.
    EXPECT_EQ(history.filter(today, At(16, 20)), (ReportRows{2, 4}));
    EXPECT_EQ(ReportRowsFor(history, {}, At(16, 20), 0, true), (ReportRows{1, 2, 4, 0, 3}));
    EXPECT_TRUE(history.filter(today, At(15, 20)).empty());

    // Loading a missing file also empties the records, so the calls of the log before cannot pass
    // for this one's.
    EXPECT_EQ(history.load(dir.file("none.log")).status, LogReadResult::Status::Missing);
    EXPECT_TRUE(history.records().empty());
}

// Longer calls after the first ones than the list was sized for: every call is
// read, with or without its segments.
TEST(ReportHistory, ALongLogReadsWholeWithOrWithoutSegments) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    std::vector<CallRecord> calls;
    for (int i = 0; i < 3000; ++i)
        calls.push_back(ReportCall(i < 300 ? "a" : std::string(40, 'b') + std::to_string(i),
                                   At(1 + i % 28, i % 24), 60 + i, 0.5f));
    ASSERT_TRUE(WriteFileAtomically(path, EncodeRecords(calls)));
    for (const bool segments : {true, false}) {
        ReportHistory history;
        ASSERT_TRUE(history.load(path, segments).ok());
        ASSERT_EQ(history.records().size(), calls.size());
        // Steps of 299 take 11 samples, from 0 to 2990; call 299 is the last one with the short
        // name.
        for (size_t i = 0; i < calls.size(); i += 299) {
            EXPECT_EQ(history.records()[i].entryName, calls[i].entryName);
            EXPECT_EQ(history.records()[i].duration.totalSecondsRounded(), 60 + long(i));
            EXPECT_EQ(history.records()[i].segments.size(), segments ? 1u : 0u);
        }
    }
}

// Text written in pieces is the export text; a long one comes in several.
TEST(ReportText, WrittenInPiecesIsTheWholeText) {
    ReportHistory history;
    for (int i = 0; i < 3000; ++i)
        history.records().push_back(ReportCall("Demon", At(1 + i % 28, i % 24), 60 + i, 1.5f));
    ReportRows rows(history.records().size());
    for (uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
    const ReportCellFormatter formatter(MonetaryConventions::plain());
    for (const ReportFormat f : {ReportFormat::Tsv, ReportFormat::Csv}) {
        std::string joined;
        int pieces = 0;
        WriteReportText(f, history, rows, formatter, [&](std::string_view piece) {
            joined += piece;
            ++pieces;
        });
        EXPECT_EQ(joined, ReportText(f, history, rows, formatter));
        // With a single piece the comparison above would say nothing about the seams between
        // pieces.
        EXPECT_GT(pieces, 1);
    }
}

// The report made as the log is read is the text of the rows held in
// memory, for every column both ways, each filter and both formats, also of a
// damaged log (its whole records) and of one whose rows are all filtered out.
TEST(ReportText, MadeWhileTheLogIsReadIsTheTextOfTheRowsHeld) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.log");
    std::vector<CallRecord> calls = FiveCalls();
    // Costs repeat after 300 calls, which gives many ties. The TAB in a third of the names and the
    // comma and quotes in a fifth of the types make both formats treat special characters.
    for (int i = 0; i < 2000; ++i)
        calls.push_back(ReportCall(i % 3 ? "Demon" : "Zen\tTab", At(1 + i % 28, i % 24, i % 60),
                                   (i * 37) % 5000, 0.01f * float(i % 300),
                                   i % 5 ? "Local Call" : "National, \"Call\""));
    calls[7].startTime = DateTime::invalid();
    const std::string bytes = EncodeRecords(calls);
    // Stray bytes at offset 500 break the log early. Both ways of making the report have to deal
    // with them alike, down to the number of records and the message.
    ASSERT_TRUE(WriteFileAtomically(path, bytes.substr(0, 500) + "stray" + bytes.substr(500)));

    ReportHistory history;
    const LogReadResult held = history.load(path, false);
    ASSERT_EQ(held.status, LogReadResult::Status::Damaged);
    ReportFilter today, dates;
    today.period = ReportPeriod::Today;
    dates.fromDate = At(3, 0);
    dates.toDate = At(9, 0);
    const ReportCellFormatter formatter(MonetaryConventions::plain());
    // In January 2001 no call counts as today, which gives the case with all rows filtered out.
    // The column loop runs one past the last column, where file order is expected.
    for (const ReportFilter& filter : {ReportFilter{}, today, dates})
        for (const DateTime now : {At(16, 20), DateTime::fromFields(2001, 1, 1)})
            for (int column = 0; column <= kReportColumnCount; ++column)
                for (const bool ascending : {true, false})
                    for (const ReportFormat format : {ReportFormat::Tsv, ReportFormat::Csv}) {
                        SCOPED_TRACE(testing::Message()
                                     << "column " << column << " ascending " << ascending
                                     << " period " << int(filter.period));
                        const ReportRows rows =
                            ReportRowsFor(history, filter, now, column, ascending);
                        std::string made;
                        const LogReadResult read = WriteLogReportText(
                            path, format, filter, now, column, ascending, formatter,
                            [&](std::string_view piece) { made += piece; });
                        EXPECT_EQ(read.records, held.records);
                        EXPECT_EQ(read.message, held.message);
                        // An ASSERT, so that the first difference ends the test and long texts are
                        // not printed again for the remaining combinations.
                        ASSERT_EQ(made, ReportText(format, history, rows, formatter));
                    }
    std::string none;
    // For a missing log the callback receives no text, not even the CSV header.
    const LogReadResult missing =
        WriteLogReportText(dir.file("none.log"), ReportFormat::Csv, {}, At(16, 20), 0, true,
                           formatter, [&](std::string_view piece) { none += piece; });
    EXPECT_EQ(missing.status, LogReadResult::Status::Missing);
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace tollwick
