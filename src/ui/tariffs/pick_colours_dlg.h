#pragma once
// The Pick Colours dialog: the key colour of each rate band from a palette of
// eight, all four different; each band's row of swatches is a group of radio
// buttons, chosen by mouse or by keys (Tab from row to row, arrows along it).

#include <QDialog>

#include <array>

#include "costing/key_colours.h"
#include "costing/rate_band.h"

class QAbstractButton;
class QWidget;

namespace tollwick {

class CColourButton;
class CTollwickApp;

namespace pick_colours_controls {
inline constexpr const char* kDialog = "pickColoursDialog";
inline constexpr const char* kPeakRow = "peakColours";
inline constexpr const char* kOffPeakRow = "offPeakColours";
inline constexpr const char* kWeekendRow = "weekendColours";
inline constexpr const char* kOtherRow = "otherColours";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kCancel = "cancelButton";
} // namespace pick_colours_controls

class CPickColoursDlg : public QDialog {
    Q_OBJECT

public:
    // Black, red, green, yellow, blue, magenta, cyan, white as 0x00BBGGRR.
    static constexpr std::array<uint32_t, 8> kPalette = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                                         0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

    explicit CPickColoursDlg(CTollwickApp& app, QWidget* parent = nullptr);

    // The current colours, in band order; one not in the palette shows black chosen.
    void SetColours(const KeyColours& colours);
    // The chosen colours, in band order.
    KeyColours Colours() const;
    // The palette index chosen for a band (-1: not in the palette).
    int Choice(RateBand band) const { return choices_[BandIndex(band)]; }
    // The swatch rectangle of a band and palette entry, in dialog pixels.
    QRect SwatchRect(int band, int entry) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void CheckChoices();
    // The swatches checked as choices_ says.
    void ShowChoices();

    std::array<QWidget*, kBandCount> rows_{};
    std::array<int, kBandCount> choices_{};
    std::array<std::array<QAbstractButton*, 8>, kBandCount> swatches_{};
    bool loading_ = false;
    CColourButton* ok_ = nullptr;
};

} // namespace tollwick
