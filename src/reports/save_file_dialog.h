#pragma once
// The save-file dialog of the export, behind a hook so that tests choose the
// file without a dialog on screen.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace tollwick {

struct SaveFileRequest {
    QWidget* owner = nullptr;
    QString title;
    QString filter;        // "Text (delimited) (*.txt)"
    QString defaultSuffix; // added to a name typed without one
    QString initialName;
    QString folder; // where the dialog opens
};

// The file the user chose (asked before replacing one), or empty when cancelled.
QString ChooseSaveFile(const SaveFileRequest& request);

// Installed by a test for its scope: requests are recorded and answered by
// the chooser, never shown.
class SaveFileTestHook {
public:
    using Chooser = std::function<QString(const SaveFileRequest&)>;
    explicit SaveFileTestHook(Chooser chooser);
    ~SaveFileTestHook();
    SaveFileTestHook(const SaveFileTestHook&) = delete;
    SaveFileTestHook& operator=(const SaveFileTestHook&) = delete;

    const std::vector<SaveFileRequest>& Requests() const { return requests_; }
    QString Answer(const SaveFileRequest& request);
    static SaveFileTestHook* Current();

private:
    Chooser chooser_;
    std::vector<SaveFileRequest> requests_;
    SaveFileTestHook* previous_ = nullptr;
};

} // namespace tollwick
