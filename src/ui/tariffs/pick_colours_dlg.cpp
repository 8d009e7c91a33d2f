#include "ui/tariffs/pick_colours_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "app/tollwick_app.h"
#include "ui/tariffs/key_colour.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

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
    const char* spoken[] = {"Peak Rate colours", "Off-Peak Rate colours", "Weekend Rate colours",
                            "Other Rate colours"};
    for (int band = 0; band < kBandCount; ++band) {
        auto* row = new QWidget(this);
        row->setObjectName(QString::fromUtf8(names[band]));
        row->setAccessibleName(QString::fromUtf8(spoken[band]));
        PlaceInDialogUnits(*row, 11, 17 + 30 * band, 164, 16, units);
        row->hide();
        rows_[band] = row;
    }
    ok_ = FindControl<CColourButton>(*this, n::kOk);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(FindControl<CColourButton>(*this, n::kCancel), &QPushButton::clicked, this,
            &QDialog::reject);
    SetColours(kDefaultKeyColours);
}

void CPickColoursDlg::SetColours(const KeyColours& colours) {
    for (int band = 0; band < kBandCount; ++band) {
        const auto* found = std::find(kPalette.begin(), kPalette.end(), colours[band] & 0xFFFFFF);
        choices_[band] = found == kPalette.end() ? -1 : static_cast<int>(found - kPalette.begin());
    }
    CheckChoices();
    update();
}

KeyColours CPickColoursDlg::Colours() const {
    KeyColours colours{};
    for (int band = 0; band < kBandCount; ++band)
        colours[band] = kPalette[std::max(choices_[band], 0)];
    return colours;
}

QRect CPickColoursDlg::SwatchRect(int band, int entry) const {
    const QRect row = rows_[band]->geometry();
    const int w = row.width() / 8;
    return QRect(row.left() + entry * w, row.top(), w, row.height());
}

void CPickColoursDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    for (int band = 0; band < kBandCount; ++band) {
        for (int entry = 0; entry < 8; ++entry) {
            const QRect cell = SwatchRect(band, entry);
            painter.setPen(Qt::black);
            painter.setBrush(KeyColour(kPalette[entry]));
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
        // The chosen cell's mark, inverted so that it shows on any colour.
        const QRect chosen = SwatchRect(band, std::max(choices_[band], 0));
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(chosen.center() - QPoint(3, 3), QSize(6, 6)), Qt::white);
        painter.restore();
    }
}

void CPickColoursDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    for (int band = 0; band < kBandCount; ++band) {
        const QRect row = rows_[band]->geometry();
        if (at.y() < row.top() || at.y() > row.bottom() || at.x() < row.left()) continue;
        const int w = std::max(row.width() / 8, 1);
        const int cell = (at.x() - row.left()) / w;
        if (cell > 7) return;
        choices_[band] = cell;
        repaint();
        CheckChoices();
        return;
    }
}

void CPickColoursDlg::CheckChoices() {
    bool distinct = true;
    for (int a = 0; a < kBandCount; ++a)
        for (int b = a + 1; b < kBandCount; ++b)
            if (std::max(choices_[a], 0) == std::max(choices_[b], 0)) distinct = false;
    ok_->setEnabled(distinct);
}

} // namespace tollwick
