#include "model/phone_lines.h"

#include "model/call_types.h"
#include "store/key_tree.h"
#include "store/store_operations.h"

namespace tollwick {
namespace {

constexpr std::string_view kAppSection = "";
constexpr std::string_view kUnnamed = "";

} // namespace

std::string PhoneLineKey(int slot) { return "PhoneLine" + std::to_string(slot); }

int GetNumPhoneLines(ConfigStore& store) { return store.readInt(kAppSection, kNumPhoneLines, 0); }

std::string GetPhoneLineName(ConfigStore& store, int slot) {
    return store.readString(PhoneLineKey(slot), kUnnamed, "");
}

void InitialisePhoneLines(ConfigStore& store) {
    if (GetNumPhoneLines(store) == 0) {
        store.writeInt(kAppSection, kNumPhoneLines, 1);
        store.writeString(kAppSection, kCurrentPhoneLine, PhoneLineKey(1));
        store.writeString(PhoneLineKey(1), kUnnamed, kDefaultPhoneLineName);
    } else if (store.readString(kAppSection, kCurrentPhoneLine, "").empty()) {
        store.writeString(kAppSection, kCurrentPhoneLine, PhoneLineKey(1));
    }
}

std::string GetCurrentPhoneLine(ConfigStore& store, bool wantName) {
    std::string key = store.readString(kAppSection, kCurrentPhoneLine, "");
    if (!wantName) return key;
    // An empty key would name the application key itself.
    if (SplitKeyPath(key).empty()) return {};
    return store.readString(key, kUnnamed, "");
}

bool IsLineDeleted(ConfigStore& store, std::string_view section) {
    return store.readString(section, kLineStatus, kStatusInUse) == kStatusDeleted;
}

int FindDeletedLine(ConfigStore& store, std::string_view name) {
    const int count = GetNumPhoneLines(store);
    for (int slot = 1; slot <= count; ++slot) {
        const std::string key = PhoneLineKey(slot);
        if (IsLineDeleted(store, key) && NamesEqual(store.readString(key, kUnnamed, ""), name))
            return slot;
    }
    return -1;
}

int GetFreeLineSlot(ConfigStore& store) {
    const int count = GetNumPhoneLines(store);
    for (int slot = 1; slot <= count; ++slot) {
        const std::string key = PhoneLineKey(slot);
        if (IsLineDeleted(store, key) && store.readString(key, kUnnamed, "") == kSpareSlot)
            return slot;
    }
    store.writeInt(kAppSection, kNumPhoneLines, count + 1);
    return count + 1;
}

void DiscardDeletedLine(ConfigStore& store, int slot) {
    const std::string key = PhoneLineKey(slot);
    DeleteAppSubkey(store, key);
    store.writeString(key, kUnnamed, kSpareSlot);
    store.writeString(key, kLineStatus, kStatusDeleted);
}

} // namespace tollwick
