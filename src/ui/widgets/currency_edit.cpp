/*
 * Edits a currency amount in place by letting through only the keys that add or remove single
 * digits around the symbol and separators. A key changes the text and sets changed_; amount_ stays
 * as it was until ReadBack parses the text, checks the limit, formats the result again and emits
 * amountRead. SetAmount is the path by which an amount gets back onto the screen, also when a text
 * is refused. The mouse, menu and key handlers close the ways in which QLineEdit would alter the
 * text without changed_ being set.
 */
#include "ui/widgets/currency_edit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "app/message_box.h"

namespace tollwick {
namespace {

// Narrower than QChar::isDigit, which also accepts the digits of other scripts.
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

CCurrencyEdit::CCurrencyEdit(QWidget* parent, Mode mode)
    : QLineEdit(parent), mode_(mode), conventions_(MonetaryConventions::fromLocale()) {
    // Text reaches the field only through the keys below.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    // Dragging a selection out as a move would delete it from the field.
    setDragEnabled(false);
    if (mode_ == Mode::DisplayOnly) {
        setReadOnly(true);
        setFrame(false);
        setFocusPolicy(Qt::NoFocus);
        // The base takes the window's colour, so that the field blends into the dialog like a
        // label.
        QPalette shown = palette();
        shown.setColor(QPalette::Base, shown.color(QPalette::Window));
        setPalette(shown);
    }
    SetAmount(0.0f);
}

// Formats amount_ and not the shown text, so call ReadBackIfChanged first when digits just typed
// must survive.
void CCurrencyEdit::SetConventions(MonetaryConventions conventions) {
    conventions_ = std::move(conventions);
    SetAmount(amount_);
}

CCurrencyEdit::Range CCurrencyEdit::SelectionRange() const {
    if (hasSelectedText()) return {selectionStart(), selectionEnd()};
    return {cursorPosition(), cursorPosition()};
}

// Positions are clamped because the new text may be shorter: a caret at 6 in a text of 5
// characters goes to 5. A restored selection has its caret at the end, whichever way it was made.
void CCurrencyEdit::SetSelectionRange(Range range) {
    const int length = static_cast<int>(text().size());
    const int start = std::clamp(range.start, 0, length);
    const int end = std::clamp(range.end, 0, length);
    if (start == end)
        setCursorPosition(start);
    else
        setSelection(start, end - start);
}

void CCurrencyEdit::SetAmount(float amount) {
    amount_ = amount;
    // Taken before setText, which drops the selection and moves the caret to the end.
    const Range kept = SelectionRange();
    setText(QString::fromStdString(FormatCurrency(amount, conventions_)));
    SetSelectionRange(kept);
}

void CCurrencyEdit::ReadBack() {
    const float read = ReadAmountText(text().toStdString(), conventions_.decimalPoint);
    // Cleared before anything else, so that the focus lost to the message box does not read the
    // text a second time.
    changed_ = false;
    // Written as a negated <= so that NaN, which fails every comparison, is refused along with
    // amounts that are too large.
    if (!(std::fabs(read) <= kLargestAmount)) {
        SetAmount(amount_);
        RefuseTooLarge();
        return;
    }
    // A sign in the text is dropped: -5 is kept as 5.
    amount_ = std::fabs(read);
    SetAmount(amount_);
    // Emitted last, when amount_ and the text already agree, so a slot can call GetAmount. Enter
    // emits it even if nothing was typed.
    Q_EMIT amountRead(amount_);
}

void CCurrencyEdit::RefuseTooLarge() {
    // After the key or the focus change that read the text back has run its course.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Formatted when the box opens, not when the text was refused. As the call is queued
            // on this object, it is dropped if the field is destroyed first.
            const QString kept = QString::fromStdString(FormatCurrency(amount_, conventions_));
            ShowMessageBox(
                this,
                QStringLiteral("That amount is too large to be kept. The field keeps %1.")
                    .arg(kept),
                window()->windowTitle(), MessageIcon::Warning, MessageButtons::Ok);
        },
        Qt::QueuedConnection);
}

// Positions outside the text give false, which covers Delete with the caret at the end and
// Backspace at the start, where the position is -1.
bool CCurrencyEdit::IsDigitAt(int position) const {
    const QString shown = text();
    return position >= 0 && position < shown.size() && IsAsciiDigit(shown[position]);
}

void CCurrencyEdit::TypeDigit(const QString& digit) {
    if (hasSelectedText()) {
        // Only digits and group separators may be replaced.
        const QString selected = selectedText();
        const QString symbol = QString::fromStdString(conventions_.currencySymbol);
        const QString separator = QString::fromStdString(conventions_.decimalPoint);
        // With a decimal point of ".", a selected "25" is replaced but a selected "2.5" blocks the
        // key. The isEmpty tests are needed because contains() is true for an empty string, which
        // would block every selection.
        if ((!symbol.isEmpty() && selected.contains(symbol)) ||
            (!separator.isEmpty() && selected.contains(separator)) ||
            selected.contains(QLatin1Char('-')))
            return;
    }
    insert(digit);
    changed_ = true;
}

void CCurrencyEdit::keyPressEvent(QKeyEvent* event) {
    if (mode_ == Mode::DisplayOnly || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    // Keys of the numeric pad carry KeypadModifier, which would fail the NoModifier tests below.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);

    // QLineEdit does not see this key, so returnPressed is not emitted; amountRead takes its
    // place.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Read back here; the dialog's default button is not pressed.
        ReadBack();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        event->ignore(); // the dialog's
        return;
    }
    if (key == Qt::Key_Delete) {
        // One digit at the caret, nothing else (Shift+Delete would cut).
        if (modifiers == Qt::NoModifier && !hasSelectedText() && IsDigitAt(cursorPosition())) {
            del();
            changed_ = true;
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Insert) {
        event->accept(); // also Shift+Insert (paste) and Ctrl+Insert
        return;
    }
    // Tests the character before the caret: in "12.50" with the caret at 3 it is the point, and
    // nothing happens. Ctrl+Backspace, which would delete a whole word, is refused by the modifier
    // test.
    if (key == Qt::Key_Backspace) {
        if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && !hasSelectedText() &&
            IsDigitAt(cursorPosition() - 1)) {
            backspace();
            changed_ = true;
        }
        event->accept();
        return;
    }

    const QString typed = event->text();
    if (typed.isEmpty()) {
        // Caret movement and selection.
        if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste) ||
            event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Accepted before the character is examined, so one that is dropped does not travel on to the
    // dialog.
    event->accept();
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) return; // shortcuts do nothing
    if (typed.size() != 1) return;
    const QChar c = typed[0];
    if (IsAsciiDigit(c)) TypeDigit(typed);
    // Every other character is ignored, the minus sign too: no amount is below 0.
}

void CCurrencyEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (changed_) ReadBack();
}

void CCurrencyEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Copy and Select All only: everything else would change the text
    // without the field knowing.
    QMenu* menu = createStandardContextMenu();
    // actions() returns a list of its own, so removing from the menu does not disturb the loop.
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-paste") ||
            name == QLatin1String("edit-delete") || name == QLatin1String("edit-undo") ||
            name == QLatin1String("edit-redo"))
            menu->removeAction(action);
    }
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CCurrencyEdit::mousePressEvent(QMouseEvent* event) {
    // The middle button would paste the selection.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void CCurrencyEdit::mouseReleaseEvent(QMouseEvent* event) {
    // QLineEdit pastes on the release, so swallowing the press alone would not be enough.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace tollwick
