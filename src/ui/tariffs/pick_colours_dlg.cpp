/*
 * Lets the user give each rate band one of eight palette colours. The state is choices_, a palette
 * index for each band, or -1 for a colour outside the palette. SetColours, a swatch's toggled
 * signal and a click that reaches the dialog all follow the same path: they write choices_, then
 * ShowChoices brings the swatches into line and CheckChoices enables OK only while the bands'
 * colours differ. Colours turns the indexes back into stored colours.
 */
#include "ui/tariffs/pick_colours_dlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionFocusRect>

#include <algorithm>

#include "app/tollwick_app.h"
#include "ui/tariffs/key_colour.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

// Paired by index with kPalette when the swatches are made, so a change of order in one needs the
// same change in the other.
constexpr std::array<const char*, 8> kColourNames = {"Black", "Red",     "Green", "Yellow",
                                                     "Blue",  "Magenta", "Cyan",  "White"};

// One colour of a band's row: a radio button drawn as its swatch, so that the
// arrow keys move along the row and choose, Space chooses, Tab goes from row
// to row, and screen readers speak the band, the colour and whether it is chosen.
class SwatchButton : public QRadioButton {
public:
    SwatchButton(QColor colour, QWidget* row) : QRadioButton(row), colour_(colour) {
        // A starting value only; ShowChoices later leaves one Tab stop in each row.
        setFocusPolicy(Qt::StrongFocus);
    }
    // Shows the chosen mark without being the row's choice (a colour not in the palette).
    void SetMarked(bool marked) {
        marked_ = marked;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setBrush(colour_);
        // A one-pixel outline is drawn one pixel wider and taller than its rectangle, so without
        // the -1 the right and bottom edges would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (isChecked() || marked_) {
            // Inverted, so that it shows on any colour.
            painter.save();
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(QRect(rect().center() - QPoint(3, 3), QSize(6, 6)), Qt::white);
            // Back to normal drawing, or the focus mark below would be XORed with the swatch as
            // well.
            painter.restore();
        }
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(rect().adjusted(2, 2, -3, -3));
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(2, 2, -3, -3));
        }
    }
    // QRadioButton takes clicks only on its indicator and text; here the whole swatch counts.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Moves along the row without wrapping: Right on the last swatch gives to = 8, which is
    // row.size(), so nothing changes. Such keys are still accepted and go no further. Up and Down
    // act as Left and Right, and other keys, Space among them, keep the radio button's own
    // handling.
    void keyPressEvent(QKeyEvent* event) override {
        const QList<SwatchButton*> row =
            parentWidget()->findChildren<SwatchButton*>(Qt::FindDirectChildrenOnly);
        const int at = static_cast<int>(row.indexOf(this));
        int to = at;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: to = at - 1; break;
        case Qt::Key_Right:
        case Qt::Key_Down: to = at + 1; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = static_cast<int>(row.size()) - 1; break;
        default: QRadioButton::keyPressEvent(event); return;
        }
        event->accept();
        if (to < 0 || to >= row.size() || to == at) return;
        row[to]->setFocus(Qt::TabFocusReason);
        // The click checks the swatch, and its toggled signal then updates choices_ and moves the
        // row's Tab stop here.
        row[to]->click();
    }

private:
    QColor colour_;
    bool marked_ = false;
};

const DialogDesign kPickColoursDesign{pick_colours_controls::kDialog, {186, 150}};

std::vector<ControlDesign> PickColoursControls() {
    namespace n = pick_colours_controls;
    return {
        LabelDesign("peakLabel", "Peak Rate", {7, 7, 172, 8}, Qt::AlignHCenter),
        LabelDesign("offPeakLabel", "Off-Peak Rate", {7, 37, 172, 8}, Qt::AlignHCenter),
        LabelDesign("weekendLabel", "Weekend Rate", {7, 67, 172, 8}, Qt::AlignHCenter),
        LabelDesign("otherLabel", "Other Rate", {7, 97, 172, 8}, Qt::AlignHCenter),
        ColourButtonDesign(n::kOk, "OK", {28, 124, 60, 20}, {}, kDefault),
        ColourButtonDesign(n::kCancel, "Cancel", {98, 124, 60, 20}),
    };
}

} // namespace

CPickColoursDlg::CPickColoursDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kPickColoursDesign.flags) {
    (void)app;
    const DialogBaseUnits units = SetUpDialog(*this, kPickColoursDesign);
    setWindowTitle(QStringLiteral("Pick Colours:"));
    BuildControls(*this, PickColoursControls(), units);
    namespace n = pick_colours_controls;
    const char* names[] = {n::kPeakRow, n::kOffPeakRow, n::kWeekendRow, n::kOtherRow};
    const char* bandNames[] = {"Peak Rate", "Off-Peak Rate", "Weekend Rate", "Other Rate"};
    QWidget* previous = nullptr;
    for (int band = 0; band < kBandCount; ++band) {
        auto* row = new QWidget(this);
        row->setObjectName(QString::fromUtf8(names[band]));
        row->setAccessibleName(QString::fromUtf8(bandNames[band]) + QStringLiteral(" colours"));
        // Each row sits 10 units below its label: band 2 is at 17 + 60 = 77, under the label at
        // 67.
        PlaceInDialogUnits(*row, 11, 17 + 30 * band, 164, 16, units);
        rows_[band] = row;
        const int w = row->width() / 8;
        for (int entry = 0; entry < 8; ++entry) {
            auto* swatch = new SwatchButton(KeyColour(kPalette[entry]), row);
            swatch->setObjectName(QStringLiteral("%1%2").arg(names[band]).arg(entry));
            swatch->setAccessibleName(
                QStringLiteral("%1: %2").arg(bandNames[band], kColourNames[entry]));
            swatch->setGeometry(entry * w, 0, w, row->height());
            connect(swatch, &QAbstractButton::toggled, this, [this, band, entry](bool on) {
                // Skips the old choice switching off, and the changes ShowChoices makes itself,
                // which would otherwise call it again from inside its own loop.
                if (!on || loading_) return;
                choices_[band] = entry;
                ShowChoices();
                CheckChoices();
            });
            swatches_[band][entry] = swatch;
            // previous carries over from row to row, making one chain through all the swatches
            // that ends at OK and Cancel.
            if (previous) setTabOrder(previous, swatch);
            previous = swatch;
        }
    }
    ok_ = FindControl<CColourButton>(*this, n::kOk);
    auto* cancel = FindControl<CColourButton>(*this, n::kCancel);
    setTabOrder(previous, ok_);
    setTabOrder(ok_, cancel);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the swatches and ok_ in place, since it checks, focuses and enables them.
    SetColours(kDefaultKeyColours);
}

void CPickColoursDlg::SetColours(const KeyColours& colours) {
    for (int band = 0; band < kBandCount; ++band) {
        // The mask drops the top byte, which is not part of the colour, so that it cannot spoil
        // the match.
        const auto* found = std::find(kPalette.begin(), kPalette.end(), colours[band] & 0xFFFFFF);
        choices_[band] = found == kPalette.end() ? -1 : static_cast<int>(found - kPalette.begin());
    }
    ShowChoices();
    CheckChoices();
    // The keyboard starts on the Peak row's colour.
    const int peak = std::max(choices_[0], 0);
    swatches_[0][peak]->setFocus();
}

void CPickColoursDlg::ShowChoices() {
    loading_ = true;
    for (int band = 0; band < kBandCount; ++band) {
        // A colour not in the palette shows black marked, with nothing chosen.
        const int chosen = choices_[band];
        QAbstractButton* checked = chosen >= 0 ? swatches_[band][chosen] : nullptr;
        for (int entry = 0; entry < 8; ++entry) {
            auto* swatch = static_cast<SwatchButton*>(swatches_[band][entry]);
            // Qt refuses to uncheck the checked button of an exclusive set, so exclusivity is
            // lifted for the change. Otherwise a band whose choice is -1 could not lose its old
            // check. It is restored at once so that a user's click still clears the other
            // swatches.
            swatch->setAutoExclusive(false);
            swatch->setChecked(swatch == checked);
            swatch->setAutoExclusive(true);
            swatch->SetMarked(chosen < 0 && entry == 0);
            // Tab stops once a row, at its chosen (or marked) colour.
            const bool stop = swatch == checked || (chosen < 0 && entry == 0);
            // ClickFocus takes a swatch out of the Tab order but still lets the mouse and setFocus
            // reach it.
            swatch->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }
    loading_ = false;
}

// A band still at -1 gives the first palette entry, the same swatch that ShowChoices marks for it,
// so its earlier colour is not returned.
KeyColours CPickColoursDlg::Colours() const {
    KeyColours colours{};
    for (int band = 0; band < kBandCount; ++band)
        colours[band] = kPalette[std::max(choices_[band], 0)];
    return colours;
}

// In the dialog's coordinates, whereas the swatches are placed relative to their row. For a row at
// x = 20 with cells 41 wide, entry 3 starts at 20 + 123 = 143.
QRect CPickColoursDlg::SwatchRect(int band, int entry) const {
    const QRect row = rows_[band]->geometry();
    const int w = row.width() / 8;
    return QRect(row.left() + entry * w, row.top(), w, row.height());
}

void CPickColoursDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    for (int band = 0; band < kBandCount; ++band) {
        const QRect row = rows_[band]->geometry();
        if (at.y() < row.top() || at.y() > row.bottom() || at.x() < row.left()) continue;
        const int w = std::max(row.width() / 8, 1);
        const int cell = (at.x() - row.left()) / w;
        // The division by 8 can leave a few pixels at the right that no swatch covers. In a row of
        // 330 pixels each cell is 41 wide, so an offset of 328 gives cell 8 and is ignored, as is
        // a click beyond the row.
        if (cell > 7) return;
        choices_[band] = cell;
        ShowChoices();
        CheckChoices();
        return;
    }
}

// Compares what Colours would return, so -1 counts as entry 0: choices of -1, 0, 3 and 4 clash and
// disable OK, and so do two bands both at -1.
void CPickColoursDlg::CheckChoices() {
    bool distinct = true;
    for (int a = 0; a < kBandCount; ++a)
        for (int b = a + 1; b < kBandCount; ++b)
            if (std::max(choices_[a], 0) == std::max(choices_[b], 0)) distinct = false;
    ok_->setEnabled(distinct);
}

} // namespace tollwick
