// The input prompt: what may be typed, when OK is enabled and what comes back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

#include "support/ui_fixture.h"
#include "ui/managers/input_dlg.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_units.h"

namespace tollwick {
namespace {

namespace names = input_controls;

// Drives the prompt for a name with key events, the clipboard and its buttons, and checks its
// layout, the characters it takes, the state of OK and the text it gives back. Open shows it
// without blocking, waits until it is the active window and puts the focus in the field, so that a
// test can type at once. The outcome is then read from result() and GetText() after the dialog has
// closed.
class InputDlgTest : public test::UiFixture {
protected:
    std::unique_ptr<CInputDlg> Open(const QString& text) {
        auto dialog = std::make_unique<CInputDlg>(*app_);
        dialog->SetStrings("New call type", "Specify a new call type:", text);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        Answer(*dialog)->setFocus();
        return dialog;
    }
    static QLineEdit* Answer(QWidget& dialog) { return Control<QLineEdit>(dialog, names::kAnswer); }
    static bool OkEnabled(QWidget& dialog) { return Control(dialog, names::kOk)->isEnabled(); }
};

TEST_F(InputDlgTest, LaysOutCaptionPromptFieldAndButtons) {
    auto dialog = Open("");
    // Sizes are stated in dialog units and converted with the dialog's own font, so the expected
    // pixels follow whatever font the machine supplies.
    const DialogBaseUnits units = DialogBaseUnitsOf(dialog->font());
    EXPECT_EQ(dialog->windowTitle(), "New call type");
    EXPECT_EQ(Text(*dialog, names::kPrompt), "Specify a new call type:");
    EXPECT_EQ(dialog->size(), DialogSizeToPixels(186, 71, units));
    EXPECT_EQ(Answer(*dialog)->geometry(), DialogRectToPixels(26, 22, 131, 12, units));
    EXPECT_EQ(Control(*dialog, names::kPrompt)->geometry(),
              DialogRectToPixels(26, 7, 131, 12, units));
    for (const char* name : {names::kOk, names::kCancel}) {
        auto* button = Control<CColourButton>(*dialog, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->shape(), CColourButton::EllipseArc);
        EXPECT_EQ(button->faceColour(), (Rgb{204, 204, 204}));
        EXPECT_EQ(button->textColour(), (Rgb{0, 0, 0}));
    }
    EXPECT_EQ(Control<CColourButton>(*dialog, names::kOk)->text(), "OK");
    EXPECT_EQ(Control<CColourButton>(*dialog, names::kCancel)->text(), "Cancel");
    EXPECT_TRUE(Control<CColourButton>(*dialog, names::kOk)->isDefault());
    ExpectEveryControlNamed(*dialog);
    Type(*dialog, "Broadband");
    GrabPng(*dialog, "input_dialog");
}

TEST_F(InputDlgTest, OnlyLettersDigitsAndInnerSpacesAreTyped) {
    auto dialog = Open("");
    EXPECT_FALSE(OkEnabled(*dialog));
    Type(*dialog, " ");
    EXPECT_EQ(Answer(*dialog)->text(), "") << "a space into the empty field";
    EXPECT_FALSE(OkEnabled(*dialog));
    Type(*dialog, "a");
    EXPECT_TRUE(OkEnabled(*dialog));
    // OK follows the field both ways: it must go off again when the last character is deleted.
    Key(*Answer(*dialog), Qt::Key_Backspace);
    EXPECT_FALSE(OkEnabled(*dialog)) << "emptied again";

    // The apostrophe, hyphen and full stop are dropped and the inner space stays, which leaves
    // "ONeilSmith 2".
    Type(*dialog, "O'Neil-Smith. 2");
    // A letter beyond ASCII, as a keyboard layout gives it.
    QKeyEvent accent(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\u00E9"));
    // The event has key code 0 and carries only its text, so the character must be judged by that
    // text and not by the key.
    QApplication::sendEvent(Answer(*dialog), &accent);
    EXPECT_EQ(Answer(*dialog)->text(), QString::fromUtf8("ONeilSmith 2\u00E9"));
    QApplication::clipboard()->setText("pasted");
    // None of the three shortcuts may alter the text: a paste would add "pasted", an undo would
    // take typing back, and their letters must not be typed either.
    Key(*Answer(*dialog), Qt::Key_V, Qt::ControlModifier);
    Key(*Answer(*dialog), Qt::Key_A, Qt::ControlModifier);
    Key(*Answer(*dialog), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Answer(*dialog)->text(), QString::fromUtf8("ONeilSmith 2\u00E9"));
}

TEST_F(InputDlgTest, OkGivesTheTextWithoutTrailingSpacesAndCancelGivesNothing) {
    struct Case {
        const char* start;
        const char* typed;
        Qt::Key key;
        int result;
        const char* text;
    };
    // In the first case the two trailing spaces go while the double space inside the name stays.
    const Case cases[] = {
        {"", "Home  Work  ", Qt::Key_Return, QDialog::Accepted, "Home  Work"},
        {"Mobile", "", Qt::Key_Return, QDialog::Accepted, "Mobile"}, // a rename unchanged
        {"", "Mobile", Qt::Key_Escape, QDialog::Rejected, "Mobile"}, // callers act on OK only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto dialog = Open(c.start);
        // Puts the caret last with nothing selected, so that typing adds to the starting text and
        // does not replace it.
        Answer(*dialog)->end(false);
        Type(*dialog, c.typed);
        Key(*Answer(*dialog), c.key);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), c.result);
        // The text can be read after Escape too, so result() is what tells a cancel from an OK.
        EXPECT_EQ(dialog->GetText(), c.text);
    }
    auto closed = Open("x");
    closed->close(); // the close box
    EXPECT_EQ(closed->result(), QDialog::Rejected);
}

TEST_F(InputDlgTest, PastedSpacesEnableOkAndComeBackEmpty) {
    auto dialog = Open("");
    // setText does not pass through key events, so the three spaces reach the field although
    // typing them would not.
    Answer(*dialog)->setText("   "); // as the context menu's Paste puts it
    EXPECT_TRUE(OkEnabled(*dialog));
    Click(*dialog, names::kOk);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Trimming takes all three spaces. A caller can therefore get an empty string from an accepted
    // prompt.
    EXPECT_EQ(dialog->GetText(), "");
}

} // namespace
} // namespace tollwick
