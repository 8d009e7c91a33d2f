/*
 * Keeps the list of phone lines, each a numbered subkey with a name and a status, along with the
 * current line and a count of deleted ones. Deleting a line only changes its status, so it can be
 * found by name and restored. Discarding one wipes its subkey and leaves a spare slot, which
 * GetFreeLineSlot hands out again before it raises the line count.
 */
#include "model/phone_lines.h"

#include <algorithm>
#include <charconv>
#include <limits>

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

// Lists the slots whose subkeys are there, deleted and spare ones included. With a count of 3 and
// no PhoneLine2 it gives 1 and 3. Going by the subkeys keeps a damaged, huge count from causing a
// long loop.
std::vector<int> ExistingPhoneLineSlots(ConfigStore& store) {
    constexpr std::string_view prefix = "PhoneLine";
    const int count = GetNumPhoneLines(store);
    std::vector<int> slots;
    for (const std::string& name : store.enumerateSubkeys(kAppKeyPath)) {
        if (name.size() <= prefix.size() || !NamesEqual(name.substr(0, prefix.size()), prefix))
            continue;
        int slot = 0;
        const char* digits = name.data() + prefix.size();
        const auto [end, ec] = std::from_chars(digits, name.data() + name.size(), slot);
        // Only the name the slot's number makes ("PhoneLine7", not "PhoneLine07").
        if (ec != std::errc() || end != name.data() + name.size() || slot < 1 || slot > count ||
            !NamesEqual(name, PhoneLineKey(slot)))
            continue;
        slots.push_back(slot);
    }
    // Sorts by number, since by name PhoneLine10 would come before PhoneLine2. FindDeletedLine and
    // GetFreeLineSlot rely on this to return the lowest match.
    std::sort(slots.begin(), slots.end());
    return slots;
}

int GetNumDeletedLines(ConfigStore& store) {
    const int stored = store.readInt(kAppSection, kNumDeletedLines, 0);
    const int slots = static_cast<int>(ExistingPhoneLineSlots(store).size());
    // A damaged count stays within what is possible: with three existing slots, a stored 5 reads
    // as 3 and -2 as 0.
    return std::clamp(stored, 0, slots);
}

std::string GetPhoneLineName(ConfigStore& store, int slot) {
    return store.readString(PhoneLineKey(slot), kUnnamed, "");
}

void InitialisePhoneLines(ConfigStore& store) {
    const StoreBatch batch(store);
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
    // A line without a stored status counts as in use.
    return store.readString(section, kLineStatus, kStatusInUse) == kStatusDeleted;
}

int FindDeletedLine(ConfigStore& store, std::string_view name) {
    for (const int slot : ExistingPhoneLineSlots(store)) {
        const std::string key = PhoneLineKey(slot);
        if (IsLineDeleted(store, key) && NamesEqual(store.readString(key, kUnnamed, ""), name))
            return slot;
    }
    return -1;
}

int GetFreeLineSlot(ConfigStore& store) {
    for (const int slot : ExistingPhoneLineSlots(store)) {
        const std::string key = PhoneLineKey(slot);
        // Both marks are required. A deleted line that still has its own name can be restored, so
        // its slot is not given away.
        if (IsLineDeleted(store, key) && store.readString(key, kUnnamed, "") == kSpareSlot)
            return slot;
    }
    const int count = GetNumPhoneLines(store);
    // One more would overflow int, so -1 reports that no slot is left.
    if (count == std::numeric_limits<int>::max()) return -1;
    // This reserves the number only; the slot's subkey appears once something such as
    // PutPhoneLineInUse writes to it.
    store.writeInt(kAppSection, kNumPhoneLines, count + 1);
    return count + 1;
}

void DiscardDeletedLine(ConfigStore& store, int slot) {
    const std::string key = PhoneLineKey(slot);
    const StoreBatch batch(store);
    // The deletion must come first, or it would take the two marks below with it. Together they
    // make the slot one that GetFreeLineSlot accepts.
    DeleteAppSubkey(store, key);
    store.writeString(key, kUnnamed, kSpareSlot);
    store.writeString(key, kLineStatus, kStatusDeleted);
}

void SetCurrentPhoneLine(ConfigStore& store, int slot) {
    store.writeString(kAppSection, kCurrentPhoneLine, PhoneLineKey(slot));
}

void PutPhoneLineInUse(ConfigStore& store, int slot, std::string_view name) {
    StoreBatch batch(store);
    store.writeString(PhoneLineKey(slot), kUnnamed, name);
    store.writeString(PhoneLineKey(slot), kLineStatus, kStatusInUse);
}

void RenamePhoneLine(ConfigStore& store, int slot, std::string_view name) {
    store.writeString(PhoneLineKey(slot), kUnnamed, name);
}

// Name and costings stay in the subkey, which is what allows UndeletePhoneLine to bring the line
// back.
void DeletePhoneLine(ConfigStore& store, int slot) {
    StoreBatch batch(store);
    store.writeString(PhoneLineKey(slot), kLineStatus, kStatusDeleted);
    store.writeInt(kAppSection, kNumDeletedLines,
                   store.readInt(kAppSection, kNumDeletedLines, 0) + 1);
}

void UndeletePhoneLine(ConfigStore& store, int slot) {
    StoreBatch batch(store);
    store.writeString(PhoneLineKey(slot), kLineStatus, kStatusInUse);
    const int deleted = store.readInt(kAppSection, kNumDeletedLines, 0);
    // The test keeps the count from going below 0 when it is missing or already 0.
    if (deleted > 0) store.writeInt(kAppSection, kNumDeletedLines, deleted - 1);
}

// Takes a deleted line out of the deleted count, then returns a slot to use. With restore that is
// the same slot, its contents kept and its status still deleted until PutPhoneLineInUse sets it;
// UndeletePhoneLine would lower the count a second time.
int ReuseDeletedLine(ConfigStore& store, int slot, bool restore) {
    StoreBatch batch(store);
    const int deleted = store.readInt(kAppSection, kNumDeletedLines, 1);
    store.writeInt(kAppSection, kNumDeletedLines, std::max(0, deleted - 1));
    if (restore) return slot;
    DiscardDeletedLine(store, slot);
    // The lowest spare slot wins, so discarding 5 while 2 is already spare returns 2.
    return GetFreeLineSlot(store);
}

} // namespace tollwick
