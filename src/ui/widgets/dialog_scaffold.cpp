/*
 * Turns tables of design rows into the child widgets of a dialog. SetUpDialog comes first, because
 * the units it returns are measured from the font it sets and every control is placed by them. The
 * row makers only fill in ControlDesign values; BuildControls then picks a Make function for each
 * row by its kind, and each of these ends up in Place for the name, geometry and starting state.
 * Widgets belong to their Qt parent, so the pointers handed back are for access only.
 */
#include "ui/widgets/dialog_scaffold.h"

#include <QGroupBox>
#include <QLabel>

#include "app/fixed_frame.h"
#include "ui/widgets/colour_palette.h"
#include "ui/widgets/currency_edit.h"

namespace tollwick {
namespace {

// Applies what all kinds share. It hides but does not show: a child appears together with its
// parent, while one explicitly hidden stays so. Controls added to a parent that is already visible
// must therefore be shown by the caller.
void Place(QWidget& control, const ControlDesign& design, DialogBaseUnits units) {
    control.setObjectName(QString::fromUtf8(design.objectName));
    control.setAccessibleName(AccessibleNameOf(design));
    control.setGeometry(DialogRectToPixels(design.rect, units));
    if (design.options & kDisabled) control.setEnabled(false);
    if (design.options & kHidden) control.setVisible(false);
}

QLabel* MakeTextLabel(QWidget& parent, const ControlDesign& design, DialogBaseUnits units) {
    auto* label = new QLabel(&parent);
    // Plain text, so that names from outside never render as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(design.alignment);
    label->setWordWrap((design.options & kWordWrap) != 0);
    if (design.options & kSunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setText(QString::fromUtf8(design.text));
    Place(*label, design, units);
    return label;
}

} // namespace

// Call it before the dialog is shown, since changing the window flags hides a visible window.
DialogBaseUnits SetUpDialog(QDialog& dialog, const DialogDesign& design) {
    dialog.setWindowFlags(design.flags);
    dialog.setObjectName(QString::fromUtf8(design.objectName));
    dialog.setFont(DialogFont());
    // Measured after setFont, so that units and text agree. With units of 6 by 13 pixels, a design
    // of 200 by 100 becomes 300 by 163 pixels (162.5 rounded up).
    const DialogBaseUnits units = DialogBaseUnitsOf(dialog.font());
    dialog.setFixedSize(DialogSizeToPixels(design.size.width(), design.size.height(), units));
    RequestFixedFrame(dialog);
    return units;
}

// The row keeps the pointers it is given and copies no characters, so the strings must live until
// the controls are built; literals do. The shape stays at the default of ControlDesign, and a row
// that wants another sets it on the result.
ControlDesign ColourButtonDesign(const char* objectName, const char* text, QRect rect,
                                 ButtonColours colours, unsigned options,
                                 const char* accessibleName) {
    ControlDesign d;
    d.kind = ControlKind::ColourButton;
    d.objectName = objectName;
    d.text = text;
    d.rect = rect;
    d.alignment = Qt::AlignCenter;
    d.options = options;
    d.colours = colours;
    d.accessibleName = accessibleName;
    return d;
}

// Also the base of the row makers below, which must overwrite the kind or their row would be built
// as a label.
ControlDesign LabelDesign(const char* objectName, const char* text, QRect rect,
                          Qt::Alignment alignment, unsigned options) {
    ControlDesign d;
    d.kind = ControlKind::Label;
    d.objectName = objectName;
    d.text = text;
    d.rect = rect;
    d.alignment = alignment;
    d.options = options;
    return d;
}

// Asks for an accessible name because the text is normally empty at first and could not supply
// one.
ControlDesign ValueFieldDesign(const char* objectName, const char* accessibleName, QRect rect,
                               Qt::Alignment alignment, unsigned options, const char* text) {
    ControlDesign d = LabelDesign(objectName, text, rect, alignment, options);
    d.kind = ControlKind::ValueField;
    d.accessibleName = accessibleName;
    return d;
}

ControlDesign GroupBoxDesign(const char* objectName, const char* text, QRect rect) {
    ControlDesign d = LabelDesign(objectName, text, rect);
    d.kind = ControlKind::GroupBox;
    return d;
}

ControlDesign PictureDesign(const char* objectName, const char* accessibleName, QRect rect) {
    ControlDesign d = LabelDesign(objectName, "", rect);
    d.kind = ControlKind::Picture;
    d.accessibleName = accessibleName;
    return d;
}

// Has no text parameter: the field writes its own text from its amount. Pass kReadOnly for the
// display-only form.
ControlDesign AmountFieldDesign(const char* objectName, const char* accessibleName, QRect rect,
                                unsigned options) {
    ControlDesign d = LabelDesign(objectName, "", rect, Qt::AlignLeft | Qt::AlignVCenter, options);
    d.kind = ControlKind::AmountField;
    d.accessibleName = accessibleName;
    return d;
}

QString AccessibleNameOf(const ControlDesign& design) {
    // A null pointer counts as no name, just like an empty string.
    if (design.accessibleName && *design.accessibleName)
        return QString::fromUtf8(design.accessibleName);
    return AccessibleNameOfText(QString::fromUtf8(design.text));
}

QString AccessibleNameOfText(QString name) {
    // A doubled ampersand stands for a real one, so it is parked as a control character while the
    // single marks are removed. "Save && E&xit" becomes "Save & Exit"; removing the marks first
    // would lose both ampersands.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(QLatin1Char('&'));
    name.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name.trimmed();
}

// The spoken name follows the text and replaces any accessible name the design gave the label.
void SetShownText(QLabel& label, const QString& text) {
    label.setText(text);
    label.setAccessibleName(AccessibleNameOfText(text));
}

void SetShownTitle(QGroupBox& box, const QString& title) {
    box.setTitle(title);
    box.setAccessibleName(AccessibleNameOfText(title));
}

CColourButton* MakeColourButton(QWidget& parent, const ControlDesign& design,
                                DialogBaseUnits units) {
    auto* button = new CColourButton(QString::fromUtf8(design.text), &parent);
    // In every dialog a focused push button takes the default: Enter presses
    // the button that has the keyboard, and the dialog's default otherwise.
    button->setAutoDefault(true);
    // Takes the accessible name from the design and not from the button, so it does not depend on
    // what has been set on the button so far.
    Place(*button, design, units);
    button->SetShape(design.shape);
    // The button is handed an address, which stays valid because the palette is a single object of
    // static lifetime.
    button->SetPalette(&GetAppPalette());
    button->SetColours(design.colours.face, design.colours.highlightStep, design.colours.shadowStep,
                       design.colours.text);
    // A dialog has one main default button, so at most one row of a table should carry kDefault.
    if (design.options & kDefault) button->setDefault(true);
    return button;
}

QLabel* MakeLabel(QWidget& parent, const ControlDesign& design, DialogBaseUnits units) {
    return MakeTextLabel(parent, design, units);
}

// Built exactly like a label; the difference lies in the row, which brings its own accessible
// name.
QLabel* MakeValueField(QWidget& parent, const ControlDesign& design, DialogBaseUnits units) {
    return MakeTextLabel(parent, design, units);
}

// The box is a sibling of the controls drawn inside it when BuildControls makes them, so disabling
// or hiding it leaves them as they are. Its row belongs before theirs, or it would lie on top and
// take their mouse clicks.
QGroupBox* MakeGroupBox(QWidget& parent, const ControlDesign& design, DialogBaseUnits units) {
    auto* box = new QGroupBox(QString::fromUtf8(design.text), &parent);
    Place(*box, design, units);
    return box;
}

// Only the settings of Place apply here; the row's text, alignment and frame options are not used,
// except that the text may serve as the accessible name.
QLabel* MakePicture(QWidget& parent, const ControlDesign& design, DialogBaseUnits units) {
    auto* picture = new QLabel(&parent);
    Place(*picture, design, units);
    return picture;
}

CCurrencyEdit* MakeAmountField(QWidget& parent, const ControlDesign& design,
                               DialogBaseUnits units) {
    // The mode is chosen here because CCurrencyEdit takes it only in its constructor.
    auto* field =
        new CCurrencyEdit(&parent, (design.options & kReadOnly) ? CCurrencyEdit::Mode::DisplayOnly
                                                                : CCurrencyEdit::Mode::Edit);
    field->setAlignment(design.alignment);
    Place(*field, design, units);
    return field;
}

// Entry i of the result is the control of designs[i], because each kind adds exactly one pointer.
std::vector<QWidget*> BuildControls(QWidget& parent, std::span<const ControlDesign> designs,
                                    DialogBaseUnits units) {
    std::vector<QWidget*> controls;
    controls.reserve(designs.size());
    for (const ControlDesign& design : designs) {
        // There is no default case, so that compilers can warn about a kind left out. A kind
        // without a case would add nothing and shift the later entries.
        switch (design.kind) {
        case ControlKind::ColourButton:
            controls.push_back(MakeColourButton(parent, design, units));
            break;
        case ControlKind::Label: controls.push_back(MakeLabel(parent, design, units)); break;
        case ControlKind::ValueField:
            controls.push_back(MakeValueField(parent, design, units));
            break;
        case ControlKind::GroupBox: controls.push_back(MakeGroupBox(parent, design, units)); break;
        case ControlKind::Picture: controls.push_back(MakePicture(parent, design, units)); break;
        case ControlKind::AmountField:
            controls.push_back(MakeAmountField(parent, design, units));
            break;
        }
    }
    return controls;
}

} // namespace tollwick
