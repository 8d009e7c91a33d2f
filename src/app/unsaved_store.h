#pragma once
// A store whose rewrite failed (a full disk) is written again on later
// heartbeats, with a pause that doubles from one second up to a minute, and
// at every exit; the user is told once per failure why the settings could
// not be saved, and again when they have been.

#include <chrono>
#include <functional>
#include <string>

#include "store/config_store.h"

namespace tollwick {

class UnsavedStoreRetry {
public:
    using Clock = std::chrono::steady_clock;
    struct Hooks {
        std::function<void(const std::string& why)> failed; // once per failure
        std::function<void()> saved;                        // saved again after a failure was told
    };

    explicit UnsavedStoreRetry(Hooks hooks) : hooks_(std::move(hooks)) {}

    // Each heartbeat: tells a new failure, tries again when the pause is over.
    // The clock is read only while something is unsaved.
    void Check(ConfigStore& store);
    void Check(ConfigStore& store, Clock::time_point now);
    // At exit: one last try whatever the pause; the reason goes to standard
    // error when it fails. True when nothing is left unsaved.
    bool SaveAtExit(ConfigStore& store);

    static constexpr std::chrono::seconds kFirstPause{1};
    static constexpr std::chrono::seconds kLongestPause{60};

private:
    void Saved();

    Hooks hooks_;
    bool told_ = false;
    std::chrono::seconds pause_ = kFirstPause;
    Clock::time_point next_{};
};

// The system's reason at the end of a failure text ("...: No space left on device").
std::string SystemReasonOf(const std::string& error);

} // namespace tollwick
