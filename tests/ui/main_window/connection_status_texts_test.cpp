// Texts of the Connection Status dialog that need no window.

#include <gtest/gtest.h>

#include <string>

#include "ui/main_window/connection_status_texts.h"

namespace tollwick {
namespace {

TEST(StatusCaptionTest, CutsNamesLongerThanFortyCharacters) {
    struct Case {
        std::string name;
        std::string caption;
    };
    const std::string forty(40, 'a');
    // "é" is two bytes: forty of them are eighty bytes but forty characters.
    std::string fortyAccented;
    for (int i = 0; i < 40; ++i) fortyAccented += "\xC3\xA9";
    const Case cases[] = {
        {"", ""},
        {forty, forty},
        {forty + "b", forty + "..."},
        {forty + "bcdef", forty + "..."},
        {fortyAccented, fortyAccented},
        {fortyAccented + "\xC3\xA9", fortyAccented + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusCaption(c.name), c.caption) << c.name;
}

TEST(DeviceTypeTextTest, OnlyTheFirstLetterIsACapital) {
    const std::pair<std::string, std::string> cases[] = {
        {"MODEM", "Modem"}, {"modem", "Modem"}, {"PPPoE", "Pppoe"},
        {"isdn", "Isdn"},   {"", ""},           {"x", "X"},
    };
    for (const auto& [type, text] : cases) EXPECT_EQ(DeviceTypeText(type), text) << type;
}

TEST(HoursLimitTextTest, WholeHoursOfTheLimitSpan) {
    EXPECT_EQ(HoursLimitText(TimeSpan::fromParts(0, 1, 0, 0)), "1");
    EXPECT_EQ(HoursLimitText(TimeSpan::fromParts(12, 12, 0, 0)), "300");
    // A span a hair short of a whole hour still counts it.
    EXPECT_EQ(HoursLimitText(TimeSpan{10.0 / 24.0 - 1e-12}), "10");
}

} // namespace
} // namespace tollwick
