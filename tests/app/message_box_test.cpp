/*
 * Tests the message box functions in two ways. With a MessageBoxTestHook in place, a box is
 * recorded and answered from preset answers or by a responder function. Without one, a real
 * QMessageBox opens and blocks its caller, so a zero timer is queued beforehand: it fires inside
 * the box's own event loop, finds the box as the active modal widget and presses a key. Each test
 * calls QtTestApp() first, as widgets need an application object.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/message_box.h"
#include "support/qt_test_app.h"

namespace tollwick {
namespace {

TEST(MessageBoxTest, PresetAnswersAreUsedInOrderThenTheDefaultButton) {
    test::QtTestApp();
    MessageBoxTestHook hook;
    // Two answers for three boxes: the third box finds them used up and gets Yes, the default
    // button of a YesNo box.
    hook.PresetAnswers({MessageAnswer::No, MessageAnswer::Cancel});
    EXPECT_EQ(ShowMessageBox(nullptr, "one", "Cap", MessageIcon::Question, MessageButtons::YesNo),
              MessageAnswer::No);
    EXPECT_EQ(ShowMessageBox(nullptr, "two", "Cap", MessageIcon::Stop, MessageButtons::OkCancel),
              MessageAnswer::Cancel);
    EXPECT_EQ(ShowMessageBox(nullptr, "three", "Cap", MessageIcon::Question, MessageButtons::YesNo),
              MessageAnswer::Yes);
    ASSERT_EQ(hook.Shown().size(), 3u);
    EXPECT_EQ(hook.Shown()[1].text, "two");
    EXPECT_EQ(hook.Shown()[1].icon, MessageIcon::Stop);
    EXPECT_EQ(hook.Shown()[2].buttons, MessageButtons::YesNo);
}

TEST(MessageBoxTest, ShowingStaysTrueUntilTheOutermostBoxCloses) {
    test::QtTestApp();
    MessageBoxTestHook hook;
    std::vector<bool> seen;
    int depth = 0;
    // The responder runs while its box counts as open. The outer box, at depth 0, opens a second
    // one whose responder runs at depth 1 and opens nothing more, so the three entries come from
    // the outer box, the inner box, and the outer box again. The last would be false if closing
    // the inner box simply cleared a flag.
    hook.SetResponder([&](const MessageBoxRequest&) {
        seen.push_back(IsMessageBoxShowing());
        if (depth++ == 0) {
            // A box opened from a timer while the first one waits.
            ShowMessageBox(nullptr, "inner", "Cap", MessageIcon::Question, MessageButtons::YesNo);
            seen.push_back(IsMessageBoxShowing());
        }
        return MessageAnswer::No;
    });
    EXPECT_FALSE(IsMessageBoxShowing());
    ShowMessageBox(nullptr, "outer", "Cap", MessageIcon::Question, MessageButtons::YesNo);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(IsMessageBoxShowing());
}

TEST(MessageBoxTest, ThePlainBoxIsNotCountedAsShowing) {
    test::QtTestApp();
    MessageBoxTestHook hook;
    // Starts as true, so the check below also fails if the responder never runs.
    bool showing = true;
    hook.SetResponder([&](const MessageBoxRequest&) {
        showing = IsMessageBoxShowing();
        return MessageAnswer::Ok;
    });
    ShowPlainMessageBox("Tollwick is already running!", "Tollwick", MessageIcon::Information,
                        MessageButtons::Ok);
    EXPECT_FALSE(showing);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].caption, "Tollwick");
}

// The real box: Enter answers Yes, Esc answers No.
TEST(MessageBoxTest, RealYesNoBoxAnswersYesOnEnterAndNoOnEscape) {
    test::QtTestApp();
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, MessageAnswer::Yes},
                                        std::pair{Qt::Key_Escape, MessageAnswer::No}}) {
        QString caption;
        Qt::TextFormat format = Qt::AutoText;
        // Before C++20 a lambda cannot capture a structured binding, so the key is copied into a
        // plain variable first.
        const Qt::Key pressed = key;
        // The caption and format are copied out while the box is open. Capturing them by reference
        // works because ShowMessageBox does not return until the key press has closed the box, so
        // both variables outlive the timer.
        QTimer::singleShot(0, [&caption, &format, pressed] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            format = box->textFormat();
            QTest::keyClick(box, pressed);
        });
        // An entry name that looks like markup is shown as it is.
        EXPECT_EQ(ShowMessageBox(nullptr, "Disconnect <b>Work</b> now?", "Oh dear",
                                 MessageIcon::Question, MessageButtons::YesNo),
                  expected);
        EXPECT_EQ(caption, "Oh dear");
        EXPECT_EQ(format, Qt::PlainText);
    }
}

// Label and value lines separated by tabs stand in two aligned columns, and
// what came from outside still shows as text, never as markup.
TEST(MessageBoxTest, TabbedLabelsAndValuesStandInColumns) {
    test::QtTestApp();
    // One tab follows the first label and two follow the second, yet both give a single column
    // break. The line breaks ahead of the table become break tags, and the text's own angle
    // brackets and ampersand are escaped before they enter the markup.
    const QString text =
        "Confirm new phone entry details:\n\nPhone Entry:\t<b>Work</b>\nCall Type:\t\tLocal & Co";
    EXPECT_EQ(
        MessageTextAsColumns(text),
        "Confirm new phone entry details:<br><br>"
        "<table cellspacing=\"0\" cellpadding=\"0\">"
        "<tr><td>Phone Entry:</td><td style=\"padding-left:12px\">&lt;b&gt;Work&lt;/b&gt;</td></tr>"
        "<tr><td>Call Type:</td><td style=\"padding-left:12px\">Local &amp; Co</td></tr>"
        "</table>");
    QImage picture;
    QTimer::singleShot(0, [&picture] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Columns need rich text, unlike the plain text box in the test before, so here the
        // escaping alone keeps the entry name from being read as markup.
        EXPECT_EQ(box->textFormat(), Qt::RichText);
        // Taken before the key press, which closes the box.
        picture = box->grab().toImage();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ShowMessageBox(nullptr, text, "Please confirm...", MessageIcon::Question,
                   MessageButtons::YesNo);
    EXPECT_FALSE(picture.isNull());
    // The picture is left in the build directory to be looked at. Neither the folder's creation
    // nor the save is checked, so the test does not depend on them.
    QDir().mkpath(TOLLWICK_BINARY_DIR "/review");
    picture.save(TOLLWICK_BINARY_DIR "/review/confirm-entry-box.png");
}

// A box blocks its owner only: the tray icon, on X11 desktops a window of
// Tollwick's own (stood in for here), still answers clicks.
TEST(MessageBoxTest, ARealBoxBlocksItsOwnerButNotTheTray) {
    test::QtTestApp();
    QPushButton owner(QStringLiteral("owner"));
    QPushButton trayWindow(QStringLiteral("tray"));
    // Both widgets must be shown before the timer runs, as windowHandle() is null until a widget
    // has a native window.
    owner.show();
    trayWindow.show();
    int ownerClicks = 0, trayClicks = 0;
    QObject::connect(&owner, &QPushButton::clicked, [&] { ++ownerClicks; });
    QObject::connect(&trayWindow, &QPushButton::clicked, [&] { ++trayClicks; });
    QTimer::singleShot(0, [&] {
        // The clicks go to the window, not to the widget, so that they pass through Qt's check for
        // windows blocked by a modal one. An event sent straight to the widget would skip that
        // check, and the owner would count a click.
        for (QPushButton* target : {&owner, &trayWindow})
            QTest::mouseClick(target->windowHandle(), Qt::LeftButton, {}, target->rect().center());
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageBox(&owner, "Disconnect now?", "Oh dear", MessageIcon::Question,
                             MessageButtons::YesNo),
              MessageAnswer::Yes);
    EXPECT_EQ(ownerClicks, 0);
    EXPECT_EQ(trayClicks, 1);
}

// Tollwick ending closes every real box up, innermost first, each with its
// Esc answer; a box asked for later is shown from the event loop.
TEST(MessageBoxTest, EndingClosesEveryBoxAndALaterBoxWaitsForTheLoop) {
    test::QtTestApp();
    std::vector<MessageAnswer> answers;
    QTimer::singleShot(0, [&] {
        // This runs inside the outer box's loop and only queues the inner box, which opens on a
        // later turn of the same loop. Its answer arrives through the callback.
        ShowMessageBoxLater(nullptr, "inner", "Oh dear", MessageIcon::Question,
                            MessageButtons::YesNo,
                            [&](MessageAnswer answer) { answers.push_back(answer); });
        EXPECT_TRUE(answers.empty()) << "shown only once the caller has returned";
        // The delay of 50 ms gives the inner box time to open, so that there are two boxes to
        // close.
        QTimer::singleShot(50, [] { CloseMessageBoxes(); });
    });
    answers.insert(answers.begin(),
                   ShowMessageBox(nullptr, "Purge the log?", "Tollwick", MessageIcon::Question,
                                  MessageButtons::OkCancel));
    // Both closed with their Esc answers: Cancel outside, No inside.
    EXPECT_EQ(answers, (std::vector<MessageAnswer>{MessageAnswer::Cancel, MessageAnswer::No}));
    // Boxes closed from outside must be taken off the count just like boxes answered by a key.
    EXPECT_FALSE(IsMessageBoxShowing());
}

} // namespace
} // namespace tollwick
