#pragma once
// The amount field: one amount shown as currency text in the user's monetary
// conventions. Only its digits can be edited; the text is read back into the
// amount on Enter and when the field loses the focus with changes. Amounts are
// rates, charges and limits: never below 0, so the minus sign is ignored, and
// never above what the store keeps, so a larger text is refused with a box and
// the amount kept. Cut and paste are refused. The display-only form shows an
// amount like a static text and takes no input.

#include <QLineEdit>

#include <string>

#include "costing/currency.h"
#include "costing/pricing.h"

namespace tollwick {

class CCurrencyEdit : public QLineEdit {
    Q_OBJECT

public:
    enum class Mode { Edit, DisplayOnly };
    // The largest amount the store keeps (a rate above it is replaced on loading).
    static constexpr float kLargestAmount = kMaxRatePerMinute;

    // Takes the user's conventions (LC_MONETARY) as they are now.
    explicit CCurrencyEdit(QWidget* parent = nullptr, Mode mode = Mode::Edit);

    // Stores and shows the amount; the selection keeps its positions.
    void SetAmount(float amount);
    // The amount last set or read back from the text.
    float GetAmount() const { return amount_; }
    // A key has changed the text since the amount was last read back.
    bool IsChanged() const { return changed_; }
    // Reads changed text back now, as losing the focus would (for a dialog's
    // OK pressed without taking the focus, by a screen reader).
    void ReadBackIfChanged() {
        if (changed_) ReadBack();
    }

    // The conventions amounts are shown and read back by; shows the amount again.
    void SetConventions(MonetaryConventions conventions);
    const MonetaryConventions& Conventions() const { return conventions_; }

Q_SIGNALS:
    // The text has been read back into the amount (Enter, focus loss).
    void amountRead(float amount);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Range {
        int start = 0;
        int end = 0;
    };
    Range SelectionRange() const;
    void SetSelectionRange(Range range);
    void ReadBack();
    void TypeDigit(const QString& digit);
    void RefuseTooLarge();
    bool IsDigitAt(int position) const;

    Mode mode_;
    MonetaryConventions conventions_;
    float amount_ = 0.0f;
    bool changed_ = false;
};

} // namespace tollwick
