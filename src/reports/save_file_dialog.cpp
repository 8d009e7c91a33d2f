/*
 * Asks where to save a file, either through a modal Qt dialog or, while a test hook is installed,
 * through that hook. Hooks form a stack: each constructor remembers the current hook and each
 * destructor puts it back, so they must be destroyed in reverse order of creation.
 */
#include "reports/save_file_dialog.h"

#include <QFileDialog>

#include "app/tollwick_app.h"

namespace tollwick {
namespace {

SaveFileTestHook*& current() {
    static SaveFileTestHook* hook = nullptr;
    return hook;
}

} // namespace

SaveFileTestHook::SaveFileTestHook(Chooser chooser) : chooser_(std::move(chooser)) {
    previous_ = current();
    current() = this;
}

SaveFileTestHook::~SaveFileTestHook() { current() = previous_; }

SaveFileTestHook* SaveFileTestHook::Current() { return current(); }

QString SaveFileTestHook::Answer(const SaveFileRequest& request) {
    // Recorded before the chooser runs, so the chooser already finds its own request in
    // Requests(); without a chooser the answer is empty.
    requests_.push_back(request);
    return chooser_ ? chooser_(request) : QString();
}

QString ChooseSaveFile(const SaveFileRequest& request) {
    if (SaveFileTestHook* hook = SaveFileTestHook::Current()) return hook->Answer(request);
    QFileDialog dialog(request.owner, request.title);
    dialog.setObjectName(QStringLiteral("saveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
    dialog.selectFile(request.initialName);
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

} // namespace tollwick
