// Counts in the store that claim far more slots than the store holds: every
// pass over the slots costs only what is there, finds what is there and
// creates nothing on the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/call_types.h"
#include "model/phone_lines.h"

namespace tollwick {
namespace {

using ::testing::ElementsAre;

// Full path of the application key. keyExists and enumerateSubkeys are given this prefix, while
// the reads and writes name their keys relative to it.
const std::string kApp(kAppKeyPath);

TEST(DamagedCounts, PassesOverSlotsCostOnlyWhatTheStoreHolds) {
    struct Case {
        int32_t count;
        // A new slot takes the number after the count, so 1000000 gives 1000001. 0x7fffffff has no
        // int32_t successor, so the answer has to be -1 rather than an overflowed number.
        int newLineSlot; // GetFreeLineSlot once no slot is free
    };
    for (const Case c : {Case{1000000, 1000001}, Case{0x7fffffff, -1}}) {
        SCOPED_TRACE(c.count);
        auto store = ConfigStore::inMemory();
        store->writeInt("", "NumOtherCallTypes", c.count);
        store->writeString("", "Other Call 1", "Mobile");
        store->writeString("", "Other Call 2", "SpareSlot");
        store->writeString("", "Other Call 5", "Premium");
        // Only the exact spelling of a slot name counts. The leading zero must not be read as slot
        // 7, so this value is absent from the expected lists.
        store->writeString("", "Other Call 07", "not a slot's name");
        store->writeInt("", "NumPhoneLines", c.count);
        store->writeInt("", "NumDeletedLines", c.count);
        store->writeString("PhoneLine1", "", "BT");
        store->writeString("PhoneLine3", "", "Old");
        store->writeString("PhoneLine3", "Status", "Deleted");
        store->writeString("PhoneLine4", "", "SpareSlot");
        store->writeString("PhoneLine4", "Status", "Deleted");
        for (const char* line : {"PhoneLine1", "PhoneLine3"})
            store->writeString(std::string(line) + "\\Costings\\Other Call 5", "Peak Rate", "0.1");

        const OtherCallTypes types = LoadOtherCallTypes(*store);
        EXPECT_THAT(types.names, ElementsAre("Mobile", "Premium"));
        EXPECT_THAT(types.slots, ElementsAre(1, 5));
        // Slot 2 holds SpareSlot and is reused, so the stored count stays as it was.
        EXPECT_EQ(AddOtherCallType(*store, "New"), 2);
        EXPECT_EQ(GetNumOtherCallTypes(*store), c.count);

        EXPECT_THAT(ExistingPhoneLineSlots(*store), ElementsAre(1, 3, 4));
        EXPECT_EQ(FindDeletedLine(*store, "OLD"), 3);
        EXPECT_EQ(FindDeletedLine(*store, "Missing"), -1);
        EXPECT_EQ(GetFreeLineSlot(*store), 4);
        // The claim is cut down to the three line keys that exist, whatever their status.
        EXPECT_EQ(GetNumDeletedLines(*store), 3);

        DeleteOtherCallType(*store, 5);
        EXPECT_FALSE(store->keyExists(kApp + "PhoneLine1\\Costings\\Other Call 5"));
        EXPECT_FALSE(store->keyExists(kApp + "PhoneLine3\\Costings\\Other Call 5"));

        // Renaming slot 4 takes away the last free slot, so the next request has to go past the
        // count.
        store->writeString("PhoneLine4", "", "Reused");
        EXPECT_EQ(GetFreeLineSlot(*store), c.newLineSlot);
        // No pass made a key for a slot that was not there.
        EXPECT_THAT(store->enumerateSubkeys(kApp),
                    ElementsAre("PhoneLine1", "PhoneLine3", "PhoneLine4"));
    }
}

TEST(DamagedCounts, DeletedLinesCountStaysWithinTheSlots) {
    auto store = ConfigStore::inMemory();
    EXPECT_EQ(GetNumDeletedLines(*store), 0);
    store->writeInt("", "NumPhoneLines", 2);
    store->writeString("PhoneLine1", "", "BT");
    store->writeString("PhoneLine2", "", "Old");
    // The result is clamped between 0 and the number of lines: with two lines, 9 gives 2 and -5
    // gives 0.
    for (const auto& [stored, expected] : {std::pair{1, 1}, {2, 2}, {9, 2}, {-5, 0}}) {
        store->writeInt("", "NumDeletedLines", stored);
        EXPECT_EQ(GetNumDeletedLines(*store), expected) << stored;
    }
}

} // namespace
} // namespace tollwick
