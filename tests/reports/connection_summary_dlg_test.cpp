// The Connection Summary report in a started application: the call log in
// the temporary data folder, the clock at Monday 14 December 2026 10:00,
// message boxes answered by the test hook.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "calllog/record_format.h"
#include "calllog/small_disk.h"
#include "commands.h"
#include "platform/atomic_file.h"
#include "reporting/grid_settings.h"
#include "reports/connection_summary_dlg.h"
#include "reports/cost_breakdown_dlg.h"
#include "reports/grid_ctrl.h"
#include "reports/report_grid_model.h"
#include "reports/report_printing.h"
#include "reports/save_file_dialog.h"
#include "store/general_settings.h"
#include "support/call_records.h"
#include "support/command_output.h"
#include "support/dark_palette.h"
#include "support/ui_fixture.h"
#include "ui/main_window/reports_link.h"

namespace tollwick {
namespace {

namespace n = summary_controls;

using test::Dec;
using test::LoggedCall;

// Runs the report dialog inside the application that UiFixture starts. A test writes the log first
// and then calls Open, since the dialog reads the file as it opens; a log written later is taken
// in by OnRefresh or by a new Open.
class ConnectionSummaryDlgTest : public test::UiFixture {
protected:
    // The ASSERT ends this helper and not the calling test. It can stand here because the function
    // returns void, which gtest needs for it.
    void WriteLog(const std::vector<CallRecord>& calls) {
        std::filesystem::create_directories(std::filesystem::path(LogPath()).parent_path());
        ASSERT_TRUE(WriteFileAtomically(LogPath(), EncodeRecords(calls)));
    }
    // Four calls: two this morning, one last Sunday, one in November.
    void WriteFourCalls() {
        // File order differs from time order: Zen, from the evening before, stands ahead of Work
        // at 00:01. The calls last 90, 3909, 600 and 59 seconds, 4658 in all, and cost 13.50
        // together, which the totals tests rely on.
        WriteLog({LoggedCall("Demon", Dec(14, 9), 90, 1.5f),
                  LoggedCall("Zen", Dec(13, 23, 59), 3909, 10.0f),
                  LoggedCall("Work", Dec(14, 0, 1), 600, 2.0f, ""),
                  LoggedCall("Old", DateTime::fromFields(2026, 11, 30, 12, 0), 59, 0.0f)});
    }

    // Opens the report as the Reports button does, without a modal loop.
    std::unique_ptr<CConnectionSummaryDlg> Open() {
        // The model tester is attached before the dialog loads its rows, so that the loading is
        // watched too. Fatal stops the program at the first model rule that is broken.
        auto dialog = std::make_unique<CConnectionSummaryDlg>(*app_, window_.get());
        tester_ = std::make_unique<QAbstractItemModelTester>(
            &dialog->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // When the dialog has nothing to open with, the caller gets a null pointer and can read
        // the reason from Boxes().
        if (!dialog->Open()) return nullptr;
        dialog->show();
        // Lets pending show and layout events run, since tests ask for header and row positions
        // straight afterwards.
        QCoreApplication::processEvents();
        return dialog;
    }

    static std::vector<std::string> Column(const CConnectionSummaryDlg& dialog, int column) {
        // Read through the model from the top row down, so one comparison checks both which calls
        // are shown and their order.
        std::vector<std::string> texts;
        for (int r = 0; r < dialog.Model().rowCount(); ++r)
            texts.push_back(dialog.Model().CellText(r, column));
        return texts;
    }
    static QAction* Action(QWidget& dialog, const char* name) {
        // Found by object name; the result is null when no action has that name.
        return dialog.findChild<QAction*>(QString::fromUtf8(name));
    }
    static QPoint HeaderPoint(CConnectionSummaryDlg& d, int column) {
        QHeaderView* h = d.Grid().horizontalHeader();
        // The middle of the section in the coordinates of the header's viewport. Close to an edge
        // a press could start a resize instead of a sort.
        return {h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2};
    }

    // Held by the fixture so that the model is still watched after Open returns. The next Open
    // replaces it.
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(ConnectionSummaryDlgTest, OpensWithEveryCallNewestFirstAndTheFirstRowSelected) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Connection Summary");
    // By start: Demon at 9:00, Work at 00:01 on the same day, Zen the evening before, Old in
    // November.
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Demon", "Work", "Zen", "Old"}));
    EXPECT_EQ(Column(*d, 4)[1], "Not available");
    EXPECT_EQ(Column(*d, 5)[2], "  1:05:09");
    auto* display = Control<QComboBox>(*d, n::kDisplay);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->currentText(), "All Entries");
    EXPECT_EQ(display->count(), 6);
    EXPECT_EQ(display->itemText(4), "Last Month");
    EXPECT_EQ(display->itemText(5), "Dates...");
    const QModelIndexList selected = d->Grid().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 0);
    EXPECT_TRUE(d->Grid().horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(d->Model().headerData(6, Qt::Horizontal).toString(), "Call Cost");
    for (const char* action :
         {n::kExportAction, n::kPageSetupAction, n::kPrintAction, n::kExitAction, n::kCopyAction,
          n::kSelectAllAction, n::kAutoFitAction, n::kHorizontalLinesAction,
          n::kVerticalLinesAction})
        EXPECT_NE(Action(*d, action), nullptr) << action;
    // A menu shows what follows the TAB as the key. The action itself holds no shortcut, so the
    // key is just text here.
    EXPECT_EQ(Action(*d, n::kPrintAction)->text(), "&Print\tCtrl + P");
    EXPECT_TRUE(Action(*d, n::kPrintAction)->shortcut().isEmpty());
    EXPECT_TRUE(Action(*d, n::kHorizontalLinesAction)->isChecked());
    ExpectEveryControlNamed(*d);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConnectionSummaryDlgTest, NoLogOrAnUnreadableOneShowsThatThereIsNoHistory) {
    // No log has been written yet, so this Open finds no file and answers with a box.
    EXPECT_EQ(Open(), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "There is no history to view at this time");
    EXPECT_EQ(Boxes()[0].caption, "Read Error");

    // An empty log opens with the header row only.
    WriteLog({});
    // A log without records is not the same as no log: the dialog opens, with no rows.
    auto d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Model().rowCount(), 0);
}

TEST_F(ConnectionSummaryDlgTest, ADamagedLogIsReportedAndTheCallsBeforeTheDamageShown) {
    const std::string whole = EncodeRecords({LoggedCall("Demon", Dec(14, 9), 90, 1.5f)});
    // Makes the folder of the log; the next line replaces the empty file with one whole record and
    // 30 bytes of a second.
    WriteLog({});
    ASSERT_TRUE(WriteFileAtomically(LogPath(), whole + whole.substr(0, 30)));
    auto d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Model().rowCount(), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Read Error");
    EXPECT_EQ(Boxes()[0].icon, MessageIcon::Stop);
    // The offset told is the start of the broken record, not the end of the file 30 bytes further
    // on.
    EXPECT_TRUE(Boxes()[0].text.contains("damaged at byte " + QString::number(whole.size())));
}

TEST_F(ConnectionSummaryDlgTest, DisplayChoicesFilterAndAChoiceWithoutCallsReverts) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    auto* display = Control<QComboBox>(*d, n::kDisplay);
    struct Choice {
        // Position in the display box, which is also the number OnDisplayChanged takes.
        int index;
        std::vector<std::string> entries;
    };
    // Sunday 23:59 is last week; November is another month.
    for (const Choice& c : std::vector<Choice>{{0, {"Demon", "Work"}},
                                               {1, {"Demon", "Work"}},
                                               {2, {"Demon", "Work", "Zen"}},
                                               {3, {"Demon", "Work", "Zen", "Old"}}}) {
        SCOPED_TRACE(c.index);
        // The handler is called directly, so the box has to be moved first to match, as it would
        // be after a user's choice.
        display->setCurrentIndex(c.index);
        d->OnDisplayChanged(c.index);
        EXPECT_EQ(Column(*d, 1), c.entries);
    }
    EXPECT_TRUE(Boxes().empty());

    // Tuesday: nothing today.
    d->OnDisplayChanged(2);
    // With the clock on the 15th, the calls of the 14th are no longer today's and choice 0 has
    // nothing to show.
    clock_.set(Dec(15, 10));
    display->setCurrentIndex(0);
    d->OnDisplayChanged(0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "No valid entries to show.  Reverting to previous selection.");
    EXPECT_EQ(Boxes()[0].caption, "No valid entries");
    EXPECT_EQ(Boxes()[0].icon, MessageIcon::Stop);
    // The box and the rows have to go back together; otherwise the box would name a choice whose
    // calls are not shown.
    EXPECT_EQ(display->currentIndex(), 2);
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Demon", "Work", "Zen"}));
}

TEST_F(ConnectionSummaryDlgTest, HeaderClicksFlipTheDirection) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    QWidget* header = d->Grid().horizontalHeader()->viewport();
    // The dialog opens by date in the ascending direction, which for dates means newest first. A
    // click on the same header turns it to descending and so to oldest first.
    QTest::mouseClick(header, Qt::LeftButton, {}, HeaderPoint(*d, 0));
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Old", "Zen", "Work", "Demon"}));
    EXPECT_FALSE(d->Grid().GetSortAscending());
    // Oldest first runs up in time: the triangle of an A to Z text column.
    QHeaderView* triangle = d->Grid().horizontalHeader();
    EXPECT_EQ(triangle->sortIndicatorOrder(), Qt::AscendingOrder);
    // Another column takes the opposite of the current direction too.
    QTest::mouseClick(header, Qt::LeftButton, {}, HeaderPoint(*d, 6));
    // The direction was descending, so this click gives ascending although the column is new. The
    // order is by amount: as text, 10.00 would stand before 2.00.
    EXPECT_EQ(Column(*d, 6), (std::vector<std::string>{"0.00", "1.50", "2.00", "10.00"}));
    QTest::mouseClick(header, Qt::LeftButton, {}, HeaderPoint(*d, 1));
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Zen", "Work", "Old", "Demon"}));
    // The date column is the one turned round. There the descending direction showed the ascending
    // triangle, while for names descending shows as descending.
    EXPECT_EQ(triangle->sortIndicatorOrder(), Qt::DescendingOrder); // Z to A
    EXPECT_EQ(d->Grid().GetSortColumn(), 1);
    EXPECT_EQ(d->Grid().horizontalHeader()->sortIndicatorSection(), 1);
}

TEST_F(ConnectionSummaryDlgTest, CallsOfEqualLengthKeepFileOrderUnderTheCallTimeHeader) {
    // Five minutes each, ends as the clock gives them, so that their spans
    // differ in the last bits; and a 90-second call.
    const auto call = [](const char* entry, DateTime start, DateTime end) {
        // The duration is left as made for 0 seconds and just the end is set. The expected orders
        // can hold only if the length is worked out from start and end.
        CallRecord r = LoggedCall(entry, start, 0, 0.0f);
        r.endTime = end;
        return r;
    };
    WriteLog({call("A", Dec(14, 7, 0), Dec(14, 7, 5)), call("B", Dec(14, 9, 0), Dec(14, 9, 5)),
              call("short", Dec(14, 8), Dec(14, 8) + TimeSpan::fromSeconds(90)),
              call("C", Dec(14, 7, 10), Dec(14, 7, 15))});
    auto d = Open();
    ASSERT_NE(d, nullptr);
    QWidget* header = d->Grid().horizontalHeader()->viewport();
    // The first click sorts descending (the opposite of the opening direction).
    QTest::mouseClick(header, Qt::LeftButton, {}, HeaderPoint(*d, 5));
    // The file has A, B, short, C. Descending puts the 90 seconds last and keeps the five-minute
    // calls in file order; the next click brings the short call to the top and leaves A, B, C as
    // they were.
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"A", "B", "C", "short"}));
    QTest::mouseClick(header, Qt::LeftButton, {}, HeaderPoint(*d, 5));
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"short", "A", "B", "C"}));
}

TEST_F(ConnectionSummaryDlgTest, StoredSettingsAreReadAndOkSavesThem) {
    WriteFourCalls();
    // Two widths for seven columns: the remaining columns get a width without a stored one, which
    // the check on column 2 relies on.
    Store().writeString(kSettingsSection, "ColumnWidths", "100 100 ");
    // The value is made of bits. 2 is vertical lines alone, as the two menu checks below show, and
    // switching on the horizontal ones adds 1 to make 3.
    Store().writeInt(kSettingsSection, "GridLines", 2);
    Store().writeInt(kSettingsSection, "SortColumn", 5);
    // 0 is descending, so column 5 runs from the longest call to the shortest: 3909, 600, 90 and
    // 59 seconds.
    Store().writeInt(kSettingsSection, "SortAscending", 0);
    auto d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Grid().GetColumnWidth(0), 100);
    EXPECT_EQ(d->Grid().GetColumnWidth(1), 100);
    // Kept for the end of the test, where the second dialog has to arrive at the same width and
    // save it.
    const int untouched = d->Grid().GetColumnWidth(2);
    EXPECT_GT(untouched, 0);
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Zen", "Work", "Demon", "Old"}));
    EXPECT_FALSE(Action(*d, n::kHorizontalLinesAction)->isChecked());
    EXPECT_TRUE(Action(*d, n::kVerticalLinesAction)->isChecked());
    EXPECT_EQ(d->Grid().GetGridLines(), 2);
    Action(*d, n::kHorizontalLinesAction)->trigger();
    EXPECT_EQ(d->Grid().GetGridLines(), 3);

    // Esc closes without saving; OK saves.
    Key(d->Grid(), Qt::Key_Escape);
    // Still just the two widths from the start. A save would have written widths for the other
    // columns as well.
    EXPECT_EQ(Store().readString(kSettingsSection, "ColumnWidths", ""), "100 100 ");
    d = Open();
    d->Grid().SetColumnWidth(3, 55);
    Click(*d, n::kOk);
    // 2 and not 3: the horizontal lines were switched on in the dialog that Esc closed, and the
    // second dialog read the stored value again.
    EXPECT_EQ(Store().readInt(kSettingsSection, "GridLines", -1), 2);
    EXPECT_EQ(Store().readInt(kSettingsSection, "SortColumn", -1), 5);
    EXPECT_EQ(Store().readInt(kSettingsSection, "SortAscending", -1), 0);
    const StoredColumnWidths widths =
        ParseColumnWidths(Store().readString(kSettingsSection, "ColumnWidths", ""));
    EXPECT_EQ(widths.widths[0], 100);
    EXPECT_EQ(widths.widths[3], 55);
    // OK saves the widths of columns the user did not touch, too, so the stored text now covers
    // more than the two columns it began with.
    EXPECT_EQ(widths.widths[2], untouched);
}

TEST_F(ConnectionSummaryDlgTest, CopyAndSelectAll) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    // The first row is selected on opening, so Copy takes Demon without a click. The copied time
    // keeps its padding blanks, which the exported text leaves out.
    Action(*d, n::kCopyAction)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "12/14/26 09:00:00\tDemon\t0845 079 0791\tBT\tLocal Call\t  0:01:30\t1.50");
    Key(d->Grid(), Qt::Key_A, Qt::ControlModifier);
    Key(d->Grid(), Qt::Key_Insert, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    // Four lines and no empty fifth: split would give one more if the copied text ended in a line
    // break.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].startsWith("11/30/26 12:00:00\tOld\t"));
    EXPECT_EQ(lines[1].count('\t'), 6);

    // A name holding a TAB or a line break is copied as the export writes it.
    d.reset();
    WriteLog({LoggedCall("Tab\there\nnext", Dec(14, 9), 90, 1.5f)});
    d = Open();
    ASSERT_NE(d, nullptr);
    Action(*d, n::kCopyAction)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "12/14/26 09:00:00\tTab here next\t0845 079 0791\tBT\tLocal Call\t  0:01:30\t1.50");
}

// The selection stays on its call, not on its row number, when the rows are
// sorted again: Copy and Enter act on the call the user chose.
TEST_F(ConnectionSummaryDlgTest, TheSelectedCallStaysSelectedThroughReSorts) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    CGridCtrl& grid = d->Grid();
    ASSERT_EQ(Column(*d, 1)[2], "Zen");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(d->Model().index(2, 1)).center());
    QWidget* header = grid.horizontalHeader()->viewport();
    // Zen starts in row 2. Names descending take it to row 0, costs ascending to row 3 and dates
    // descending, oldest first, to row 1, so a selection tied to the row number would copy another
    // call.
    for (const int column : {1, 6, 0}) {
        QTest::mouseClick(header, Qt::LeftButton, {}, HeaderPoint(*d, column));
        Action(*d, n::kCopyAction)->trigger();
        EXPECT_TRUE(QApplication::clipboard()->text().contains("\tZen\t"))
            << "after sorting by column " << column << ": "
            << QApplication::clipboard()->text().toStdString();
    }

    // Enter over the row where the call now stands opens that call's breakdown.
    const auto rows = Column(*d, 1);
    const int zen = static_cast<int>(std::find(rows.begin(), rows.end(), "Zen") - rows.begin());
    // Zen now stands in row 1. Had it come back to row 2, the check below could not tell the call
    // from its old row number.
    ASSERT_NE(zen, 2);
    grid.setFocus();
    // Enter acts on the row under the mouse pointer, so the pointer is put over the row first.
    QCursor::setPos(
        grid.viewport()->mapToGlobal(grid.visualRect(d->Model().index(zen, 1)).center()));
    QString title, total;
    // Enter opens a modal dialog, and Key does not return until it closes. The timer is therefore
    // set beforehand: it fires inside the dialog's own loop, reads title and total, and accepts.
    // If no dialog came up, both strings stay empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto* breakdown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!breakdown) return;
        title = breakdown->windowTitle();
        total = Text(*breakdown, cost_breakdown_controls::kTotalCost);
        breakdown->accept();
    });
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(title, "Cost Breakdown");
    EXPECT_EQ(total, "10.00");
}

TEST_F(ConnectionSummaryDlgTest, EnterOverARowOpensItsBreakdownAndOverTheHeaderNothing) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    CGridCtrl& grid = d->Grid();
    grid.setFocus();
    // Over the header: nothing, and the dialog stays open (OK is its default button).
    QCursor::setPos(grid.horizontalHeader()->mapToGlobal(HeaderPoint(*d, 1)));
    Key(grid, Qt::Key_Return);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(d->isVisible());
    // Over "Old", which has no segments.
    const QRect oldRow = grid.visualRect(d->Model().index(3, 1));
    QCursor::setPos(grid.viewport()->mapToGlobal(oldRow.center()));
    // Makes sure that the pointer really arrived. On a platform that does not let a program move
    // it, the key press below would test some other place.
    ASSERT_EQ(grid.indexAt(grid.viewport()->mapFromGlobal(QCursor::pos())).row(), 3);
    Key(grid, Qt::Key_Return);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "No cost breakdown information available");
    EXPECT_EQ(Boxes()[0].caption, "Display Cost Breakdown");
    // A double click on it says the same.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, oldRow.center());
    // Boxes() keeps the earlier box, so 2 means one more from the double click.
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(ConnectionSummaryDlgTest, ACallThatEndsWhileTheReportIsOpenAppearsOnRefresh) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    app_->EnterModal(); // as when the report runs modally
    Dial(7, "Fresh");
    // The 65 seconds between Dial and HangUp become the length of the call, shown as 0:01:05. Both
    // take the same number, 7, so the hang-up ends the call just dialled.
    clock_.advanceSeconds(65);
    HangUp(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(LoggedCalls().size(), 5u) << "logged at once, whatever dialog is up";
    // The call is in the file before this click, and the refresh brings it into the grid.
    Click(*d, n::kRefresh);
    app_->LeaveModal();
    // The new call starts at 10:00 by the test clock, later than Demon at 9:00, so newest first
    // puts it on top.
    EXPECT_EQ(Column(*d, 1).front(), "Fresh");
    EXPECT_EQ(Column(*d, 5).front(), "  0:01:05");
}

TEST_F(ConnectionSummaryDlgTest, TheReportsButtonRunsTheReport) {
    WriteFourCalls();
    SetReportsCommand([](CTollwickApp& app, CTollwickDlg& main) {
        CConnectionSummaryDlg dialog(app, &main);
        ASSERT_TRUE(dialog.Open());
        // Set before RunChildDialog, whose loop lets it fire; without it the dialog would stay
        // open and the click on the button would not return.
        QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
        main.RunChildDialog(dialog);
    });
    int runs = 0;
    // A copy taken before the next call replaces the command, so that the counting wrapper can
    // pass on to it.
    const ReportsCommand real = GetReportsCommand();
    SetReportsCommand([&](CTollwickApp& app, CTollwickDlg& main) {
        ++runs;
        real(app, main);
    });
    auto* reports = Control<QPushButton>(test::UiFixture::MainWindow(), main_controls::kReports);
    ASSERT_NE(reports, nullptr);
    EXPECT_TRUE(reports->isEnabled());
    Click(reports);
    EXPECT_EQ(runs, 1);
    // The command is kept outside the test, while the wrapper refers to its locals, so it is taken
    // out before they go.
    SetReportsCommand({});
}

std::string FileContent(const std::string& path) {
    // Binary mode keeps CR LF as written. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string CliReport(const cli::Args& args) {
    std::ostringstream out, err;
    // Runs the command line within this process. A result other than 0 fails the calling test and
    // shows the error text, but the output is still returned.
    EXPECT_EQ(cli::RunCli(args, out, err), 0) << err.str();
    return out.str();
}

TEST_F(ConnectionSummaryDlgTest, ExportWritesTheGridAsShownAndAsTheCommandLineDoes) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    const std::string path = dir_.file("export.txt");
    // Answers in place of the file dialog and keeps the requests, so that title, filter and folder
    // can be checked. The path is the same for each export, so FileContent reads the latest one.
    SaveFileTestHook files([&](const SaveFileRequest&) { return QString::fromStdString(path); });
    // The user's documents folder, as the desktop names it.
    const std::string documents = dir_.file("Dokumente");
    std::filesystem::create_directories(documents);
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // export asks for the folder.
    std::ofstream(dir_.file("config/user-dirs.dirs"))
        << "XDG_DOCUMENTS_DIR=\"" << documents << "\"\n";

    // Today: this morning's two calls, newest first.
    d->OnDisplayChanged(0);
    Click(*d, n::kExport);
    ASSERT_EQ(files.Requests().size(), 1u);
    const SaveFileRequest& asked = files.Requests()[0];
    EXPECT_EQ(asked.title, "Export Report As");
    EXPECT_EQ(asked.filter, "Text (delimited) (*.txt)");
    EXPECT_EQ(asked.defaultSuffix, "txt");
    EXPECT_EQ(asked.initialName, "export");
    EXPECT_EQ(asked.owner, d.get());
    // Nothing has been exported yet in this test, so the dialog starts in the documents folder.
    EXPECT_EQ(asked.folder.toStdString(), documents);
    EXPECT_EQ(FileContent(path),
              "12/14/26 09:00:00\tDemon\t0845 079 0791\tBT\tLocal Call\t0:01:30\t1.50\r\n"
              "12/14/26 00:01:00\tWork\t0845 079 0791\tBT\tNot available\t0:10:00\t2.00\r\n");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Report grid successfully exported");
    EXPECT_EQ(Boxes()[0].caption, "Exported");
    EXPECT_EQ(Boxes()[0].icon, MessageIcon::Information);
    EXPECT_EQ(FileContent(path), CliReport({"report", "--period", "today", LogPath()}));

    // All calls by cost, from the File menu.
    d->OnDisplayChanged(3);
    d->SortGrid(6, true, true);
    Action(*d, n::kExportAction)->trigger();
    const std::string byCost = FileContent(path);
    // Four line ends for four calls: the tab-delimited text has no header line.
    EXPECT_EQ(std::count(byCost.begin(), byCost.end(), '\n'), 4);
    // The date text takes 17 characters, so the first TAB is at 17 and "Old" at 18 to 20. The
    // search from 20 finds the second TAB, at 21, and the cut leaves date and name.
    EXPECT_EQ(byCost.substr(0, byCost.find('\t', 20)), "11/30/26 12:00:00\tOld");
    EXPECT_EQ(byCost, CliReport({"report", "--sort", "cost", LogPath()}));
    // The next export opens where the last one went, in this and later sessions.
    EXPECT_EQ(files.Requests().back().folder.toStdString(), dir_.path());
    // The descending direction of the grid has to match --reverse on the command line, as
    // ascending matched the plain --sort above.
    d->SortGrid(1, false, true);
    Action(*d, n::kExportAction)->trigger();
    EXPECT_EQ(FileContent(path), CliReport({"report", "--sort", "entry", "--reverse", LogPath()}));
}

TEST_F(ConnectionSummaryDlgTest, ExportCancelledOrFailedLeavesNoFile) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    {
        // An empty name stands for Cancel: no box follows. The braces end this hook before the
        // next one is made.
        SaveFileTestHook cancel([](const SaveFileRequest&) { return QString(); });
        Click(*d, n::kExport);
        EXPECT_EQ(cancel.Requests().size(), 1u);
        EXPECT_TRUE(Boxes().empty());
    }
    {
        SaveFileTestHook missingFolder([&](const SaveFileRequest&) {
            return QString::fromStdString(dir_.file("none/export.txt"));
        });
        Click(*d, n::kExport);
        ASSERT_EQ(Boxes().size(), 1u);
        // The system's own error text is shown, here for a folder that does not exist.
        EXPECT_EQ(Boxes()[0].text, "No such file or directory");
        EXPECT_EQ(Boxes()[0].caption, "Export Error");
        EXPECT_EQ(Boxes()[0].icon, MessageIcon::Stop);
    }
    test::SmallDisk disk("size=8k");
    // The skip ends the test here, after the cancelled export and the missing folder have been
    // checked.
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    std::vector<CallRecord> many;
    // A line of these calls has 66 characters with its CR LF, so 500 of them come to 33000 bytes,
    // well over the 8 KB of the small disk.
    for (int i = 0; i < 500; ++i) many.push_back(LoggedCall("Demon", Dec(1, 9), 60 + i, 1.0f));
    WriteLog(many);
    // The dialog still holds the four calls it opened with; the refresh takes in the 500 from the
    // file.
    d->OnRefresh();
    SaveFileTestHook full(
        [&](const SaveFileRequest&) { return QString::fromStdString(disk.file("export.txt")); });
    Click(*d, n::kExport);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "No space left on device");
    EXPECT_EQ(Boxes()[1].caption, "Export Error");
    // A write that runs out of room must not leave the part already written under the chosen name.
    EXPECT_FALSE(std::filesystem::exists(disk.file("export.txt")));
}

TEST_F(ConnectionSummaryDlgTest, PrintsEveryRowInPagesWithHeadersAndFooters) {
    if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    WriteLog(test::SixtyCalls());
    auto d = Open();
    ASSERT_NE(d, nullptr);
    const std::string pdf = dir_.file("report.pdf");
    std::vector<QString> dialogs;
    // Called instead of running the dialog. It checks that the dialog offers neither a file, a
    // selection nor a page range, then points the printer at a PDF file, so the test needs no
    // printer.
    SetPrinterDialogRunner([&](QDialog& dialog) {
        dialogs.push_back(dialog.objectName());
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        EXPECT_NE(print, nullptr);
        if (!print) return int(QDialog::Rejected);
        EXPECT_FALSE(print->testOption(QAbstractPrintDialog::PrintToFile));
        EXPECT_FALSE(print->testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_FALSE(print->testOption(QAbstractPrintDialog::PrintPageRange));
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(QString::fromStdString(pdf));
        return int(QDialog::Accepted);
    });
    Click(*d, n::kPrint);
    // Removed before the locals that the runner refers to go out of scope.
    SetPrinterDialogRunner({});
    ASSERT_EQ(dialogs, std::vector<QString>{"printDialog"});

    const std::string info = test::CommandOutput("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // "Pages:" has 6 characters. atoi skips the blanks after them and stops at the end of the
    // number.
    const int pages = std::atoi(info.c_str() + at + 6);
    EXPECT_GE(pages, 2);
    const std::string text = test::CommandOutput("pdftotext -layout '" + pdf + "' -");
    // pdftotext ends a page with a form feed, so their number has to agree with what pdfinfo says.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), pages);
    const std::string last = "Page " + std::to_string(pages) + " of " + std::to_string(pages);
    for (const std::string& wanted :
         {std::string("Connection Summary"), std::string("Tollwick"),
          std::string("Page 1 of ") + std::to_string(pages), last, std::string("Phone Entry"),
          std::string("Entry 0"), std::string("Entry 59"), std::string("Mon Dec 14 10:00:00 2026")})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted;
    // Every page has its header and footer.
    size_t headers = 0;
    // Goes on one character after the last find, which counts the title over the whole text. The
    // title must appear as often as there are pages.
    for (size_t i = text.find("Connection Summary"); i != std::string::npos;
         i = text.find("Connection Summary", i + 1))
        ++headers;
    EXPECT_EQ(headers, static_cast<size_t>(pages));
    // Printing to a file chooses no printer.
    EXPECT_FALSE(ApplicationPrinter::Instance().Settings().has_value());
}

// A system without a printer and a job that cannot start are told, once, in
// a box; nothing is printed.
TEST_F(ConnectionSummaryDlgTest, APrintThatCannotBeDoneIsToldInABox) {
    // With a printer installed the first two cases could not come about.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this system has a printer";
    WriteLog(test::SixtyCalls());
    auto d = Open();
    ASSERT_NE(d, nullptr);
    // The folder is not made, so the PDF file cannot be opened for writing and the job fails at
    // its start.
    const std::string missing = dir_.file("no-such-folder/report.pdf");
    const QString noPrinter = "No printer is installed: the report cannot be printed.";
    struct Case {
        const char* what;
        int result;
        std::string file;
        QString text;
    } cases[] = {
        // Windows' dialog refuses a PDF printer at once; Linux's can be left.
        {"the dialog ends without a printer", QDialog::Rejected, "", noPrinter},
        {"the dialog is confirmed without a printer", QDialog::Accepted, "", noPrinter},
        {"the job cannot start", QDialog::Accepted, missing,
         QString("The report could not be printed on \"%1\".").arg(missing.c_str())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes() adds up over the cases, so the number before is kept and one more, no less and
        // no more, is asked for.
        const size_t before = Boxes().size();
        SetPrinterDialogRunner([&](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            // Without a file name the printer is left as the dialog has it, which on this system
            // means without a device.
            if (print && !c.file.empty()) {
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(QString::fromStdString(c.file));
            }
            return c.result;
        });
        Click(*d, n::kPrint);
        SetPrinterDialogRunner({});
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_EQ(Boxes().back().text, c.text);
        EXPECT_EQ(Boxes().back().caption, "Print Error");
        EXPECT_EQ(Boxes().back().icon, MessageIcon::Stop);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ConnectionSummaryDlgTest, PictureOfAFewHundredCalls) {
    std::vector<CallRecord> calls;
    const char* entries[] = {"Demon Internet", "Zen", "BT Internet", "Work VPN"};
    DateTime start = Dec(1, 8);
    for (int i = 0; i < 300; ++i) {
        // Starts lie 50 to 65 minutes apart: 3000 seconds and up to 899 more. The remainders give
        // uneven but repeatable values, so the same calls are made on each run.
        start = start + TimeSpan::fromSeconds(3000 + (i * 7919) % 900);
        // Lengths run from 60 to at most 5459 seconds and costs to at most 8.99. The calls with i
        // = 0, 9, 18 and so on have no call type, so the picture shows that case as well.
        calls.push_back(LoggedCall(entries[i % 4], start, 60 + (i * 104729LL) % 5400,
                                   0.01f * static_cast<float>((i * 37) % 900),
                                   i % 9 ? "Local Call" : ""));
    }
    WriteLog(calls);
    auto d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Model().rowCount(), 300);
    GrabPng(*d, "connection_summary");
}

} // namespace
} // namespace tollwick

namespace tollwick {
namespace {

// Takes over the whole fixture unchanged and gives the tests below a suite name of their own.
class SummaryTotalsTest : public ConnectionSummaryDlgTest {};

// The totals line counts the rows shown; Last Month and a range of dates
// filter as the command line's --period last-month and --from/--to do.
TEST_F(SummaryTotalsTest, TotalsFollowTheDisplayChoice) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    auto* totals = Control<QLabel>(*d, n::kTotals);
    ASSERT_NE(totals, nullptr);
    // 90 + 3909 + 600 + 59 seconds are 4658, which is 1:17:38.
    EXPECT_EQ(totals->text(), "4 calls, total time 1:17:38, total cost 13.50");
    EXPECT_EQ(d->TotalsText(), totals->text()) << "the printout's closing line";
    EXPECT_FALSE(totals->geometry().intersects(d->Grid().geometry()));

    d->OnDisplayChanged(4); // Last Month
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Old"}));
    EXPECT_EQ(totals->text(), "1 call, total time 0:00:59, total cost 0.00");

    // Choosing Dates opens a modal dialog and the handler returns after it closes, so the timer
    // that fills it in and accepts is set beforehand.
    QTimer::singleShot(0, [this] {
        auto* dates = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dates, nullptr);
        EXPECT_EQ(dates->objectName(), n::kDatesDialog);
        // First and last day are the same, yet Zen at 23:59 is shown below: the range takes in the
        // last day to its end.
        dates->findChild<QDateEdit*>(n::kFromDate)->setDate(QDate(2026, 12, 13));
        dates->findChild<QDateEdit*>(n::kToDate)->setDate(QDate(2026, 12, 13));
        ExpectEveryControlNamed(*dates);
        GrabPng(*dates, QStringLiteral("summary-dates"));
        dates->setPalette(test::DarkPalette());
        GrabPng(*dates, QStringLiteral("summary-dates-dark"));
        dates->accept();
    });
    Control<QComboBox>(*d, n::kDisplay)->setCurrentIndex(5);
    d->OnDisplayChanged(5);
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Zen"}));
    EXPECT_EQ(totals->text(), "1 call, total time 1:05:09, total cost 10.00");

    // Cancelled, the range stays as the choice before.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    // The dates are asked for again even though they are the current choice. Closing the dialog
    // must leave the range of the 13th in force.
    d->OnDisplayChanged(5);
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Zen"}));
}

// The comparison adds a column and the second total, and stores nothing.
TEST_F(SummaryTotalsTest, CompareWithPhoneLinePricesEachCallUnderIt) {
    WriteFourCalls();
    auto d = Open();
    ASSERT_NE(d, nullptr);
    // Compared further down to show that pricing the calls under another line writes nothing to
    // the store.
    const uint64_t changes = Store().changeCount();
    d->CompareWithLine("PhoneLine1");
    ASSERT_EQ(d->Model().columnCount(), 8);
    EXPECT_EQ(d->Model().headerData(7, Qt::Horizontal).toString(), "On BT");
    // Line 1's Local Call tariff is the default one; Work's call has no call
    // type, so it is priced by the default tariff and marked. Zen: 1 minute
    // of Weekend and 64:09 of Off-Peak.
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Demon", "Work", "Zen", "Old"}));
    // The new column is number 7, after the seven usual ones. Its prices 0.05, 0.20, 1.29 and 0.05
    // add up to the 1.59 in the totals line; the star on Work's price does not keep it out of the
    // sum.
    EXPECT_EQ(Column(*d, 7), (std::vector<std::string>{"0.05", "0.20 *", "1.29", "0.05"}));
    EXPECT_EQ(Control<QLabel>(*d, n::kTotals)->text(),
              "4 calls, total time 1:17:38, total cost 13.50; on BT 1.59 (* by the default tariff: "
              "no tariff of that call type there)");
    EXPECT_EQ(Store().changeCount(), changes);
    GrabPng(*d, QStringLiteral("summary-compare"));
    d->setPalette(test::DarkPalette());
    GrabPng(*d, QStringLiteral("summary-compare-dark"));
    // Reads the log again; the comparison has to survive it, with the prices still in the added
    // column.
    d->OnRefresh();
    EXPECT_EQ(Column(*d, 7)[2], "1.29");
    // An empty name ends the comparison: the added column goes, and the totals line loses its
    // second part.
    d->CompareWithLine("");
    EXPECT_EQ(d->Model().columnCount(), 7);
    EXPECT_EQ(Control<QLabel>(*d, n::kTotals)->text(),
              "4 calls, total time 1:17:38, total cost 13.50");
    GrabPng(*d, QStringLiteral("summary-totals"));
}

} // namespace
} // namespace tollwick
