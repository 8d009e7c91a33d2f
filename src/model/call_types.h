#pragma once
// Call types (four standard ones and numbered other call types) and the
// registration of phone entries to call types.
//
// A call type's key is what the store refers to: a standard name, or
// "Other Call %d" with its slot number. Its display name is the standard
// name, or the text stored in the application key under the slot's name.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/config_store.h"

namespace tollwick {

inline constexpr std::array<std::string_view, 4> kStandardCallTypes = {
    "National Call", "Local Call", "Low Call", "Free Call"};
inline constexpr std::string_view kSpareSlot = "SpareSlot";
inline constexpr std::string_view kNumOtherCallTypes = "NumOtherCallTypes";
inline constexpr std::string_view kPhoneEntriesSection = "Phone Entries";

// "Other Call %d".
std::string OtherCallTypeKey(int slot);
// The slot number of an "Other Call %d" key (any letter case); 0 if it is none.
int OtherCallTypeSlot(std::string_view key);

// True when the key matches none of the standard names, case ignored.
bool IsOtherCallTypeKey(std::string_view key);

int GetNumOtherCallTypes(ConfigStore& store);
void SetNumOtherCallTypes(ConfigStore& store, int count);

// True for an other-call-type key whose slot holds "SpareSlot" or no value.
bool IsSpareSlot(ConfigStore& store, std::string_view key);

struct OtherCallTypes {
    std::vector<std::string> names; // display names, in slot order
    std::vector<int> slots;         // parallel slot numbers
};
// The other call types in use; free slots are left out.
OtherCallTypes LoadOtherCallTypes(ConfigStore& store);

// The display name stored in the key's slot; empty when there is none or the
// slot is free ("SpareSlot").
std::string GetOtherCallTypeName(ConfigStore& store, std::string_view key);
// The display name of any call-type key: a standard key is its own name,
// an other key its slot's name; empty for an empty key.
std::string GetCallTypeDisplayName(ConfigStore& store, std::string_view key);

// Uses the lowest free slot, or a new one at the end. Returns the slot number.
int AddOtherCallType(ConfigStore& store, std::string_view displayName);
void RenameOtherCallType(ConfigStore& store, int slot, std::string_view displayName);
// Frees the slot, deletes the call type's schedules on every phone line and
// every registration to it.
void DeleteOtherCallType(ConfigStore& store, int slot);

// The call-type key an entry is registered to; empty when unregistered.
std::string GetPhoneEntryCallType(ConfigStore& store, std::string_view entryName);
bool IsPhoneEntryRegistered(ConfigStore& store, std::string_view entryName);
void SetPhoneEntryCallType(ConfigStore& store, std::string_view entryName,
                           std::string_view callTypeKey);
void UnregisterPhoneEntry(ConfigStore& store, std::string_view entryName);

// Every registration with a non-empty entry name, in the store's order:
// the entry and the display name of its call type.
struct PhoneEntryRegistration {
    std::string entryName;
    std::string callTypeName;
};
std::vector<PhoneEntryRegistration> LoadPhoneEntryRegistrations(ConfigStore& store);

// The entries registered to the call type shown as displayName (exact
// comparison), in the store's order. True when there is at least one.
bool GetPhoneEntriesForCallType(ConfigStore& store, std::string_view displayName,
                                std::vector<std::string>& entries);

// Whether a phone entry has an active connection now (the monitor answers).
using EntryActiveQuery = std::function<bool(const std::string& entryName)>;
// True when one of the call type's phone entries is connected now.
bool IsCallTypeInUse(ConfigStore& store, std::string_view displayName,
                     const EntryActiveQuery& isEntryActive);

// Deletes every registration whose call-type key equals the key, case ignored.
void RemovePhoneEntriesOfType(ConfigStore& store, std::string_view callTypeKey);

} // namespace tollwick
