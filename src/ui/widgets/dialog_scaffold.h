#pragma once
// The common frame of Tollwick's dialogs. SetUpDialog gives a dialog its
// window flags, font, fixed size in dialog units and object name; a table of
// ControlDesign rows builds its controls, each with an object name and an
// accessible name.

#include <QDialog>
#include <QRect>
#include <QSize>

#include <span>
#include <vector>

#include "ui/widgets/colour_button.h"
#include "ui/widgets/colour_step.h"
#include "ui/widgets/dialog_units.h"

class QGroupBox;
class QLabel;

namespace tollwick {

class CCurrencyEdit;

// Title bar, system menu and close box; the main window adds minimise.
inline constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                                Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                Qt::WindowCloseButtonHint;

struct DialogDesign {
    const char* objectName;
    QSize size; // dialog units
    Qt::WindowFlags flags = kDialogFlags;
};

// Flags, font, fixed size and object name, and a frame that offers no resizing;
// the units the controls are placed by.
DialogBaseUnits SetUpDialog(QDialog& dialog, const DialogDesign& design);

enum class ControlKind {
    ColourButton, // CColourButton: text, colours, shape
    Label,        // fixed text beside a value
    ValueField,   // a value the dialog fills in, as plain text
    GroupBox,     // a titled frame
    Picture,      // an image the dialog sets
    AmountField,  // CCurrencyEdit; display-only with kReadOnly
};

// Options of a control, or-ed together.
enum ControlOption : unsigned {
    kWordWrap = 1u << 0,
    kSunken = 1u << 1,   // sunken panel frame
    kDisabled = 1u << 2, // starts disabled
    kHidden = 1u << 3,   // starts hidden
    kDefault = 1u << 4,  // the default push button (Enter)
    kReadOnly = 1u << 5, // an amount field that only shows its amount
};

struct ButtonColours {
    Rgb face{204, 204, 204};
    Rgb highlightStep{51, 51, 51};
    Rgb shadowStep{51, 51, 51};
    Rgb text{0, 0, 0};
};

struct ControlDesign {
    ControlKind kind = ControlKind::Label;
    const char* objectName = "";
    const char* text = ""; // '&' marks the mnemonic of a button
    QRect rect;            // dialog units
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    unsigned options = 0;
    ButtonColours colours{};
    int shape = CColourButton::EllipseArc;
    // What a screen reader speaks; empty: the text without '&' and line breaks.
    const char* accessibleName = "";
};

// Row makers for the tables.
ControlDesign ColourButtonDesign(const char* objectName, const char* text, QRect rect,
                                 ButtonColours colours = {}, unsigned options = 0,
                                 const char* accessibleName = "");
ControlDesign LabelDesign(const char* objectName, const char* text, QRect rect,
                          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop,
                          unsigned options = 0);
ControlDesign ValueFieldDesign(const char* objectName, const char* accessibleName, QRect rect,
                               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop,
                               unsigned options = 0, const char* text = "");
ControlDesign GroupBoxDesign(const char* objectName, const char* text, QRect rect);
ControlDesign PictureDesign(const char* objectName, const char* accessibleName, QRect rect);
ControlDesign AmountFieldDesign(const char* objectName, const char* accessibleName, QRect rect,
                                unsigned options = 0);

// The accessible name of a design: its own, else its text without '&' and
// with line breaks as spaces.
QString AccessibleNameOf(const ControlDesign& design);
// A shown text as screen readers speak it: no mnemonic marks, one line.
QString AccessibleNameOfText(QString text);
// A label's text or a group box's title changed, with the name spoken for it.
void SetShownText(QLabel& label, const QString& text);
void SetShownTitle(QGroupBox& box, const QString& title);

// One control of each kind, placed in its parent.
CColourButton* MakeColourButton(QWidget& parent, const ControlDesign& design,
                                DialogBaseUnits units);
QLabel* MakeLabel(QWidget& parent, const ControlDesign& design, DialogBaseUnits units);
QLabel* MakeValueField(QWidget& parent, const ControlDesign& design, DialogBaseUnits units);
QGroupBox* MakeGroupBox(QWidget& parent, const ControlDesign& design, DialogBaseUnits units);
QLabel* MakePicture(QWidget& parent, const ControlDesign& design, DialogBaseUnits units);
CCurrencyEdit* MakeAmountField(QWidget& parent, const ControlDesign& design, DialogBaseUnits units);

// Builds every row in table order (which is also the tab and stacking order).
std::vector<QWidget*> BuildControls(QWidget& parent, std::span<const ControlDesign> designs,
                                    DialogBaseUnits units);

// A control of the dialog by object name; nullptr when it has none of that type.
template <typename T = QWidget>
T* FindControl(const QWidget& dialog, const char* objectName) {
    return dialog.findChild<T*>(QString::fromUtf8(objectName));
}

} // namespace tollwick
