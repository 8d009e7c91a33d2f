#pragma once
// The Phone Entry Manager (dialog 141): registers the phone entries seen in
// this run to call types, changes and deletes registrations. Every change is
// stored at once. Open, it is told of each new unregistered entry.

#include <QDialog>

#include <string>
#include <vector>

#include "app/dialog_links.h"
#include "app/tollwick_app.h"

namespace tollwick {

class CCallTypeList;
class CColourButton;

namespace entry_manager_controls {
inline constexpr const char* kDialog = "phoneEntryManagerDialog";
inline constexpr const char* kUnregistered = "unregisteredList";
inline constexpr const char* kRegistered = "registeredList";
inline constexpr const char* kCallTypes = "callTypeList";
inline constexpr const char* kDelete = "deleteButton";
inline constexpr const char* kOtherCallTypes = "otherCallTypesButton";
inline constexpr const char* kOk = "okButton";
} // namespace entry_manager_controls

class CPhoneEntryManagerDlg : public QDialog, public PhoneEntryManagerLink {
    Q_OBJECT

public:
    enum class Mode { Unregistered, Registered };

    explicit CPhoneEntryManagerDlg(CTollwickApp& app, QWidget* parent = nullptr);
    ~CPhoneEntryManagerDlg() override;

    // The application's index-th unregistered entry joins the Unregistered
    // list unless a name equal to it (letter case ignored) is there.
    void AddUnregisteredEntry(std::size_t index) override;

    Mode CurrentMode() const { return mode_; }

    void OnCallTypeChosen();
    void OnDelete();
    void OnOtherCallTypes();

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pair {
        std::string entryName;
        std::string callTypeName;
    };

    void LoadRegistrations();
    void FillCallTypes();
    // The Registered selection's pair: its call type selected, Delete enabled
    // when the entry is not connected.
    void Synchronise();
    void RegisterSelected(int callTypeRow);
    void ChangeSelectedType(int callTypeRow);
    const Pair* SelectedPair() const;
    // Selections made by the dialog itself, not by the user.
    void SelectQuietly(CCallTypeList& list, int row);
    int CallTypeRowOf(const std::string& displayName) const;
    std::string CallTypeKeyOf(int callTypeRow) const;
    bool Confirm(const std::string& entry, const std::string& callType);

    CTollwickApp& app_;
    DialogRegistration<PhoneEntryManagerLink> registration_;
    CCallTypeList* unregistered_ = nullptr;
    CCallTypeList* registered_ = nullptr;
    CCallTypeList* callTypes_ = nullptr;
    CColourButton* delete_ = nullptr;
    std::vector<Pair> pairs_;
    Mode mode_ = Mode::Registered;
    bool quiet_ = false;
};

} // namespace tollwick
