/*
 * Checks ParseCommandLine with one table: each row holds the arguments and the three flags
 * expected from them, and a single loop parses each row and compares the flags one by one.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace tollwick {
namespace {

struct Case {
    std::vector<std::string> arguments;
    bool suppressSplash;
    bool showHelp = false;
    bool showVersion = false;
};

TEST(CommandLineTest, EmbeddingAndAutomationSuppressTheSplashHelpAndVersionAnswer) {
    // A row that stops after its second value expects neither help nor version, as those two
    // members default to false. The embedding flag matches in any letter case, but --HELP does not
    // count as --help.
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
        {{"--help"}, false, true},
        {{"-h", "/Embedding"}, true, true},
        {{"--version"}, false, false, true},
        {{"--HELP", "/version", "-version", "help"}, false},
    };
    for (const Case& c : cases) {
        // The joined arguments label a failure, as a row has no name of its own.
        std::string shown;
        for (const auto& a : c.arguments) shown += a + " ";
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.suppressSplash, c.suppressSplash) << shown;
        EXPECT_EQ(line.showHelp, c.showHelp) << shown;
        EXPECT_EQ(line.showVersion, c.showVersion) << shown;
    }
}

} // namespace
} // namespace tollwick
