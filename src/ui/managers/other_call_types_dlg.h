#pragma once
// The Other Call Types dialog (dialog 136): lists the other call types and
// adds, deletes and renames them; every change is stored at once. Run
// modally from the main window, the Call Details dialog and the Phone Entry
// Manager.

#include <QDialog>
#include <QPointer>

#include <string>

#include "ui/managers/input_dlg.h"

namespace tollwick {

class CCallTypeList;
class CColourButton;
class CTollwickApp;

namespace other_types_controls {
inline constexpr const char* kDialog = "otherCallTypesDialog";
inline constexpr const char* kList = "callTypeList";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kAdd = "addButton";
inline constexpr const char* kDelete = "deleteButton";
inline constexpr const char* kRename = "renameButton";
} // namespace other_types_controls

class COtherCallTypesDlg : public QDialog {
    Q_OBJECT

public:
    explicit COtherCallTypesDlg(CTollwickApp& app, QWidget* parent = nullptr);
    ~COtherCallTypesDlg() override;

    // The name selected when the dialog closed; empty when the list was empty.
    const std::string& LastSelection() const { return lastSelection_; }
    // The input prompt while one is open.
    CInputDlg* OpenPrompt() const { return prompt_; }

    void OnAdd();
    void OnDelete();
    void OnRename();
    void UpdateButtons();

public Q_SLOTS:
    // An open input prompt is closed first.
    void done(int result) override;

private:
    CTollwickApp& app_;
    CCallTypeList* list_ = nullptr;
    CColourButton* delete_ = nullptr;
    CColourButton* rename_ = nullptr;
    QPointer<CInputDlg> prompt_;
    std::string lastSelection_;
};

} // namespace tollwick
