#pragma once
// The Phone Line Manager (dialog 142): lists the phone lines in use, adds,
// renames and deletes them and sets the current one; the Undelete Phone
// Lines dialog (144) brings deleted lines back. Changes are stored at once.

#include <QDialog>
#include <QPointer>

#include <string>

class QSpinBox;

namespace tollwick {

class CCallTypeList;
class CColourButton;
class CInputDlg;
class CTollwickApp;

namespace line_manager_controls {
inline constexpr const char* kDialog = "phoneLineManagerDialog";
inline constexpr const char* kList = "phoneLineList";
inline constexpr const char* kBillDay = "billStartDay";
inline constexpr const char* kBillDayLabel = "billStartDayLabel";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kAdd = "addButton";
inline constexpr const char* kDelete = "deleteButton";
inline constexpr const char* kRename = "renameButton";
inline constexpr const char* kSetCurrent = "setCurrentButton";
inline constexpr const char* kUndelete = "undeleteButton";
} // namespace line_manager_controls

namespace undelete_lines_controls {
inline constexpr const char* kDialog = "undeletePhoneLinesDialog";
inline constexpr const char* kList = "deletedLineList";
inline constexpr const char* kOk = "okButton";
inline constexpr const char* kUndelete = "undeleteButton";
} // namespace undelete_lines_controls

class CPhoneLineManagerDlg : public QDialog {
    Q_OBJECT

public:
    explicit CPhoneLineManagerDlg(CTollwickApp& app, QWidget* parent = nullptr);

    void OnAdd();
    void OnDelete();
    void OnRename();
    void OnSetCurrent();
    void OnUndelete();
    void UpdateButtons();
    // The input prompt while one is open.
    CInputDlg* OpenPrompt() const { return prompt_; }

public Q_SLOTS:
    // An open input prompt is closed first.
    void done(int result) override;

private:
    void FillList(bool selectFirst);
    void SelectName(const std::string& name);
    void UpdateTrayTip();
    // The selected line's bill start day into the field, and back to the store.
    void ShowBillDay();
    void OnBillDayChanged(int day);

    CTollwickApp& app_;
    CCallTypeList* list_ = nullptr;
    QSpinBox* billDay_ = nullptr;
    CColourButton* delete_ = nullptr;
    CColourButton* setCurrent_ = nullptr;
    CColourButton* undelete_ = nullptr;
    QPointer<CInputDlg> prompt_;
};

class CUndeletePhoneLinesDlg : public QDialog {
    Q_OBJECT

public:
    // The manager's top-left corner, moved by a caption's height, places it.
    CUndeletePhoneLinesDlg(CTollwickApp& app, QWidget* parent = nullptr);

    void OnUndelete();

private:
    CTollwickApp& app_;
    CCallTypeList* list_ = nullptr;
    CColourButton* undelete_ = nullptr;
};

} // namespace tollwick
