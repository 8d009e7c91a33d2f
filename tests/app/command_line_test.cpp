/*
 * Feeds argument lists to ParseCommandLine and checks suppressSplash alone. The flag needs a
 * leading / or a single -, matches whole words in any letter case, and still counts when other
 * arguments follow it.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace tollwick {
namespace {

struct Case {
    std::vector<std::string> arguments;
    bool suppressSplash;
};

TEST(CommandLineTest, OnlyEmbeddingAndAutomationFlagsSuppressTheSplash) {
    const Case cases[] = {
        {{}, false},
        {{"/embedding"}, true},
        {{"-Automation"}, true},
        {{"-AUTOMATION"}, true},
        {{"/EmBeDdInG", "file.txt"}, true},
        {{"Embedding"}, false},   // not a flag: no leading / or -
        {{"--Embedding"}, false}, // the flag is "-Embedding"
        {{"/Embed"}, false},
        {{"/"}, false},
        {{"-x", "/help", "report.log"}, false},
    };
    for (const Case& c : cases) {
        // The joined arguments name the failing row, since every row shares one expectation.
        std::string shown;
        for (const auto& a : c.arguments) shown += a + " ";
        EXPECT_EQ(ParseCommandLine(c.arguments).suppressSplash, c.suppressSplash) << shown;
    }
}

} // namespace
} // namespace tollwick
