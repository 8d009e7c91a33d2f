/*
 * Builds the fixed-size About box: a picture on the left, then the version line, subtitle, credits
 * and OK button on the right. All the work is done in the constructor. The dialog font is set
 * first, because the base units measured from it turn the designed rectangles into pixels. Nothing
 * changes once the box is built, and OK ends it through accept().
 */
#include "ui/about_dlg.h"

#include <algorithm>

#include <QLabel>
#include <QPixmap>

#include "app/help.h"
#include "app/tollwick_app.h"
#include "ui/colour_button.h"
#include "ui/dialog_units.h"

namespace tollwick {

QString AboutVersionText() { return QStringLiteral("Tollwick Version " TOLLWICK_VERSION); }

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QString::fromLatin1(about_controls::kWindow));
    setProperty(kDialogIdProperty, kDialogId);
    setWindowTitle(QStringLiteral("About Tollwick"));
    setFont(DialogFont());
    const DialogBaseUnits units = DialogBaseUnitsOf(font());
    setFixedSize(DialogSizeToPixels(255, 119, units));

    auto* picture = new QLabel(this);
    picture->setObjectName(QString::fromLatin1(about_controls::kPicture));
    picture->setAccessibleName(QStringLiteral("Tollwick picture"));
    picture->setPixmap(QPixmap(QString::fromLatin1(kAboutPicture)));
    picture->setScaledContents(true);
    PlaceInDialogUnits(*picture, 7, 7, 147, 105, units);

    // Makes a plain-text label whose text is also its accessible name. The version line starts at
    // 173 of the dialog's 255 units, so with the 4-unit margin it can grow from its designed 68
    // units to about 78.
    auto text = [&](const char* name, const QString& value, int x, int y, int w, int h,
                    Qt::Alignment alignment) {
        auto* label = new QLabel(value, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAccessibleName(value);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment | Qt::AlignTop);
        PlaceInDialogUnits(*label, x, y, w, h, units);
        // Designed for a narrower font: a line that does not fit widens to the
        // dialog's right margin.
        if (!label->wordWrap()) {
            const int room = width() - label->x() - DialogXToPixels(4, units);
            label->resize(std::min(room, std::max(label->width(), label->sizeHint().width())),
                          label->height());
        }
        return label;
    };
    text(about_controls::kVersion, AboutVersionText(), 173, 14, 68, 8, Qt::AlignLeft);
    text(about_controls::kSubtitle, QStringLiteral("Call cost monitor"), 177, 25, 56, 8,
         Qt::AlignLeft);
    QLabel* credits =
        text(about_controls::kCredits,
             QStringLiteral("Times and prices\nevery dial-up call\nby your own tariff.\n\n"
                            "Brackwater"),
             171, 37, 70, 51, Qt::AlignHCenter);
    // Wrapping is turned on after the lambda has run, so the credits too have been widened towards
    // their longest line before they start to wrap. Set earlier, it would make the lambda skip
    // that step.
    credits->setWordWrap(true);

    auto* ok = new CColourButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::fromLatin1(about_controls::kOk));
    ok->setAccessibleName(QStringLiteral("OK"));
    PlaceInDialogUnits(*ok, 177, 92, 60, 20, units);
    ok->SetShape(CColourButton::EllipseArc);
    ok->SetPalette(&GetAppPalette());
    ok->SetColours({204, 204, 204}, {51, 51, 51}, {51, 51, 51}, {0, 0, 0});
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tollwick
