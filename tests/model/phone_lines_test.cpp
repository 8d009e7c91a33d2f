/*
 * Checks how phone lines are kept as numbered slots in the configuration store: first start,
 * repair of the current line, deletion, lookup and reuse of slots. A deleted line keeps its slot
 * and name until it is discarded; discarding renames it to SpareSlot, and only then can the slot
 * be handed out again. Most cases build a store in memory with StoreWithLines, while the
 * first-start case goes through a real file to show that the result persists.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/phone_lines.h"
#include "store/general_settings.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

using ::testing::ElementsAre;

const std::string kApp(kAppKeyPath);

// Slots given as (name, status); a null status writes no "Status" value.
std::unique_ptr<ConfigStore>
StoreWithLines(std::initializer_list<std::pair<const char*, const char*>> lines) {
    auto store = ConfigStore::inMemory();
    int slot = 0;
    for (const auto& [name, status] : lines) {
        // Slots are numbered from 1, so after the loop this is also the line count.
        ++slot;
        store->writeString(PhoneLineKey(slot), "", name);
        if (status) store->writeString(PhoneLineKey(slot), "Status", status);
    }
    store->writeInt("", "NumPhoneLines", slot);
    store->writeString("", "CurrentPhoneLine", "PhoneLine1");
    return store;
}

TEST(PhoneLines, FirstStartMakesLineBtCurrentAndItIsStored) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    {
        // The store is destroyed at the end of this block, so the checks below see only what
        // reached the file.
        auto store = ConfigStore::openFile(path);
        LoadSettings(*store);
        InitialisePhoneLines(*store);
    }
    auto store = ConfigStore::openFile(path);
    EXPECT_THAT(store->enumerateSubkeys(kApp), ElementsAre("Settings", "PhoneLine1"));
    EXPECT_EQ(GetNumPhoneLines(*store), 1);
    // The flag picks the form of the answer: false gives the slot's key, true the line's name.
    EXPECT_EQ(GetCurrentPhoneLine(*store, false), "PhoneLine1");
    EXPECT_EQ(GetCurrentPhoneLine(*store, true), "BT");
    // Getting the fallback back shows that no status was written; the -1 below does the same for
    // the deleted count.
    EXPECT_EQ(store->readString("PhoneLine1", "Status", "none"), "none");
    EXPECT_EQ(store->readInt("", "NumDeletedLines", -1), -1);
    EXPECT_FALSE(IsLineDeleted(*store, "PhoneLine1"));
}

TEST(PhoneLines, StartUpOnlyMendsAMissingCurrentLine) {
    auto store = StoreWithLines({{"BT", nullptr}, {"Cable", "In Use"}});
    // Slot 2 is current here so that an unwanted reset to PhoneLine1 would show.
    store->writeString("", "CurrentPhoneLine", "PhoneLine2");
    InitialisePhoneLines(*store);
    EXPECT_EQ(GetCurrentPhoneLine(*store, true), "Cable");
    EXPECT_EQ(GetNumPhoneLines(*store), 2);

    // An empty value counts as missing. The repair picks PhoneLine1 and leaves the count and the
    // names alone.
    store->writeString("", "CurrentPhoneLine", "");
    InitialisePhoneLines(*store);
    EXPECT_EQ(GetCurrentPhoneLine(*store, false), "PhoneLine1");
    EXPECT_EQ(GetNumPhoneLines(*store), 2);
    EXPECT_EQ(GetPhoneLineName(*store, 2), "Cable");
}

TEST(PhoneLines, DeletedStatusIsExact) {
    auto store =
        StoreWithLines({{"A", "Deleted"}, {"B", "deleted"}, {"C", "In Use"}, {"D", nullptr}});
    EXPECT_TRUE(IsLineDeleted(*store, "PhoneLine1"));
    // PhoneLine9 has no key at all, which also reads as not deleted.
    for (const char* key : {"PhoneLine2", "PhoneLine3", "PhoneLine4", "PhoneLine9"})
        EXPECT_FALSE(IsLineDeleted(*store, key)) << key;
}

TEST(PhoneLines, FindDeletedLineIgnoresCaseAndPrefersTheLowestSlot) {
    auto store = StoreWithLines({{"BT", nullptr},
                                 {"Cable", "In Use"},
                                 {"Old Co", "Deleted"},
                                 {"OLD CO", "Deleted"},
                                 {"Cable", "Deleted"}});
    EXPECT_EQ(FindDeletedLine(*store, "old co"), 3);
    EXPECT_EQ(FindDeletedLine(*store, "Cable"), 5); // the line in use is not a deleted one
    EXPECT_EQ(FindDeletedLine(*store, "BT"), -1);
    EXPECT_EQ(FindDeletedLine(*store, "Nobody"), -1);
}

TEST(PhoneLines, FreeSlotIsDeletedAndNamedSpareSlotElseANewOne) {
    auto store = StoreWithLines(
        {{"BT", nullptr}, {"SpareSlot", "In Use"}, {"Gone", "Deleted"}, {"spareslot", "Deleted"}});
    // No slot meets both conditions: 2 is in use, 3 still has a real name, and 4 differs in case.
    // A fifth is therefore made, and the count rises from 4 to 5.
    EXPECT_EQ(GetFreeLineSlot(*store), 5);
    EXPECT_EQ(GetNumPhoneLines(*store), 5);

    store->writeString(PhoneLineKey(3), "", "SpareSlot");
    // Slot 3 now has both marks and is reused, so the count stays at 5.
    EXPECT_EQ(GetFreeLineSlot(*store), 3);
    EXPECT_EQ(GetNumPhoneLines(*store), 5);
}

TEST(PhoneLines, DiscardingALineRemovesItsSchedulesAndFreesTheSlot) {
    auto store = StoreWithLines({{"BT", nullptr}, {"Old Co", "Deleted"}});
    store->writeString("PhoneLine2\\Costings\\Local Call", "Peak Rate", "0.3");
    store->writeString("PhoneLine2\\Costings", "Last Viewed Call Type", "Local Call");

    DiscardDeletedLine(*store, 2);
    // The whole Costings key goes, so a line that later takes the slot inherits no rates.
    EXPECT_FALSE(store->keyExists(kApp + "PhoneLine2\\Costings"));
    EXPECT_EQ(GetPhoneLineName(*store, 2), "SpareSlot");
    EXPECT_TRUE(IsLineDeleted(*store, "PhoneLine2"));
    EXPECT_EQ(FindDeletedLine(*store, "Old Co"), -1);
    EXPECT_EQ(GetFreeLineSlot(*store), 2);
    EXPECT_EQ(GetNumPhoneLines(*store), 2);
}

} // namespace
} // namespace tollwick
