/*
 * Builds the About box from a table of controls, then fills in the picture and the version text,
 * which the table leaves open. The constructor does all the work; afterwards the OK button's
 * connection to accept is the sole behaviour added here.
 */
#include "ui/settings/about_dlg.h"

#include <algorithm>

#include <QLabel>
#include <QPixmap>

#include "app/help.h"
#include "app/pictures.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

const DialogDesign kAboutDesign{about_controls::kWindow, {255, 119}};

std::vector<ControlDesign> AboutControls() {
    namespace n = about_controls;
    return {
        PictureDesign(n::kPicture, "Tollwick picture", {7, 7, 147, 105}),
        ValueFieldDesign(n::kVersion, "Version", {173, 14, 68, 8}),
        LabelDesign(n::kSubtitle, "Call cost monitor", {177, 25, 56, 8}),
        LabelDesign(n::kCredits,
                    "Times and prices\nevery dial-up call\nby your own tariff.\n\nBrackwater",
                    {171, 37, 70, 51}, Qt::AlignHCenter | Qt::AlignTop, kWordWrap),
        ColourButtonDesign(n::kOk, "OK", {177, 92, 60, 20}, {}, kDefault),
    };
}

} // namespace

// The two literals are joined at compile time, so TOLLWICK_VERSION must be defined as a string
// literal.
QString AboutVersionText() { return QStringLiteral("Tollwick Version " TOLLWICK_VERSION); }

CAboutDlg::CAboutDlg(CTollwickApp&, QWidget* parent) : QDialog(parent, kAboutDesign.flags) {
    const DialogBaseUnits units = SetUpDialog(*this, kAboutDesign);
    setProperty(kDialogIdProperty, kDialogId);
    setWindowTitle(QStringLiteral("About Tollwick"));
    BuildControls(*this, AboutControls(), units);

    auto* picture = FindControl<QLabel>(*this, about_controls::kPicture);
    picture->setPixmap(LoadPicture(QString::fromLatin1(kAboutPicture)));
    // Stretches the picture to the label, whatever its own size in pixels.
    picture->setScaledContents(true);

    // The version line was designed for "1.0" in a narrower font: it may
    // widen to the dialog's right margin.
    auto* version = FindControl<QLabel>(*this, about_controls::kVersion);
    version->setText(AboutVersionText());
    // In design units the dialog is 255 wide and the label starts at 173, so 255 - 173 - 4 leaves
    // 78 against the designed 68. The text is set first because sizeHint depends on it.
    const int room = width() - version->x() - DialogXToPixels(4, units);
    version->resize(std::min(room, std::max(version->width(), version->sizeHint().width())),
                    version->height());

    connect(FindControl<CColourButton>(*this, about_controls::kOk), &QPushButton::clicked, this,
            &QDialog::accept);
}

} // namespace tollwick
