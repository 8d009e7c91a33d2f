// Help requests: the page of the active window's context, the contents page
// when that page is missing, nothing when there are no pages.

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/help.h"
#include "app/resource_paths.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"
#include "ui/main_window/system_tray.h"
#include "ui/main_window/tollwick_dlg.h"
#include "ui/settings/about_dlg.h"
#include "ui/settings/settings_dlg.h"

namespace tollwick {
namespace {

// Catches what would go to the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so open must stay a slot with this exact name and a
    // QUrl parameter. While the catcher lives, file URLs passed to QDesktopServices land in opened
    // and no browser starts.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler is registered for the whole process. Without this, a later test that opens a
    // file URL would still find this object registered after its end.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

class HelpTest : public test::UiFixture {};

TEST_F(HelpTest, EveryWindowHasItsOwnShippedPage) {
    const QString dir = HelpDirectory();
    ASSERT_FALSE(dir.isEmpty()) << "the help pages are found from the build folder";
    struct Case {
        int dialogId;
        const char* page;
    };
    // The numbers are dialog ids, not contexts: the loop adds kHelpContextBase to each, so 147
    // becomes 0x20093.
    const Case cases[] = {
        {100, "about.html"},
        {102, "main-window.html"},
        {131, "connection-status.html"},
        {133, "call-details.html"},
        {136, "other-call-types.html"},
        {137, "input-prompt.html"},
        {138, "apply-range.html"},
        {140, "pick-colours.html"},
        {141, "phone-entry-manager.html"},
        {142, "phone-line-manager.html"},
        {144, "undelete-phone-lines.html"},
        {147, "connection-summary.html"},
        {149, "cost-breakdown.html"},
        {153, "settings.html"},
        {155, "cost-limit.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(HelpUrl(dir, kHelpContextBase + c.dialogId),
                  QUrl::fromLocalFile(dir + "/" + QString::fromLatin1(c.page)));
        QFile page(dir + "/" + QString::fromLatin1(c.page));
        // A page that can't be opened ends the whole test here, so the rows after it are not
        // checked.
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        // Pictures the page shows are shipped with it.
        for (qsizetype at = html.indexOf("src=\""); at >= 0; at = html.indexOf("src=\"", at + 1)) {
            // The 5 is the length of src=" itself. For src="a.png" found at 10, the name starts at
            // 15, the closing quote is at 20, and mid takes 20 - 10 - 5 = 5 characters.
            const QString src = html.mid(at + 5, html.indexOf('"', at + 5) - at - 5);
            EXPECT_TRUE(QFile::exists(dir + "/" + src)) << src.toStdString();
        }
    }
    // Context 0 and unknown contexts give the contents page.
    for (int context : {0, kHelpContextBase + 999})
        EXPECT_EQ(HelpUrl(dir, context), QUrl::fromLocalFile(dir + "/index.html"));
}

TEST_F(HelpTest, AMissingPageGivesTheContentsAndNoPagesGiveNothing) {
    test::TempDir dir;
    const QString path = QString::fromStdString(dir.path());
    const int settings = kHelpContextBase + CSettingsDlg::kDialogId;
    // The folder exists but is still empty, so neither the settings page nor index.html can be
    // found and the URL is empty.
    EXPECT_TRUE(HelpUrl(path, settings).isEmpty());
    EXPECT_TRUE(HelpUrl(QString(), settings).isEmpty());
    EXPECT_FALSE(ShowHelp(path, settings));
    // An empty index.html is enough, since only the file's presence changes the result from an
    // empty URL to the contents page.
    QFile index(path + "/index.html");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    EXPECT_EQ(HelpUrl(path, settings), QUrl::fromLocalFile(path + "/index.html"));
}

TEST_F(HelpTest, AWindowsContextComesFromItsNumberOrItsClass) {
    QDialog plain;
    EXPECT_EQ(HelpContextOf(&plain), 0);
    plain.setProperty(kDialogIdProperty, 147);
    // 147 is 0x93, added to a base of 0x20000.
    EXPECT_EQ(HelpContextOf(&plain), 0x20093);
    QPushButton child(&plain);
    EXPECT_EQ(HelpContextOf(&child), 0x20093) << "a control asks its window";
    CAboutDlg about(*app_);
    // The test sets no property on this dialog, yet it gets 0x20000 + 100 (0x64), the context of
    // about.html in the table above.
    EXPECT_EQ(HelpContextOf(&about), 0x20064);
    EXPECT_EQ(HelpContextOf(nullptr), 0);
}

TEST_F(HelpTest, HelpOpensThePageOfTheActiveDialog) {
    UrlCatcher catcher;
    InitialiseMainWindow();
    MainWindow().OpenMainWindow();
    // The page depends on which window is active, so the main window is made active before the
    // click.
    QApplication::setActiveWindow(&MainWindow());
    Click(MainWindow(), main_controls::kHelp);
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_TRUE(catcher.opened[0].toLocalFile().endsWith("/main-window.html"))
        << catcher.opened[0].toString().toStdString();

    // F1 in the About box opens the About page.
    QTimer::singleShot(0, [&] {
        // Queued before the click on About, this runs inside the modal dialog's own event loop,
        // while the click is still waiting for the box to close.
        QWidget* about = QApplication::activeModalWidget();
        if (!about) return;
        QTest::keyClick(about, Qt::Key_F1);
        // Closing waits for another turn of the event loop, after the key press has been dealt
        // with. With the dialog as context object, the call is dropped if the dialog is gone by
        // then.
        QTimer::singleShot(0, about, [about] { static_cast<QDialog*>(about)->accept(); });
    });
    Click(MainWindow(), main_controls::kAbout);
    // The catcher keeps the main window's page from the first click, so the About page is the
    // second entry.
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_TRUE(catcher.opened[1].toLocalFile().endsWith("/about.html"));
}

// Starts the application itself, because the help path has to be in the environment before
// StartUp.
class HelpWithoutPagesTest : public test::AppFixture {
protected:
    void SetUp() override { CSystemTray::SetAvailabilityForTesting(1); }
    // The setting is static and outlasts the test, so it is put back to -1 for those that follow.
    void TearDown() override { CSystemTray::SetAvailabilityForTesting(-1); }
};

TEST_F(HelpWithoutPagesTest, HelpShowsNothingAndTheWindowStaysUsable) {
    CTollwickApp::Environment environment;
    // Nothing creates this folder, so the application has no pages to show.
    environment.helpPath = dir_.file("no-help");
    environment.remoteAccess = std::make_unique<test::FakeRemoteAccess>();
    ASSERT_EQ(app_->StartUp({QStringLiteral("tollwick"), QStringLiteral("/Embedding")},
                            std::move(environment)),
              CTollwickApp::StartResult::Running);
    UrlCatcher catcher;
    CTollwickDlg window(*app_);
    app_->SetMainWindow(&window);
    window.Initialise();
    window.OpenMainWindow();
    window.findChild<QPushButton*>(QString::fromUtf8(main_controls::kHelp))->click();
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The window is a local object and ends before the fixture's application, which must not keep
    // a pointer to it.
    app_->SetMainWindow(nullptr);
}

} // namespace
} // namespace tollwick

#include "help_test.moc"
