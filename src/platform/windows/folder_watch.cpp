/*
 * Tells whether entries with a given suffix changed in one folder, using an overlapped directory
 * read that stays pending between looks. Check() drives it: it sets the watch if there is none,
 * takes in each finished batch, asks for the next, and drops the watch when the folder is lost. A
 * later Check() then tries to set it again. Without notification or a folder to watch, the answer
 * is Unknown.
 */
#include "platform/folder_watch.h"

#include <windows.h>

#include "platform/windows/win_text.h"

namespace tollwick {
namespace {

constexpr DWORD kEntryChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES;

// The comparison is case-sensitive, and an empty suffix matches every name.
bool EndsWith(std::wstring_view name, std::wstring_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

} // namespace

// Held on the heap at a fixed address: the system writes into pending and changes for as long as a
// request is open.
struct FolderWatch::Native {
    bool notify = true;
    HANDLE folder = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    OVERLAPPED pending{};
    // ReadDirectoryChangesW needs a DWORD-aligned buffer.
    alignas(DWORD) char changes[16384];

    // Asks for the next batch of changes; false when the folder cannot be read.
    bool Ask() {
        ResetEvent(event);
        pending = OVERLAPPED{};
        pending.hEvent = event;
        // FALSE leaves subfolders out. Changes made between two requests are kept by the system
        // with the open folder handle.
        return ReadDirectoryChangesW(folder, changes, sizeof changes, FALSE, kEntryChanges, nullptr,
                                     &pending, nullptr) != 0;
    }
};

FolderWatch::FolderWatch(std::string path, std::string suffix, bool notify)
    : path_(std::move(path)), suffix_(std::move(suffix)), native_(std::make_unique<Native>()) {
    native_->notify = notify;
    if (notify) native_->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    AddWatch();
}

FolderWatch::~FolderWatch() {
    DropWatch();
    if (native_->event) CloseHandle(native_->event);
}

bool FolderWatch::Watching() const { return native_->folder != INVALID_HANDLE_VALUE; }

bool FolderWatch::AddWatch() {
    if (!native_->notify || !native_->event) return false;
    const DWORD attributes = GetFileAttributesW(win::Wide(path_).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // Backup semantics are what lets CreateFileW open a folder, and the overlapped flag lets the
    // request stay pending instead of blocking.
    native_->folder =
        CreateFileW(win::Wide(path_).c_str(), FILE_LIST_DIRECTORY,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (native_->folder == INVALID_HANDLE_VALUE) return false;
    if (!native_->Ask()) {
        DropWatch();
        return false;
    }
    // What happened before the watch began is unknown, so the first look after it reports a
    // change.
    fresh_ = true;
    return true;
}

void FolderWatch::DropWatch() {
    if (native_->folder == INVALID_HANDLE_VALUE) return;
    // Cancelling only asks for the end of the request; the wait below makes sure the system has
    // finished with the buffer before the handle is closed and the memory can go.
    CancelIoEx(native_->folder, &native_->pending);
    DWORD ignored = 0;
    GetOverlappedResult(native_->folder, &native_->pending, &ignored, TRUE);
    CloseHandle(native_->folder);
    native_->folder = INVALID_HANDLE_VALUE;
}

// The watch is looked at by Check(): its event stays set until then.
NativeHandle FolderWatch::TakeWaitHandle() { return kNoHandle; }

// Nothing to gather here: finished changes stay in the buffer until Check() reads them.
void FolderWatch::Collect() {}

FolderChange FolderWatch::Check() {
    if (!Watching() && !AddWatch()) return FolderChange::Unknown;
    bool changed = fresh_, lost = false;
    fresh_ = false;
    const std::wstring suffix = win::Wide(suffix_);
    // Goes on until a request is still incomplete, so several waiting batches give one answer.
    for (;;) {
        DWORD bytes = 0;
        if (!GetOverlappedResult(native_->folder, &native_->pending, &bytes, FALSE)) {
            if (GetLastError() != ERROR_IO_INCOMPLETE) lost = true;
            break; // nothing (more) has happened
        }
        if (bytes == 0) changed = true; // more than the buffer held
        for (DWORD at = 0; bytes > 0;) {
            const auto* change =
                reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(native_->changes + at);
            // The name has no terminating null and its length is in bytes: 10 bytes are 5
            // characters.
            const std::wstring_view name(change->FileName,
                                         change->FileNameLength / sizeof(wchar_t));
            if (EndsWith(name, suffix)) changed = true;
            // Offsets count from the current record, and 0 marks the last one.
            if (change->NextEntryOffset == 0) break;
            at += change->NextEntryOffset;
        }
        if (!native_->Ask()) {
            lost = true;
            break;
        }
    }
    // A folder removed while watched lingers, pending deletion, until the
    // watch lets go of it.
    FILE_STANDARD_INFO standard{};
    if (!lost &&
        GetFileInformationByHandleEx(native_->folder, FileStandardInfo, &standard, sizeof standard))
        lost = standard.DeletePending;
    if (lost || GetFileAttributesW(win::Wide(path_).c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Set again on the next look (the folder may be back by then).
        DropWatch();
        return FolderChange::Changed;
    }
    return changed ? FolderChange::Changed : FolderChange::Unchanged;
}

} // namespace tollwick
