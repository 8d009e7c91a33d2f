/*
 * Keeps trying to write a settings store whose rewrite failed, without flooding the user with
 * messages. Check reports a new failure and sets the first pause, later checks retry once that
 * pause is over, and SaveAtExit tries regardless of it. Saved is the common way out: it resets the
 * pause and announces success only if a failure was told.
 */
#include "app/unsaved_store.h"

#include <algorithm>

#include "platform/standard_error.h"

namespace tollwick {

void UnsavedStoreRetry::Saved() {
    pause_ = kFirstPause;
    if (!told_) return;
    told_ = false;
    WriteStandardError("Tollwick: the settings have been saved\n");
    if (hooks_.saved) hooks_.saved();
}

void UnsavedStoreRetry::Check(ConfigStore& store) {
    if (!store.hasUnsavedChanges()) {
        Saved();
        return;
    }
    Check(store, Clock::now());
}

void UnsavedStoreRetry::Check(ConfigStore& store, Clock::time_point now) {
    if (!store.hasUnsavedChanges()) {
        Saved();
        return;
    }
    const std::string why = store.lastSaveError();
    if (why.empty()) return; // a batch still open, not a failure
    if (!told_) {
        told_ = true;
        WriteStandardError("Tollwick: the settings could not be saved: " + why +
                           "; Tollwick keeps trying\n");
        if (hooks_.failed) hooks_.failed(why);
        pause_ = kFirstPause;
        next_ = now + pause_;
        return;
    }
    // The check that tells a failure does not retry. If it ran at second 0, tries follow at about
    // 1, 3 and 7, the pause going 1, 2, 4 up to 32 and then 60 seconds, since 64 is capped.
    if (now < next_) return;
    if (store.saveNow()) {
        Saved();
        return;
    }
    pause_ = std::min(pause_ * 2, kLongestPause);
    next_ = now + pause_;
}

bool UnsavedStoreRetry::SaveAtExit(ConfigStore& store) {
    if (!store.hasUnsavedChanges()) return true;
    if (store.saveNow()) {
        Saved();
        return true;
    }
    WriteStandardError(
        "Tollwick: the settings could not be saved before ending: " + store.lastSaveError() + "\n");
    return false;
}

std::string SystemReasonOf(const std::string& error) {
    const auto colon = error.rfind(": ");
    return colon == std::string::npos ? error : error.substr(colon + 2);
}

} // namespace tollwick
