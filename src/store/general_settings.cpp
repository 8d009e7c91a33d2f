/*
 * Fills a settings struct from the store; for absent values, the defaults passed here replace the
 * struct's own initial values.
 */
#include "store/general_settings.h"

namespace tollwick {

GeneralSettings LoadSettings(ConfigStore& store) {
    GeneralSettings settings;
    settings.showMsg = store.readInt(kSettingsSection, "ShowMsg", 0);
    settings.autoPurge = store.readInt(kSettingsSection, "AutoPurge", 1);
    settings.maxLog = store.readInt(kSettingsSection, "MaxLog", 500);
    return settings;
}

} // namespace tollwick
