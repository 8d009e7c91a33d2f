#pragma once
// The general settings of section "Settings", as the application holds them.

#include "store/config_store.h"

namespace tollwick {

inline constexpr std::string_view kSettingsSection = "Settings";

struct GeneralSettings {
    int showMsg = 1;   // "ShowMsg": confirm deletions and registrations
    int autoPurge = 0; // "AutoPurge": purge the call log at every start-up
    int maxLog = 0;    // "MaxLog": log entries above which the purge rewrites the log
};

// Reads "ShowMsg" (default 0), "AutoPurge" (default 1) and "MaxLog" (default 500).
GeneralSettings LoadSettings(ConfigStore& store);

} // namespace tollwick
