/*
 * Exercises a list of entry names that keeps first-seen order and refuses exact duplicates. Names
 * compare case-sensitively, and an index past the end is harmless: reading gives an empty string
 * and removing does nothing.
 */
#include <gtest/gtest.h>

#include "model/unregistered_entries.h"

namespace tollwick {
namespace {

TEST(UnregisteredEntries, EachNameOnceInTheOrderFirstSeen) {
    UnregisteredEntries list;
    EXPECT_TRUE(list.add("Home"));
    EXPECT_TRUE(list.add("Work"));
    EXPECT_FALSE(list.add("Home"));
    EXPECT_TRUE(list.add("home")); // case-sensitive
    ASSERT_EQ(list.GetUnregisteredCount(), 3u);
    EXPECT_EQ(list.GetUnregisteredEntry(0), "Home");
    EXPECT_EQ(list.GetUnregisteredEntry(2), "home");
    EXPECT_EQ(list.GetUnregisteredEntry(3), "");
    EXPECT_TRUE(list.contains("Work"));
    EXPECT_FALSE(list.contains("WORK"));
}

TEST(UnregisteredEntries, RemovingByNameOrIndex) {
    UnregisteredEntries list;
    for (const char* name : {"A", "B", "C", "D"}) list.add(name);
    // Differs in case from the stored name, so nothing is removed.
    list.RemoveUnregisteredEntry("b");
    EXPECT_EQ(list.size(), 4u);
    list.RemoveUnregisteredEntry("B");
    EXPECT_EQ(list.size(), 3u);
    list.remove(7);
    // The list is A, C, D at this point; removing the first shifts the others down.
    list.remove(0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0), "C");
    EXPECT_EQ(list.at(1), "D");
    EXPECT_TRUE(list.add("B")); // removed names can come back
}

} // namespace
} // namespace tollwick
