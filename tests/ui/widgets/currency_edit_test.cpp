// The amount field typed into with Qt Test's keys, under real locales and
// under given conventions.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <clocale>
#include <memory>

#include "app/message_box.h"
#include "support/locale_guard.h"
#include "support/qt_test_app.h"
#include "support/ui_fixture.h"
#include "ui/widgets/currency_edit.h"

namespace tollwick {
namespace {

using test::LocaleGuard;

class CurrencyEditTest : public ::testing::Test, public test::WithQtApp {
protected:
    // A field in a dialog with a default button, shown and focused.
    std::unique_ptr<CCurrencyEdit> MakeField(float amount) {
        // The test owns the field although the dialog is its parent. The field is destroyed first
        // and takes itself off the parent's list, so it is not deleted twice.
        auto field = std::make_unique<CCurrencyEdit>(&dialog_);
        field->SetAmount(amount);
        dialog_.show();
        dialog_.activateWindow();
        // Focus events reach the field only in an active window, and reading back on leaving
        // depends on them.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog_));
        // A child added to a dialog that is already visible stays hidden until shown itself, as
        // happens from the second case of a loop on.
        field->show();
        field->setFocus();
        return field;
    }
    // Leaves the field for the other control, as pressing a button does.
    void Leave() {
        // Moving the focus makes the field read its text back; the events are then processed so
        // that the result can be checked at once.
        other_.setFocus();
        QCoreApplication::processEvents();
    }
    static void Type(QWidget& w, const char* keys) {
        QTest::keyClicks(&w, QString::fromUtf8(keys));
    }
    static void Press(QWidget& w, Qt::Key key, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(&w, key, m);
    }

    // The order matters: other_ is a child of dialog_ and is destroyed before it, so the dialog
    // never tries to delete a member.
    QDialog dialog_;
    QPushButton other_{QStringLiteral("OK"), &dialog_};
};

// Carets count characters, not bytes. In the first case position 6 is between the 4 and the point,
// so typing 5 gives 1,2345.56, regrouped as 12,345.56 on leaving. In the last, 7 goes between 5
// and 0, and 0,570 becomes 0,57.
TEST_F(CurrencyEditTest, TypedDigitsAreReadBackWithTheLocalesSymbolAndSeparators) {
    struct Case {
        const char* locale;
        float amount;
        const char* shown;
        int caret; // typed at
        const char* typed;
        float readBack;
        const char* shownAfter;
    };
    const Case cases[] = {
        // Grouping by commas, the symbol before the number.
        {"en_GB.UTF-8", 1234.56f, "\u00A31,234.56", 6, "5", 12345.56f, "\u00A312,345.56"},
        // Grouping by points, decimal comma, the symbol after the number.
        {"de_DE.UTF-8", 1234.56f, "1.234,56 \u20AC", 5, "5", 12345.56f, "12.345,56 \u20AC"},
        {"de_DE.UTF-8", 0.5f, "0,50 \u20AC", 3, "7", 0.57f, "0,57 \u20AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the field is made and kept until the end of the pass, so that the amount is
        // shown and read back under the same conventions.
        LocaleGuard money(LC_MONETARY, c.locale);
        ASSERT_TRUE(money.active()) << c.locale;
        auto field = MakeField(c.amount);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
        field->setCursorPosition(c.caret);
        Type(*field, c.typed);
        EXPECT_TRUE(field->IsChanged());
        // Typing alters the text alone. GetAmount keeps the old value until the field is left or
        // Enter is pressed.
        EXPECT_FLOAT_EQ(field->GetAmount(), c.amount) << "read back only when left";
        Leave();
        EXPECT_FALSE(field->IsChanged());
        // Near 12345.56 neighbouring floats are about 0.001 apart, so the tolerance allows for one
        // step of rounding.
        EXPECT_NEAR(field->GetAmount(), c.readBack, 0.001);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shownAfter));
    }
}

TEST_F(CurrencyEditTest, ConventionsOfOtherLocalesReadBackAsTheyShow) {
    MonetaryConventions dotSymbol; // a symbol ending in the decimal point, before the number
    // The symbol's own point must not pass for the decimal point: Fr.12.50 has to read as 12.5.
    dotSymbol.currencySymbol = "Fr.";
    MonetaryConventions whole;
    whole.currencySymbol = "\u00A5";
    // Without decimals 1234.4 shows as 1234, and reading that text back loses the fraction.
    whole.fracDigits = 0;
    MonetaryConventions brackets;
    brackets.currencySymbol = "$";
    // In the C library's conventions 0 puts brackets round a negative amount. The field reads
    // digits only, so ($5.00) comes back as plus 5.
    brackets.signPositionNegative = 0;
    struct Case {
        const char* name;
        MonetaryConventions conventions;
        float amount;
        const char* shown;
        float readBack;
    };
    const Case cases[] = {
        {"symbol with a point", dotSymbol, 12.5f, "Fr.12.50", 12.5f},
        {"no decimals", whole, 1234.4f, "\u00A51234", 1234.0f},
        {"brackets for negatives", brackets, -5.0f, "($5.00)", 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = MakeField(0.0f);
        field->SetConventions(c.conventions);
        // The amount is set after the conventions, so the text compared below is formatted with
        // them.
        field->SetAmount(c.amount);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
        // Nothing has been typed, yet Enter still reads the text back. That makes this a round
        // trip from amount to text to amount.
        Press(*field, Qt::Key_Return);
        EXPECT_FLOAT_EQ(field->GetAmount(), c.readBack);
    }
}

TEST_F(CurrencyEditTest, OnlyDigitsCanBeEditedAndDeletingThemAllGivesZero) {
    LocaleGuard money(LC_MONETARY, "en_GB.UTF-8");
    auto field = MakeField(1.5f);
    ASSERT_EQ(field->text(), QString::fromUtf8("\u00A31.50"));
    // Letters, points and spaces are not typed; Insert does nothing.
    field->setCursorPosition(2);
    // The caret is at 2, just before the point, so a typed point or a later Delete meets the one
    // already there.
    Type(*field, "a. x");
    Press(*field, Qt::Key_Insert);
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A31.50"));
    EXPECT_FALSE(field->IsChanged());
    // Delete and Backspace remove digits only.
    Press(*field, Qt::Key_Delete); // the point
    field->setCursorPosition(1);
    Press(*field, Qt::Key_Backspace); // the symbol
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A31.50"));
    // The two presses of Backspace take 0 and then 5, leaving £1. with its point. Left steps over
    // the point, and the last Backspace takes the 1.
    Press(*field, Qt::Key_End);
    Press(*field, Qt::Key_Backspace);
    Press(*field, Qt::Key_Backspace);
    Press(*field, Qt::Key_Left);
    Press(*field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A3."));
    // With no digits left the text reads as zero and is written out in full again.
    Leave();
    EXPECT_FLOAT_EQ(field->GetAmount(), 0.0f);
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A30.00"));
}

TEST_F(CurrencyEditTest, ASelectionIsReplacedOnlyWhenItHoldsDigitsAlone) {
    LocaleGuard money(LC_MONETARY, "en_GB.UTF-8");
    auto field = MakeField(12.34f); // £12.34
    // setSelection takes a start and a length. This one includes the symbol, so the typed digit is
    // dropped altogether and neither replaces the selection nor goes in beside it.
    field->setSelection(0, 2);      // "£1"
    Type(*field, "9");
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A312.34"));
    field->setSelection(2, 2); // "2."
    Type(*field, "9");
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A312.34"));
    // Digits alone: the 7 takes the place of 12, giving £7.34.
    field->setSelection(1, 2); // "12"
    Type(*field, "7");
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A37.34"));
    Press(*field, Qt::Key_Return);
    EXPECT_FLOAT_EQ(field->GetAmount(), 7.34f);
}

TEST_F(CurrencyEditTest, TheSelectionKeepsItsPositionsAcrossANewAmount) {
    LocaleGuard money(LC_MONETARY, "en_GB.UTF-8");
    auto field = MakeField(1234.5f); // £1,234.50
    // The positions are plain character offsets. They stay 3 and 2 after the new amount, although
    // other characters now stand there.
    field->setSelection(3, 2);
    field->SetAmount(98765.25f); // £98,765.25
    EXPECT_EQ(field->selectionStart(), 3);
    EXPECT_EQ(field->selectionLength(), 2);
    // Selects characters 6 to 10 of £98,765.25. The next text has only 5 characters, so both ends
    // are cut to 5 and nothing remains selected.
    field->setSelection(6, 4);
    field->SetAmount(1.0f); // £1.00: cut to the end of the shorter text
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A31.00"));
    EXPECT_EQ(field->cursorPosition(), 5);
    EXPECT_FALSE(field->hasSelectedText());
}

// No rate, charge or limit is below 0: the minus sign changes nothing.
TEST_F(CurrencyEditTest, MinusIsIgnored) {
    LocaleGuard money(LC_MONETARY, "en_GB.UTF-8");
    auto field = MakeField(2.5f);
    field->setCursorPosition(5);
    Type(*field, "-");
    EXPECT_FLOAT_EQ(field->GetAmount(), 2.5f);
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A32.50"));
    EXPECT_FALSE(field->IsChanged());
    // The minus of the number pad arrives with a modifier of its own, so it is tried separately.
    Press(*field, Qt::Key_Minus, Qt::KeypadModifier);
    Leave();
    EXPECT_FLOAT_EQ(field->GetAmount(), 2.5f);
}

// What the store would refuse on loading is refused at once: a box says so
// and the field keeps the amount it had, whether left by Enter or by the focus.
TEST_F(CurrencyEditTest, AnAmountTooLargeToKeepIsRefusedAndTheAmountKept) {
    // The C locale has no currency symbol, so the text is just 0.03 and position 1 is right after
    // the leading 0.
    LocaleGuard money(LC_MONETARY, "C");
    MessageBoxTestHook boxes;
    dialog_.setWindowTitle(QStringLiteral("Call Details"));
    auto field = MakeField(0.03f);
    // Both ways out of the field are tried in turn, and each must bring up exactly one box.
    for (const bool byEnter : {true, false}) {
        field->setCursorPosition(1);
        // A float can hold 1e29, its maximum being about 3.4e38, so the refusal comes from a limit
        // on the amount and not from overflow.
        Type(*field, "99999999999999999999999999999"); // 29 digits: 1e29
        if (byEnter)
            Press(*field, Qt::Key_Return);
        else
            Leave();
        // Queued calls are delivered as MetaCall events. Sending them now brings the box up before
        // the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_FLOAT_EQ(field->GetAmount(), 0.03f);
        EXPECT_EQ(field->text(), QStringLiteral("0.03"));
        // Leave has given the focus to the other button; without this the typing that follows
        // would start in a field that cannot be left again.
        field->setFocus();
    }
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Call Details");
    EXPECT_EQ(boxes.Shown()[0].text, "That amount is too large to be kept. The field keeps 0.03.");
    // The largest amount kept is still taken.
    field->selectAll();
    // Setting the caret clears the selection just made, so the digits go in after the leading 0
    // instead of replacing the text.
    field->setCursorPosition(1);
    Type(*field, "5999999999999999999999999999");
    Press(*field, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // Still two boxes: the amount near 6e27 was accepted without a message.
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_GT(field->GetAmount(), 5.9e27f);
}

TEST_F(CurrencyEditTest, EnterReadsBackWithoutPressingTheDefaultButton) {
    LocaleGuard money(LC_MONETARY, "en_GB.UTF-8");
    // In a QDialog an Enter that the focused widget does not consume clicks the default button, so
    // the field has to keep the key to itself.
    other_.setDefault(true);
    bool pressed = false;
    QObject::connect(&other_, &QPushButton::clicked, [&] { pressed = true; });
    auto field = MakeField(1.0f);
    field->setCursorPosition(2);
    Type(*field, "2");
    Press(*field, Qt::Key_Return);
    EXPECT_FALSE(pressed);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_FLOAT_EQ(field->GetAmount(), 12.0f);
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A312.00"));
}

TEST_F(CurrencyEditTest, CutPasteAndUndoDoNothing) {
    LocaleGuard money(LC_MONETARY, "en_GB.UTF-8");
    // Digits on the clipboard, which the field would accept if typed, so a paste that got through
    // would change the text.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    auto field = MakeField(3.0f);
    field->setCursorPosition(2);
    Press(*field, Qt::Key_V, Qt::ControlModifier);
    Press(*field, Qt::Key_Insert, Qt::ShiftModifier);
    // Selects the 3, which typing may replace, so it is the cut itself that must be refused, by
    // Ctrl+X and by Shift+Delete.
    field->setSelection(1, 1);
    Press(*field, Qt::Key_X, Qt::ControlModifier);
    Press(*field, Qt::Key_Delete, Qt::ShiftModifier);
    Press(*field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString::fromUtf8("\u00A33.00"));
    EXPECT_FALSE(field->IsChanged());
    // Dropped text would be another way round the digit filter.
    EXPECT_FALSE(field->acceptDrops());
}

TEST_F(CurrencyEditTest, TheDisplayOnlyFormShowsTheAmountAndTakesNoInput) {
    LocaleGuard money(LC_MONETARY, "en_GB.UTF-8");
    CCurrencyEdit shown(&dialog_, CCurrencyEdit::Mode::DisplayOnly);
    shown.SetAmount(4.2f);
    EXPECT_EQ(shown.text(), QString::fromStdString(CurrencyText(4.2f)));
    EXPECT_EQ(shown.focusPolicy(), Qt::NoFocus);
    // The keys are sent straight to the widget, past its missing focus, so it has to ignore the
    // input by itself.
    Type(shown, "12-");
    Press(shown, Qt::Key_Backspace);
    EXPECT_EQ(shown.text(), QString::fromUtf8("\u00A34.20"));
    EXPECT_FLOAT_EQ(shown.GetAmount(), 4.2f);
}

} // namespace
} // namespace tollwick
