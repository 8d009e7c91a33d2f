/*
 * Checks the call types a phone entry can be registered to: four standard ones and numbered slots
 * for the user's own. A registration holds the key, such as "Other Call 1", and the name shown is
 * looked up from the slot. Adding, renaming and deleting therefore work on slots, and the tests
 * follow what each does to the registrations and to the costings stored under the same key. Every
 * test builds its own store in memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/call_types.h"
#include "model/phone_lines.h"
#include "store/store_operations.h"

namespace tollwick {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The full path, as keyExists and the enumerate calls are given it. The read and write calls take
// a section relative to the application key, here "Phone Entries".
const std::string kEntries = std::string(kAppKeyPath) + "Phone Entries";

TEST(CallTypes, KeysOfStandardAndOtherCallTypes) {
    for (const char* key : {"National Call", "Local Call", "low call", "FREE CALL"})
        EXPECT_FALSE(IsOtherCallTypeKey(key)) << key;
    // Whatever is not one of the four standard keys counts as other, even an empty text. Case is
    // ignored, but a trailing space is not.
    for (const char* key : {"Other Call 1", "Local Call ", "", "Mobile"})
        EXPECT_TRUE(IsOtherCallTypeKey(key)) << key;

    EXPECT_EQ(OtherCallTypeKey(12), "Other Call 12");
    struct Slot {
        const char* key;
        int slot;
    };
    // Slots count from 1, so 0 means that the key names no slot. The rest of the key has to be
    // digits to its end, which rules out "3a".
    for (const Slot s : {Slot{"Other Call 3", 3}, Slot{"other call 12", 12},
                         Slot{"Other Call 0", 0}, Slot{"Other Call x", 0}, Slot{"Other Call 3a", 0},
                         Slot{"Other Call ", 0}, Slot{"Local Call", 0}})
        EXPECT_EQ(OtherCallTypeSlot(s.key), s.slot) << s.key;
}

// A slot is spare if its value is missing or is exactly "SpareSlot". A different case or a stored
// empty text does not count, and a standard key is refused even when it holds the marker.
TEST(CallTypes, FreeSlotsAreSpareOrEmptyAndStandardNamesNeverAre) {
    auto store = ConfigStore::inMemory();
    store->writeString("", "Other Call 1", "SpareSlot");
    store->writeString("", "Other Call 2", "spareslot");
    store->writeString("", "Other Call 3", "");
    store->writeString("", "Local Call", "SpareSlot");
    struct Case {
        const char* key;
        bool spare;
    };
    for (const Case c :
         {Case{"Other Call 1", true}, Case{"Other Call 2", false}, Case{"Other Call 3", false},
          Case{"Other Call 4", true}, Case{"Local Call", false}})
        EXPECT_EQ(IsSpareSlot(*store, c.key), c.spare) << c.key;
}

TEST(CallTypes, AddReusesTheLowestFreeSlotBeforeGrowing) {
    auto store = ConfigStore::inMemory();
    SetNumOtherCallTypes(*store, 3);
    store->writeString("", "Other Call 1", "Mobile");
    store->writeString("", "Other Call 2", "SpareSlot");
    store->writeString("", "Other Call 3", "International");

    OtherCallTypes types = LoadOtherCallTypes(*store);
    EXPECT_THAT(types.names, ElementsAre("Mobile", "International"));
    // Names and slots are parallel lists. The spare slot 2 is left out, so the position in the
    // list is not the slot number.
    EXPECT_THAT(types.slots, ElementsAre(1, 3));

    // Slot 2 is reused and the count stays at 3. With no free slot left, the next name takes slot
    // 4 and the count grows.
    EXPECT_EQ(AddOtherCallType(*store, "Premium"), 2);
    EXPECT_EQ(GetNumOtherCallTypes(*store), 3);
    EXPECT_EQ(AddOtherCallType(*store, "Satellite"), 4);
    EXPECT_EQ(GetNumOtherCallTypes(*store), 4);
    types = LoadOtherCallTypes(*store);
    EXPECT_THAT(types.names, ElementsAre("Mobile", "Premium", "International", "Satellite"));

    // A slot within the count that has no value at all is free too.
    store->deleteValue("", "Other Call 1");
    EXPECT_EQ(AddOtherCallType(*store, "Again"), 1);
    // A store without a count acts as one with no other call types, so the first name gets slot 1.
    EXPECT_EQ(AddOtherCallType(*ConfigStore::inMemory(), "First"), 1);

    // The last slot, freed by a delete, is taken again before the count grows.
    auto three = ConfigStore::inMemory();
    for (const char* name : {"A", "B", "C"}) AddOtherCallType(*three, name);
    DeleteOtherCallType(*three, 3);
    EXPECT_EQ(GetNumOtherCallTypes(*three), 3);
    EXPECT_EQ(AddOtherCallType(*three, "D"), 3);
    EXPECT_EQ(GetNumOtherCallTypes(*three), 3);
    EXPECT_THAT(LoadOtherCallTypes(*three).names, ElementsAre("A", "B", "D"));
}

TEST(CallTypes, RegisteringAndDisplayNames) {
    auto store = ConfigStore::inMemory();
    const int slot = AddOtherCallType(*store, "Mobile");
    SetPhoneEntryCallType(*store, "Home ISP", "Local Call");
    SetPhoneEntryCallType(*store, "Phone", OtherCallTypeKey(slot));
    EXPECT_TRUE(IsPhoneEntryRegistered(*store, "Home ISP"));
    // Entry names are found regardless of case.
    EXPECT_EQ(GetPhoneEntryCallType(*store, "home isp"), "Local Call");
    EXPECT_FALSE(IsPhoneEntryRegistered(*store, "Unknown"));
    EXPECT_EQ(GetCallTypeDisplayName(*store, "Local Call"), "Local Call");
    // A standard key is its own display name, while an other key shows the name held in its slot.
    EXPECT_EQ(GetCallTypeDisplayName(*store, "Other Call 1"), "Mobile");
    EXPECT_EQ(GetCallTypeDisplayName(*store, ""), "");

    SetPhoneEntryCallType(*store, "Home ISP", "Free Call"); // re-registering overwrites
    EXPECT_EQ(GetPhoneEntryCallType(*store, "Home ISP"), "Free Call");
    UnregisterPhoneEntry(*store, "Home ISP");
    EXPECT_FALSE(IsPhoneEntryRegistered(*store, "Home ISP"));
    // An entry whose value is empty counts as not registered.
    store->writeString("Phone Entries", "Blank", "");
    EXPECT_FALSE(IsPhoneEntryRegistered(*store, "Blank"));
}

TEST(CallTypes, EntriesForACallTypeAndWhetherItIsInUse) {
    auto store = ConfigStore::inMemory();
    // The stale element shows that the list is cleared even when nothing is found and the call
    // returns false.
    std::vector<std::string> entries{"stale"};
    EXPECT_FALSE(GetPhoneEntriesForCallType(*store, "Local Call", entries));
    EXPECT_THAT(entries, IsEmpty());
    // Looking up entries must not create the key as a side effect.
    EXPECT_FALSE(store->keyExists(kEntries));

    AddOtherCallType(*store, "Mobile");
    SetPhoneEntryCallType(*store, "A", "Local Call");
    SetPhoneEntryCallType(*store, "B", "Other Call 1");
    SetPhoneEntryCallType(*store, "C", "Local Call");
    // Stored keys match regardless of case, so D is found together with B.
    SetPhoneEntryCallType(*store, "D", "other call 1");
    EXPECT_TRUE(GetPhoneEntriesForCallType(*store, "Local Call", entries));
    EXPECT_THAT(entries, ElementsAre("A", "C"));
    EXPECT_TRUE(GetPhoneEntriesForCallType(*store, "Mobile", entries));
    EXPECT_THAT(entries, ElementsAre("B", "D"));
    EXPECT_FALSE(GetPhoneEntriesForCallType(*store, "mobile", entries)); // display names: exact

    // Records which entries the callback is asked about: those registered to the call type in
    // question and no others. The callback's answer decides whether the type is in use.
    std::vector<std::string> asked;
    const auto onlyC = [&](const std::string& entry) {
        asked.push_back(entry);
        return entry == "C";
    };
    EXPECT_TRUE(IsCallTypeInUse(*store, "Local Call", onlyC));
    EXPECT_FALSE(IsCallTypeInUse(*store, "Mobile", onlyC));
    EXPECT_THAT(asked, ElementsAre("A", "C", "B", "D"));
    // Without a callback no entry counts as in use.
    EXPECT_FALSE(IsCallTypeInUse(*store, "Local Call", nullptr));
}

TEST(CallTypes, DeletingRemovesItsCostingsOnEveryLineAndItsRegistrations) {
    auto store = ConfigStore::inMemory();
    store->writeInt("", "NumPhoneLines", 4); // line 3 has no key at all
    AddOtherCallType(*store, "Mobile");
    AddOtherCallType(*store, "Premium");
    for (const char* line : {"PhoneLine1", "PhoneLine2", "PhoneLine4"}) {
        store->writeString(std::string(line) + "\\Costings\\Other Call 1", "Peak Rate", "0.1");
        store->writeString(std::string(line) + "\\Costings\\Other Call 2", "Peak Rate", "0.2");
    }
    // A line marked as deleted still has its costings removed.
    store->writeString("PhoneLine2", "Status", "Deleted");
    SetPhoneEntryCallType(*store, "A", "Other Call 2");
    SetPhoneEntryCallType(*store, "B", "OTHER CALL 2");
    SetPhoneEntryCallType(*store, "C", "Other Call 1");
    // Begins with the deleted key's text but is another slot, so this registration has to survive.
    SetPhoneEntryCallType(*store, "D", "Other Call 22");

    DeleteOtherCallType(*store, 2);
    EXPECT_TRUE(IsSpareSlot(*store, "Other Call 2"));
    // The count stays at 2: the slot is only marked spare, so that other slots keep their numbers.
    EXPECT_EQ(GetNumOtherCallTypes(*store), 2);
    for (const char* line : {"PhoneLine1", "PhoneLine2", "PhoneLine4"}) {
        EXPECT_THAT(store->enumerateSubkeys(std::string(kAppKeyPath) + line + "\\Costings"),
                    ElementsAre("Other Call 1"))
            << line;
    }
    // The walk over the four lines must not create the key of the missing one.
    EXPECT_FALSE(store->keyExists(std::string(kAppKeyPath) + "PhoneLine3"));
    std::vector<std::string> names;
    for (const auto& [name, key] : store->enumerateValues(kEntries)) names.push_back(name);
    EXPECT_THAT(names, ElementsAre("C", "D"));
    EXPECT_FALSE(IsPhoneEntryRegistered(*store, "A"));
}

// A rename changes just the name in the slot. Registrations and costings are filed under "Other
// Call 1", so they need no change, and the old name finds no entries afterwards.
TEST(CallTypes, RenamingKeepsRegistrationsAndSchedules) {
    auto store = ConfigStore::inMemory();
    store->writeInt("", "NumPhoneLines", 1);
    AddOtherCallType(*store, "Mobile");
    SetPhoneEntryCallType(*store, "Phone", "Other Call 1");
    store->writeString("PhoneLine1\\Costings\\Other Call 1", "Peak Rate", "0.5");

    RenameOtherCallType(*store, 1, "Cellular");
    EXPECT_EQ(GetPhoneEntryCallType(*store, "Phone"), "Other Call 1");
    EXPECT_EQ(GetCallTypeDisplayName(*store, GetPhoneEntryCallType(*store, "Phone")), "Cellular");
    EXPECT_EQ(store->readString("PhoneLine1\\Costings\\Other Call 1", "Peak Rate", ""), "0.5");
    std::vector<std::string> entries;
    EXPECT_TRUE(GetPhoneEntriesForCallType(*store, "Cellular", entries));
    EXPECT_FALSE(GetPhoneEntriesForCallType(*store, "Mobile", entries));
}

TEST(CallTypes, ARegistrationToAFreeSlotHasAnEmptyDisplayName) {
    // Slot 1 has no value, slot 2 holds "SpareSlot".
    auto store = ConfigStore::inMemory();
    store->writeInt("", "NumOtherCallTypes", 2);
    store->writeString("", "Other Call 2", "SpareSlot");
    store->writeString("Phone Entries", "Orphan", "Other Call 1");
    store->writeString("Phone Entries", "Freed", "Other Call 2");
    for (const char* entry : {"Orphan", "Freed"}) {
        EXPECT_EQ(GetCallTypeDisplayName(*store, GetPhoneEntryCallType(*store, entry)), "")
            << entry;
        EXPECT_EQ(GetOtherCallTypeName(*store, GetPhoneEntryCallType(*store, entry)), "") << entry;
    }
    std::vector<std::string> entries;
    EXPECT_TRUE(GetPhoneEntriesForCallType(*store, "", entries));
    // Both entries resolve to an empty name, so asking for the empty name finds them. The marker
    // text itself is never a display name, as the next check shows.
    EXPECT_THAT(entries, ElementsAre("Orphan", "Freed"));
    EXPECT_FALSE(GetPhoneEntriesForCallType(*store, "SpareSlot", entries));
}

} // namespace
} // namespace tollwick
