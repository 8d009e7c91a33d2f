// Printing the report to a real print queue: a private cupsd on a socket of
// its own with a PDF printer (Debian's cups and printer-driver-cups-pdf),
// started and stopped by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "reporting/printer_settings.h"
#include "reports/connection_summary_dlg.h"
#include "reports/report_printing.h"
#include "support/call_records.h"
#include "support/command_output.h"
#include "support/ui_fixture.h"

// POSIX leaves it to the program to declare this. It is handed to posix_spawn so that the
// scheduler inherits the test's environment.
extern char** environ;

namespace tollwick {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

constexpr const char* kQueue = "TollwickPDF";

// Runs events until the condition holds or the time is up. The condition is
// looked at every 100 ms: it may start a process.
bool WaitSeconds(const std::function<bool()>& condition, int seconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > seconds * 1000) return false;
        QTest::qWait(100);
    }
    return true;
}

// The printer an earlier run kept: the queue, on A5 landscape when asked.
PrinterSettings KeptPrinter(const std::string& queue, bool a5Landscape = false) {
    PrinterSettings s;
    s.printerName = queue;
    if (a5Landscape) {
        s.paper = QPageSize::A5;
        s.orientation = PrinterSettings::Orientation::Landscape;
    }
    return s;
}

// A cupsd of our own: its configuration, spool and socket in a private folder.
class PrivateCupsd {
public:
    PrivateCupsd()
        : dir_(fs::temp_directory_path() / ("tollwick-cupsd-" + std::to_string(getpid()))) {
        for (const char* sub : {"root/ppd", "spool", "cache", "state", "tmp", "log"})
            fs::create_directories(dir_ / sub);
        // The scheduler drops to user lp: it must reach its folder.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        // Filters run as lp and keep their temporary files here.
        fs::permissions(dir_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
        socket_ = (dir_ / "cups.sock").string();
        const std::string d = dir_.string();
        std::ofstream(dir_ / "cupsd.conf") << "LogLevel warn\nListen " << socket_
                                           << "\nBrowsing No\nWebInterface No\n"
                                              "DefaultAuthType None\nPreserveJobFiles Yes\n"
                                              "<Location />\n  Order allow,deny\n  Allow all\n"
                                              "</Location>\n";
        std::ofstream(dir_ / "cups-files.conf")
            << "ServerRoot " << d << "/root\nRequestRoot " << d << "/spool\nCacheDir " << d
            << "/cache\nStateDir " << d << "/state\nTempDir " << d << "/tmp\nErrorLog " << d
            << "/log/error_log\nAccessLog " << d << "/log/access_log\nPageLog " << d
            << "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
               "User lp\nGroup lp\nSystemGroup root\nSandboxing Relaxed\n";
        const std::string conf = (dir_ / "cupsd.conf").string();
        const std::string files = (dir_ / "cups-files.conf").string();
        const char* argv[] = {kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        if (posix_spawn(&pid_, kCupsd, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        setenv("CUPS_SERVER", socket_.c_str(), 1);
        // lpstat -r succeeds also when it finds no scheduler: its text tells.
        const auto running = [&] {
            const std::string status =
                test::CommandOutput("CUPS_SERVER='" + socket_ + "' lpstat -r 2>/dev/null");
            return status.starts_with("scheduler is running");
        };
        started_ = pid_ > 0 && WaitSeconds(running, 20);
    }
    ~PrivateCupsd() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        unsetenv("CUPS_SERVER");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool started() const { return started_; }
    int Run(const std::string& command) const {
        return std::system(
            ("CUPS_SERVER='" + socket_ + "' " + command + " >/dev/null 2>&1").c_str());
    }
    std::string Log() const {
        return test::CommandOutput("tail -20 '" + (dir_ / "log/error_log").string() + "'");
    }
    // The document of the first job as it reached the queue.
    std::string SpooledJob(int job = 1) const {
        char name[32];
        std::snprintf(name, sizeof name, "d%05d-001", job);
        return (dir_ / "spool" / name).string();
    }
    // A PDF queue, once the scheduler lists it (a busy machine may take a moment).
    bool AddPdfQueue(const std::string& name) const {
        if (Run("lpadmin -p " + name + " -E -v cups-pdf:/ -P " + kPpd) != 0) return false;
        return WaitSeconds(
            [&] {
                return QPrinterInfo::availablePrinterNames().contains(QString::fromStdString(name));
            },
            10);
    }

private:
    fs::path dir_;
    std::string socket_;
    // -1 means that no child is running; the destructor then sends no signal.
    pid_t pid_ = -1;
    bool started_ = false;
};

class CupsPrintTest : public test::UiFixture {
protected:
    void SetUp() override {
        for (const char* needed :
             {kCupsd, kBackend, kPpd, "/usr/bin/pdfinfo", "/usr/bin/pdftotext"})
            if (!fs::exists(needed)) GTEST_SKIP() << needed << " is not installed";
        // cups-pdf runs as root only and writes to the job owner's ~/PDF.
        if (geteuid() != 0) GTEST_SKIP() << "the cups-pdf backend needs the scheduler run as root";
        UiFixture::SetUp();
        cupsd_ = std::make_unique<PrivateCupsd>();
        ASSERT_TRUE(cupsd_->started()) << cupsd_->Log();
        ASSERT_TRUE(cupsd_->AddPdfQueue(kQueue)) << cupsd_->Log();
        ApplicationPrinter::Instance().Load();
    }
    void TearDown() override {
        SetPrinterDialogRunner({});
        ApplicationPrinter::Instance().Forget();
        cupsd_.reset();
        UiFixture::TearDown();
    }
    // The settings written as an earlier run kept them, and read as a start reads them.
    static bool Keep(const PrinterSettings& s) {
        if (!WritePrinterSettingsFile(DefaultPrinterSettingsPath(), s)) return false;
        ApplicationPrinter::Instance().Load();
        return true;
    }
    std::unique_ptr<PrivateCupsd> cupsd_;
};

TEST_F(CupsPrintTest, ReportOfSixtyCallsPrintsToTheQueueAndTheNextStartKeepsThePrinter) {
    fs::create_directories(fs::path(LogPath()).parent_path());
    ASSERT_TRUE(WriteFileAtomically(LogPath(), EncodeRecords(test::SixtyCalls())));
    CConnectionSummaryDlg dialog(*app_, window_.get());
    ASSERT_TRUE(dialog.Open());

    SetPrinterDialogRunner([](QDialog& d) {
        auto* print = qobject_cast<QPrintDialog*>(&d);
        if (!print) return int(QDialog::Rejected);
        print->printer()->setPrinterName(QString::fromUtf8(kQueue));
        print->printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    const auto started = fs::file_time_type::clock::now();
    Click(dialog, summary_controls::kPrint);

    // The job goes through the queue: cups-pdf leaves its PDF in the job owner's ~/PDF.
    const fs::path out = fs::path(getpwuid(geteuid())->pw_dir) / "PDF";
    fs::path pdf;
    ASSERT_TRUE(WaitSeconds(
        [&] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(out, ec))
                if (e.path().extension() == ".pdf" && e.last_write_time() >= started)
                    pdf = e.path();
            return !pdf.empty();
        },
        60))
        << cupsd_->Log();
    // cups-pdf writes the file while it converts: it is read once it is whole.
    std::string text;
    WaitSeconds(
        [&] {
            const std::string i = test::CommandOutput("pdfinfo '" + pdf.string() + "' 2>/dev/null");
            const size_t p = i.find("Pages:");
            return p != std::string::npos && std::atoi(i.c_str() + p + 6) >= 2;
        },
        60);
    const std::string info = test::CommandOutput("pdfinfo '" + pdf.string() + "'");
    // Its text went through PostScript into outlines; the job as the queue
    // received it (kept in the spool) still reads as text.
    text = test::CommandOutput("pdftotext '" + cupsd_->SpooledJob() + "' -");
    std::error_code ec;
    fs::remove(pdf, ec);
    fs::remove(out, ec); // only when empty
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    const int pages = std::atoi(info.c_str() + at + 6);
    EXPECT_GE(pages, 2);
    for (const std::string wanted : {"Connection Summary", "Tollwick", "Page 1 of", "Entry 59"})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;

    // The job is named "Tollwick".
    const std::string spooled = test::CommandOutput("pdfinfo '" + cupsd_->SpooledJob() + "'");
    const size_t title = spooled.find("Title:");
    ASSERT_NE(title, std::string::npos) << spooled;
    const size_t end = spooled.find('\n', title);
    EXPECT_EQ(QString::fromStdString(spooled.substr(title + 6, end - title - 6)).trimmed(),
              "Tollwick");

    // What the next start reads: the printer and its orientation.
    ApplicationPrinter::Instance().Forget();
    ApplicationPrinter::Instance().Load();
    const auto& kept = ApplicationPrinter::Instance().Settings();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->printerName, "TollwickPDF");
    EXPECT_EQ(kept->orientation, PrinterSettings::Orientation::Landscape);
    QPrinter printer;
    ApplicationPrinter::Instance().ApplyTo(printer);
    EXPECT_EQ(printer.printerName(), "TollwickPDF");
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(CupsPrintTest, PageSetupKeepsItsMarginsAndTheChosenOrientation) {
    ASSERT_TRUE(Keep(KeptPrinter(kQueue)));
    int marginBoxes = 0;
    SetPrinterDialogRunner([&](QDialog& d) {
        auto* setup = qobject_cast<QPageSetupDialog*>(&d);
        if (!setup) return int(QDialog::Rejected);
        for (QDoubleSpinBox* box : d.findChildren<QDoubleSpinBox*>()) {
            if (!box->objectName().contains(QStringLiteral("Margin"), Qt::CaseInsensitive))
                continue;
            ++marginBoxes;
            EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        }
        EXPECT_EQ(setup->printer()->printerName(), "TollwickPDF");
        setup->printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(RunPageSetup(window_.get()), QDialog::Accepted);
    EXPECT_EQ(marginBoxes, 4);
    const auto kept = ReadPrinterSettingsFile(DefaultPrinterSettingsPath());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->printerName, "TollwickPDF");
    EXPECT_EQ(kept->orientation, PrinterSettings::Orientation::Landscape);
}

TEST_F(CupsPrintTest, PageSetupStartsOnTheKeptPaperAndItsOkKeepsIt) {
    ASSERT_TRUE(Keep(KeptPrinter(kQueue, true)));
    QString shown;
    SetPrinterDialogRunner([&](QDialog& d) {
        if (auto* sizes = d.findChild<QComboBox*>(QStringLiteral("pageSizeCombo")))
            shown = sizes->currentText();
        // OK as the user gives it: the dialog's own accept path runs.
        QTimer::singleShot(0, &d, &QDialog::accept);
        return d.exec();
    });
    EXPECT_EQ(RunPageSetup(window_.get()), QDialog::Accepted);
    EXPECT_EQ(shown, "A5");
    const auto kept = ReadPrinterSettingsFile(DefaultPrinterSettingsPath());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->paper, uint32_t(QPageSize::A5));
    EXPECT_EQ(kept->orientation, PrinterSettings::Orientation::Landscape);
}

// The paper held for a queue is what the print dialog prints on, whether or
// not the printer's properties were opened in it.
TEST_F(CupsPrintTest, ThePrintDialogKeepsTheHeldPaper) {
    // Jobs wait in the queue: their documents are read from the spool.
    ASSERT_EQ(cupsd_->Run("cupsdisable TollwickPDF"), 0);
    fs::create_directories(fs::path(LogPath()).parent_path());
    ASSERT_TRUE(WriteFileAtomically(LogPath(), EncodeRecords(test::SixtyCalls())));
    CConnectionSummaryDlg dialog(*app_, window_.get());
    ASSERT_TRUE(dialog.Open());

    int job = 0;
    for (const bool openProperties : {false, true}) {
        SCOPED_TRACE(openProperties ? "properties opened" : "properties unseen");
        ASSERT_TRUE(Keep(KeptPrinter(kQueue, true)));
        QString shown;
        SetPrinterDialogRunner([&](QDialog& d) {
            QTimer::singleShot(0, &d, [&] {
                if (openProperties) {
                    // OK in the properties window, from within its own loop.
                    QTimer::singleShot(100, [&] {
                        auto* properties =
                            qobject_cast<QDialog*>(QApplication::activeModalWidget());
                        if (!properties || properties == &d) return;
                        if (auto* sizes = properties->findChild<QComboBox*>("pageSizeCombo"))
                            shown = sizes->currentText();
                        properties->accept();
                    });
                    if (auto* button = d.findChild<QPushButton*>("properties")) button->click();
                }
                d.accept();
            });
            return d.exec();
        });
        Click(dialog, summary_controls::kPrint);
        if (openProperties) {
            EXPECT_EQ(shown, "A5");
        }
        const std::string document = cupsd_->SpooledJob(++job);
        ASSERT_TRUE(WaitSeconds([&] { return fs::exists(document); }, 20)) << cupsd_->Log();
        const std::string info = test::CommandOutput("pdfinfo '" + document + "'");
        // A5 landscape: 595 x 420 points.
        double width = 0, height = 0;
        const size_t at = info.find("Page size:");
        if (at != std::string::npos)
            std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height);
        EXPECT_NEAR(width, 595.3, 1) << info;
        EXPECT_NEAR(height, 419.5, 1) << info;
        const auto kept = ReadPrinterSettingsFile(DefaultPrinterSettingsPath());
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->paper, uint32_t(QPageSize::A5));
    }
}

TEST_F(CupsPrintTest, APrinterThatLeftTheSystemIsForgotten) {
    ASSERT_TRUE(cupsd_->AddPdfQueue("Leaving")) << cupsd_->Log();
    const PrinterSettings s = KeptPrinter("Leaving");
    ASSERT_TRUE(Keep(s));
    // The scheduler may take a moment on a busy machine to list a change.
    const auto loadsKnown = [](bool known) {
        return WaitSeconds(
            [known] {
                ApplicationPrinter::Instance().Load();
                return ApplicationPrinter::Instance().Settings().has_value() == known;
            },
            5);
    };
    EXPECT_TRUE(loadsKnown(true));

    ASSERT_EQ(cupsd_->Run("lpadmin -x Leaving"), 0);
    EXPECT_TRUE(loadsKnown(false));
    // The file stays until a printer is chosen again.
    EXPECT_EQ(ReadPrinterSettingsFile(DefaultPrinterSettingsPath()), s);
}

} // namespace
} // namespace tollwick
