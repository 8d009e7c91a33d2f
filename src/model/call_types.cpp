/*
 * Manages the numbered other call types and the table that ties phone entries to call types. A
 * type is referred to by its slot key, and its display name is looked up from that key when
 * needed, so renaming touches one value and leaves registrations alone. Deleting marks the slot
 * spare instead of renumbering, and adding fills the lowest gap first. Both rely on the number of
 * slots being an upper bound, not a count of types in use.
 */
#include "model/call_types.h"

#include <algorithm>
#include <charconv>

#include "model/phone_lines.h"
#include "store/key_tree.h"
#include "store/store_operations.h"

namespace tollwick {
namespace {

constexpr std::string_view kOtherCallPrefix = "Other Call ";
constexpr std::string_view kAppSection = "";

} // namespace

std::string OtherCallTypeKey(int slot) {
    return std::string(kOtherCallPrefix) + std::to_string(slot);
}

int OtherCallTypeSlot(std::string_view key) {
    // The bare prefix without a number is refused too.
    if (key.size() <= kOtherCallPrefix.size() ||
        !NamesEqual(key.substr(0, kOtherCallPrefix.size()), kOtherCallPrefix))
        return 0;
    const std::string_view digits = key.substr(kOtherCallPrefix.size());
    int slot = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), slot);
    // The number must run to the end of the key, so "Other Call 7a" gives 0. "Other Call 07" still
    // gives 7 here; slotsInUse filters such names out.
    if (ec != std::errc() || end != digits.data() + digits.size() || slot < 1) return 0;
    return slot;
}

bool IsOtherCallTypeKey(std::string_view key) {
    for (const auto standard : kStandardCallTypes)
        if (NamesEqual(key, standard)) return false;
    return true;
}

int GetNumOtherCallTypes(ConfigStore& store) {
    return store.readInt(kAppSection, kNumOtherCallTypes, 0);
}

void SetNumOtherCallTypes(ConfigStore& store, int count) {
    store.writeInt(kAppSection, kNumOtherCallTypes, count);
}

// A missing value reads as the spare mark through the default, so a slot that was never written
// counts as free.
bool IsSpareSlot(ConfigStore& store, std::string_view key) {
    return IsOtherCallTypeKey(key) && store.readString(kAppSection, key, kSpareSlot) == kSpareSlot;
}

namespace {

// The slots from 1 to "NumOtherCallTypes" that are not free, with their
// display names, in slot order. Found from the values that are there, so
// that a damaged count costs no more than the store's own size.
std::vector<std::pair<int, std::string>> slotsInUse(ConfigStore& store) {
    const int count = GetNumOtherCallTypes(store);
    std::vector<std::pair<int, std::string>> used;
    for (auto& [name, text] : store.enumerateValues(AppFullPath(kAppSection))) {
        const int slot = OtherCallTypeSlot(name);
        // Only the name the slot's number makes ("Other Call 7", not "Other Call 07").
        if (slot < 1 || slot > count || !NamesEqual(name, OtherCallTypeKey(slot)) ||
            text == kSpareSlot)
            continue;
        used.emplace_back(slot, std::move(text));
    }
    // AddOtherCallType finds the first gap by walking this list, which works only in ascending
    // slot order.
    std::sort(used.begin(), used.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return used;
}

} // namespace

OtherCallTypes LoadOtherCallTypes(ConfigStore& store) {
    OtherCallTypes result;
    for (auto& [slot, name] : slotsInUse(store)) {
        result.names.push_back(std::move(name));
        result.slots.push_back(slot);
    }
    return result;
}

std::string GetOtherCallTypeName(ConfigStore& store, std::string_view key) {
    // A free slot names no call type.
    std::string name = store.readString(kAppSection, key, "");
    if (name == kSpareSlot) name.clear();
    return name;
}

std::string GetCallTypeDisplayName(ConfigStore& store, std::string_view key) {
    // An empty key matches no standard name, so without this test it would be looked up as an
    // other call type.
    if (key.empty()) return {};
    if (!IsOtherCallTypeKey(key)) return std::string(key);
    return GetOtherCallTypeName(store, key);
}

int AddOtherCallType(ConfigStore& store, std::string_view displayName) {
    const StoreBatch batch(store);
    const int count = GetNumOtherCallTypes(store);
    // The lowest slot that is not in use; past the count when all are.
    int slot = 1;
    // With slots 1, 2 and 4 in use, the walk stops at 4 with slot at 3, which is the gap to fill.
    for (const auto& used : slotsInUse(store)) {
        if (used.first != slot) break;
        ++slot;
    }
    // With 1 to 3 in use and a count of 3, slot comes out as 4 and the count must grow too,
    // because slotsInUse ignores slots above it.
    if (slot > count) {
        slot = count + 1;
        SetNumOtherCallTypes(store, slot);
    }
    store.writeString(kAppSection, OtherCallTypeKey(slot), displayName);
    return slot;
}

void RenameOtherCallType(ConfigStore& store, int slot, std::string_view displayName) {
    if (slot < 1) return;
    store.writeString(kAppSection, OtherCallTypeKey(slot), displayName);
}

void DeleteOtherCallType(ConfigStore& store, int slot) {
    if (slot < 1) return;
    const std::string key = OtherCallTypeKey(slot);
    const StoreBatch batch(store);
    // The count stays as it is, since lowering it could hide higher slots that are still in use.
    store.writeString(kAppSection, key, kSpareSlot);
    // This covers deleted phone lines as well, so a line restored later does not bring back
    // costings for a slot that may by then hold another call type.
    for (const int line : ExistingPhoneLineSlots(store))
        DeleteCallTypeCostings(store, PhoneLineKey(line), key);
    // Registrations hold the slot key. Any left behind would pass to the next call type that
    // AddOtherCallType puts into this slot.
    RemovePhoneEntriesOfType(store, key);
}

std::string GetPhoneEntryCallType(ConfigStore& store, std::string_view entryName) {
    return store.readString(kPhoneEntriesSection, entryName, "");
}

// An entry stored with an empty key counts as unregistered, just like one with no value.
bool IsPhoneEntryRegistered(ConfigStore& store, std::string_view entryName) {
    return !GetPhoneEntryCallType(store, entryName).empty();
}

void SetPhoneEntryCallType(ConfigStore& store, std::string_view entryName,
                           std::string_view callTypeKey) {
    store.writeString(kPhoneEntriesSection, entryName, callTypeKey);
}

void UnregisterPhoneEntry(ConfigStore& store, std::string_view entryName) {
    store.deleteValue(kPhoneEntriesSection, entryName);
}

std::vector<PhoneEntryRegistration> LoadPhoneEntryRegistrations(ConfigStore& store) {
    std::vector<PhoneEntryRegistration> registrations;
    const std::string path = AppFullPath(kPhoneEntriesSection);
    if (!store.keyExists(path)) return registrations;
    for (const auto& [name, key] : store.enumerateValues(path))
        if (!name.empty()) registrations.push_back({name, GetCallTypeDisplayName(store, key)});
    // A registration whose key leads to a free slot is still listed, with an empty call type name.
    return registrations;
}

bool GetPhoneEntriesForCallType(ConfigStore& store, std::string_view displayName,
                                std::vector<std::string>& entries) {
    entries.clear();
    const std::string path = AppFullPath(kPhoneEntriesSection);
    if (!store.keyExists(path)) return false;
    for (const auto& [name, key] : store.enumerateValues(path)) {
        if (name.empty()) continue;
        // Matching is by display name, so two call types with the same name both contribute
        // entries. The key test keeps entries with an empty key out when the name searched for is
        // empty.
        if (GetCallTypeDisplayName(store, key) == displayName && !key.empty())
            entries.push_back(name);
    }
    return !entries.empty();
}

bool IsCallTypeInUse(ConfigStore& store, std::string_view displayName,
                     const EntryActiveQuery& isEntryActive) {
    std::vector<std::string> entries;
    // Without a query function the answer is false, as it is when no entry is registered to the
    // type.
    if (!GetPhoneEntriesForCallType(store, displayName, entries) || !isEntryActive) return false;
    for (const auto& entry : entries)
        if (isEntryActive(entry)) return true;
    return false;
}

void RemovePhoneEntriesOfType(ConfigStore& store, std::string_view callTypeKey) {
    const std::string path = AppFullPath(kPhoneEntriesSection);
    if (!store.keyExists(path)) return;
    // Names are gathered first and deleted together in one call after the loop, and only if there
    // are any.
    std::vector<std::string> doomed;
    for (const auto& [name, key] : store.enumerateValues(path))
        if (NamesEqual(key, callTypeKey)) doomed.push_back(name);
    if (!doomed.empty()) store.deleteValues(path, doomed);
}

} // namespace tollwick
