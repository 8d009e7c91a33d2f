#pragma once
// The input prompt (dialog 137): one short name, typed as letters, digits and
// inner spaces. The caller sets the caption, prompt and starting text, runs it
// modally and on OK takes GetText().

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;

namespace tollwick {

class CCallTypeList;
class CColourButton;
class CTollwickApp;

namespace input_controls {
inline constexpr const char* kDialog = "inputDialog";
inline constexpr const char* kPrompt = "prompt";
inline constexpr const char* kAnswer = "answer";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kCancel = "cancelButton";
} // namespace input_controls

class CInputDlg : public QDialog {
    Q_OBJECT

public:
    explicit CInputDlg(CTollwickApp& app, QWidget* parent = nullptr);

    // All three plain texts; the text may be empty.
    void SetStrings(const QString& caption, const QString& prompt, const QString& text);
    // The answer without trailing white space; valid after the dialog has run.
    QString GetText() const;

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTextChanged(const QString& text);

    CTollwickApp& app_;
    QLabel* prompt_ = nullptr;
    QLineEdit* answer_ = nullptr;
    CColourButton* ok_ = nullptr;
    QString text_;
};

// Runs the prompt modally over the owner; `open` holds it while it runs, so
// that a close request reaches the prompt first. The entered name, or empty
// when not confirmed (a name of spaces only counts as none).
QString AskForName(CTollwickApp& app, QWidget* owner, QPointer<CInputDlg>& open,
                   const QString& caption, const QString& prompt, const QString& text);

// A name the owner's list already holds was refused: "Already Defined!".
void ShowAlreadyDefined(QWidget* owner, const QString& text);
// An Add flow's check: when the list already holds the name (letter case
// ignored), selects that row, says "Unable to add ..." and returns true.
bool RefuseListedName(QWidget* owner, CCallTypeList& list, const QString& name);

} // namespace tollwick
