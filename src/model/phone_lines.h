#pragma once
// Phone lines in numbered slots "PhoneLine%d" below the application key.
// A slot's unnamed value is the line's name ("SpareSlot" when free) and its
// "Status" is "In Use" (or missing) or "Deleted".

#include <string>
#include <string_view>
#include <vector>

#include "store/config_store.h"

namespace tollwick {

inline constexpr std::string_view kNumPhoneLines = "NumPhoneLines";
inline constexpr std::string_view kCurrentPhoneLine = "CurrentPhoneLine";
inline constexpr std::string_view kNumDeletedLines = "NumDeletedLines";
inline constexpr std::string_view kLineStatus = "Status";
inline constexpr std::string_view kStatusInUse = "In Use";
inline constexpr std::string_view kStatusDeleted = "Deleted";
inline constexpr std::string_view kDefaultPhoneLineName = "BT";

// "PhoneLine%d".
std::string PhoneLineKey(int slot);

int GetNumPhoneLines(ConfigStore& store);
// The slots from 1 to "NumPhoneLines" that have a key, in ascending order:
// what every pass over the slots walks, so that a damaged count costs no
// more than the keys that are there.
std::vector<int> ExistingPhoneLineSlots(ConfigStore& store);
// "NumDeletedLines" (default 0), kept between 0 and the number of existing slots.
int GetNumDeletedLines(ConfigStore& store);
// The name stored in the slot (empty when none).
std::string GetPhoneLineName(ConfigStore& store, int slot);

// Start-up: makes sure one line exists and a current line is set. A store
// without lines gets line 1 "BT", current.
void InitialisePhoneLines(ConfigStore& store);

// wantName false: the current line's section name ("PhoneLine1");
// wantName true: the name stored in that slot.
std::string GetCurrentPhoneLine(ConfigStore& store, bool wantName);

// "Status" of the slot's section is exactly "Deleted".
bool IsLineDeleted(ConfigStore& store, std::string_view section);
// The lowest deleted or free slot whose name equals the name, case ignored; -1 if none.
int FindDeletedLine(ConfigStore& store, std::string_view name);
// The lowest free slot ("Deleted" and named exactly "SpareSlot"); when there
// is none, "NumPhoneLines" grows by one and the new number is returned
// (-1 when a damaged count stands at the integer limit and cannot grow).
int GetFreeLineSlot(ConfigStore& store);
// Deletes the slot's section with its schedules, then marks it free.
void DiscardDeletedLine(ConfigStore& store, int slot);

// The Phone Line Manager's changes, each one store rewrite.
// "CurrentPhoneLine" = "PhoneLine%d".
void SetCurrentPhoneLine(ConfigStore& store, int slot);
// The slot's name, its "Status" "In Use".
void PutPhoneLineInUse(ConfigStore& store, int slot, std::string_view name);
// The slot's name only; its status and schedules stay.
void RenamePhoneLine(ConfigStore& store, int slot, std::string_view name);
// "Status" "Deleted" and one more deleted line; name and schedules stay.
void DeletePhoneLine(ConfigStore& store, int slot);
// "Status" "In Use" and one deleted line fewer (never below 0).
void UndeletePhoneLine(ConfigStore& store, int slot);
// A deleted line met again by Add: one deleted line fewer ("NumDeletedLines"
// read as 1 when missing); restore keeps the slot with its schedules, else it
// is discarded and the lowest free slot returned.
int ReuseDeletedLine(ConfigStore& store, int slot, bool restore);

} // namespace tollwick
