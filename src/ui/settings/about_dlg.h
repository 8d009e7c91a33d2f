#pragma once
// The About box (dialog 100): the product picture, the version of this build
// and a few credits. OK or Esc closes it.

#include <QDialog>

namespace tollwick {

class CTollwickApp;

namespace about_controls {
inline constexpr const char* kWindow = "aboutDialog";
inline constexpr const char* kPicture = "aboutPicture";
inline constexpr const char* kVersion = "versionText";
inline constexpr const char* kSubtitle = "subtitleText";
inline constexpr const char* kCredits = "creditsText";
inline constexpr const char* kOk = "okButton";
} // namespace about_controls

inline constexpr const char* kAboutPicture = ":/tollwick/about.png";

// "Tollwick Version " and the project version.
QString AboutVersionText();

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 100;
    explicit CAboutDlg(CTollwickApp& app, QWidget* parent = nullptr);
};

} // namespace tollwick
