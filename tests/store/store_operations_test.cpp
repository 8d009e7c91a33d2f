/*
 * Checks the settings loader and the two delete operations, with a fresh in-memory store in each
 * test so that no state passes between them. The tests write with paths relative to the
 * application key and check keys with full paths that begin with kApp. The delete tests also check
 * that a neighbouring line or call type survives.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/general_settings.h"
#include "store/store_operations.h"
#include "store_fixture.h"

namespace tollwick {
namespace {

using test::kApp;
using ::testing::ElementsAre;

TEST(GeneralSettings, DefaultsOnAnEmptyStoreAndCreatesTheSection) {
    auto store = ConfigStore::inMemory();
    const GeneralSettings s = LoadSettings(*store);
    EXPECT_EQ(s.showMsg, 0);
    EXPECT_EQ(s.autoPurge, 1);
    EXPECT_EQ(s.maxLog, 500);
    // Nothing has been written yet, so the load alone must have created the key.
    EXPECT_TRUE(store->keyExists(kApp + "Settings"));

    // Each value differs from its default, so a loader that ignored the store would fail below.
    store->writeInt("Settings", "ShowMsg", 1);
    store->writeInt("Settings", "AutoPurge", 0);
    store->writeInt("Settings", "MaxLog", 50);
    const GeneralSettings t = LoadSettings(*store);
    EXPECT_EQ(t.showMsg, 1);
    EXPECT_EQ(t.autoPurge, 0);
    EXPECT_EQ(t.maxLog, 50);
}

TEST(StoreOperations, DeleteAppSubkeyRemovesALineWithAllItsCostings) {
    auto store = ConfigStore::inMemory();
    store->writeString("PhoneLine2", "", "Cable");
    for (const char* type :
         {"National Call", "Local Call", "Low Call", "Free Call", "Other Call 1"}) {
        store->writeString(std::string("PhoneLine2\\Costings\\") + type, "Peak Rate", "0.1");
        store->writeInt(std::string("PhoneLine2\\Costings\\") + type, "NumPeakTimeRanges", 1);
    }
    store->writeString("PhoneLine1", "", "BT");
    DeleteAppSubkey(*store, "PhoneLine2");
    EXPECT_FALSE(store->keyExists(kApp + "PhoneLine2"));
    EXPECT_THAT(store->enumerateSubkeys(kApp), ElementsAre("PhoneLine1"));

    // An empty name must not resolve to the application key itself, which would take PhoneLine1
    // with it.
    for (const char* name : {"", "\\", "Missing"}) DeleteAppSubkey(*store, name);
    EXPECT_TRUE(store->keyExists(kApp + "PhoneLine1"));
}

TEST(StoreOperations, DeleteCallTypeCostingsTouchesOnlyThatCallTypeOnThatLine) {
    auto store = ConfigStore::inMemory();
    store->writeString("PhoneLine1\\Costings\\Other Call 2", "Peak Rate", "0.1");
    store->writeString("PhoneLine1\\Costings\\Local Call", "Peak Rate", "0.2");
    store->writeString("PhoneLine2\\Costings\\Other Call 2", "Peak Rate", "0.3");
    store->writeString("PhoneLine3", "", "No costings");

    // The lower-case name has to match the stored Other Call 2.
    DeleteCallTypeCostings(*store, "PhoneLine1", "other call 2");
    EXPECT_THAT(store->enumerateSubkeys(kApp + "PhoneLine1\\Costings"), ElementsAre("Local Call"));
    EXPECT_TRUE(store->keyExists(kApp + "PhoneLine2\\Costings\\Other Call 2"));

    // This line has no Costings key, and deleting from it must not create one.
    DeleteCallTypeCostings(*store, "PhoneLine3", "Other Call 2");
    EXPECT_FALSE(store->keyExists(kApp + "PhoneLine3\\Costings"));
    EXPECT_EQ(store->readString("PhoneLine3", "", ""), "No costings");
    // With either name empty the call must delete nothing.
    DeleteCallTypeCostings(*store, "", "Other Call 2");
    DeleteCallTypeCostings(*store, "PhoneLine2", "");
    EXPECT_TRUE(store->keyExists(kApp + "PhoneLine2\\Costings\\Other Call 2"));
}

} // namespace
} // namespace tollwick
