// The About box and the splash window.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/splash_wnd.h"
#include "support/ui_fixture.h"
#include "ui/settings/about_dlg.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_units.h"

namespace tollwick {
namespace {

namespace names = about_controls;

// Checks the About box's layout and the ways to close it, then the life of the splash window: how
// it is made and drawn, what ends it and which start-up flags hold it back. Tests find the splash
// through CSplashWnd::Current(), which is null when there is none. That pointer outlasts a single
// test, so a splash left open has to be deleted before the next one starts. The last test compares
// pictures of a label taken before and after a splash has come and gone.
class AboutSplashTest : public test::UiFixture {
protected:
    // The picture test ends with its splash still open, so it is deleted here, ahead of the base
    // class's own clearing up.
    void TearDown() override {
        if (CSplashWnd* splash = CSplashWnd::Current()) delete splash;
        UiFixture::TearDown();
    }
};

TEST_F(AboutSplashTest, AboutShowsThePictureAndTheBuildsVersion) {
    CAboutDlg dialog(*app_, window_.get());
    EXPECT_EQ(dialog.windowTitle(), "About Tollwick");
    // Sizes are given in dialog units, which scale with the font. Taking the units from the
    // dialog's own font keeps the checks true whatever font is in use.
    const DialogBaseUnits units = DialogBaseUnitsOf(dialog.font());
    EXPECT_EQ(dialog.size(), DialogSizeToPixels(255, 119, units));
    auto* picture = dialog.findChild<QLabel*>(QString::fromUtf8(names::kPicture));
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(picture->pixmap().isNull());
    // The picture's own size is in pixels, while the label that holds it is placed in dialog
    // units, so the two are checked apart.
    EXPECT_EQ(picture->pixmap().size(), QSize(220, 166));
    EXPECT_EQ(picture->geometry(), DialogRectToPixels(7, 7, 147, 105, units));
    auto* version = dialog.findChild<QLabel*>(QString::fromUtf8(names::kVersion));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Tollwick Version " TOLLWICK_VERSION));
    EXPECT_GE(version->width(), version->sizeHint().width()) << "the version line is not cut";
    auto* ok = dialog.findChild<CColourButton*>(QString::fromUtf8(names::kOk));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->shape(), CColourButton::EllipseArc);
    EXPECT_EQ(ok->faceColour(), (Rgb{204, 204, 204}));
    EXPECT_TRUE(ok->isDefault());
    GrabPng(dialog, QStringLiteral("about"));
    ExpectEveryControlNamed(dialog);

    dialog.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The click on OK closed the box, so it is shown again to try Escape on the same object.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AboutSplashTest, SplashShowsItsPictureWithoutTakingTheKeyboard) {
    // The offscreen platform activates every window it shows; the end-to-end
    // test checks the keyboard on a real X server.
    CSplashWnd* splash = CSplashWnd::Create();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(CSplashWnd::Current(), splash);
    EXPECT_EQ(splash->size(), QSize(384, 317));
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->IsTimerRunning());
    EXPECT_TRUE(splash->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // The credit line sits 10 pixels above the bottom edge, at x = 20.
    const QImage image = test::Grab(*splash);
    const QFontMetrics metrics(QApplication::font());
    // The band is measured up from the bottom edge. With a font 15 pixels high its top is 317 - 10
    // - 15 = 292 and its last row is 306.
    const QRect line(20, 317 - 10 - metrics.height(), metrics.horizontalAdvance(SplashCreditText()),
                     metrics.height());
    // Counting dark pixels shows that text was drawn without tying the test to exact letter
    // shapes, which vary with the font.
    int dark = 0;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x < line.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 80) ++dark;
    EXPECT_GT(dark, 50) << "text drawn in the credit band";
    // Row 316 is the last of the 317. It has to be light in every column, so nothing dark reaches
    // the bottom edge.
    for (int x = 0; x < 384; ++x) EXPECT_GT(image.pixelColor(x, 316).lightness(), 150) << x;
    GrabPng(*splash, QStringLiteral("splash"));
}

TEST_F(AboutSplashTest, SplashClosesOnAClickAKeyOrItsTime) {
    enum class How { Click, Key, Timer };
    for (How how : {How::Click, How::Key, How::Timer}) {
        SCOPED_TRACE(static_cast<int>(how));
        QWidget other;
        other.show();
        // The QPointer turns null when the window is deleted, so hiding it would not be enough to
        // pass. Only the Timer case gets 50 ms. The others get 60000, far beyond the 2000 ms wait
        // below, so the click or the key must be what closed it.
        QPointer<CSplashWnd> splash =
            CSplashWnd::Create(QString::fromLatin1(kSplashPicture), how == How::Timer ? 50 : 60000);
        ASSERT_TRUE(splash);
        bool keyReachedOther = false;
        if (how == How::Click) QTest::mouseClick(splash.data(), Qt::LeftButton);
        if (how == How::Key) {
            // Notes a key press that gets as far as the other window. It returns false and so lets
            // events through, which leaves their handling unchanged.
            struct Probe : QObject {
                bool* seen;
                bool eventFilter(QObject*, QEvent* e) override {
                    if (e->type() == QEvent::KeyPress) *seen = true;
                    return false;
                }
            } probe;
            probe.seen = &keyReachedOther;
            other.installEventFilter(&probe);
            // The key is sent to the other window, not to the splash. The splash has to notice it
            // and also keep it from arriving.
            QTest::keyClick(&other, Qt::Key_A);
            other.removeEventFilter(&probe);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 2000));
        EXPECT_FALSE(keyReachedOther) << "the key that closes the splash goes nowhere else";
        EXPECT_EQ(CSplashWnd::Current(), nullptr);
    }
}

TEST_F(AboutSplashTest, AMissingPictureShowsNoSplash) {
    // A picture that cannot be loaded gives null and no window, so callers of Create have to allow
    // for null.
    EXPECT_EQ(CSplashWnd::Create(QStringLiteral(":/tollwick/none.png")), nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

// Each pass makes and starts an application itself, with its own arguments.
class SplashAtStartUpTest : public test::AppFixture {};

TEST_F(SplashAtStartUpTest, EmbeddingAndAutomationSuppressTheSplash) {
    struct Case {
        const char* flag; // nullptr: no flag
        bool splash;
    };
    // Both a slash and a dash are covered for the flags that suppress the splash. An unrelated
    // flag such as /other changes nothing.
    for (const Case& c : {Case{nullptr, true}, Case{"/Embedding", false},
                          Case{"-automation", false}, Case{"/other", true}}) {
        SCOPED_TRACE(c.flag ? c.flag : "(none)");
        app_ = std::make_unique<CTollwickApp>();
        QStringList args{QStringLiteral("tollwick")};
        if (c.flag) args << QString::fromLatin1(c.flag);
        ASSERT_EQ(Start(args), CTollwickApp::StartResult::Running);
        EXPECT_EQ(CSplashWnd::Current() != nullptr, c.splash);
        // A splash left from this pass would make the next one, which may expect none, fail.
        // Deleting null does nothing, so the suppressed cases need no test here.
        delete CSplashWnd::Current();
    }
}

TEST_F(AboutSplashTest, TextDrawsAsBeforeOnceTheSplashHasLetGoOfItsFonts) {
    QLabel label(QStringLiteral("Phone Entries 0123456789"));
    label.setFont(DialogFont());
    label.adjustSize();
    // The reference picture, taken before any splash exists in this test.
    const QImage before = test::Grab(label);

    CSplashWnd* splash = CSplashWnd::Create();
    ASSERT_NE(splash, nullptr);
    (void)test::Grab(*splash); // its credit line drawn
    QTest::mouseClick(splash, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return CSplashWnd::Current() == nullptr; }));
    QCoreApplication::processEvents(); // what its end posted

    EXPECT_EQ(test::Grab(label), before);
    // The first label was set up before the splash, so a second one is built afterwards to show
    // that the font can still be found and measured the same.
    QLabel later(label.text());
    later.setFont(DialogFont());
    later.adjustSize();
    EXPECT_EQ(later.size(), label.size());
    EXPECT_EQ(test::Grab(later), before);
}

} // namespace
} // namespace tollwick
