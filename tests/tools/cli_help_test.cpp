/*
 * Runs the command line in process through RunCli, with string streams standing in for stdout and
 * stderr, and checks exit codes and which stream each text lands on.
 */
#include <gtest/gtest.h>
#include <sstream>

#include "commands.h"

namespace tollwick::cli {
namespace {

TEST(Cli, HelpListsTheCommandsAndBadCommandsExitTwo) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"--help"}, out, err), 0);
    for (const char* command :
         {"price", "log dump", "log check", "log repair", "report", "--version"})
        EXPECT_NE(out.str().find(command), std::string::npos) << command;

    std::ostringstream out2, err2;
    EXPECT_EQ(RunCli({"frobnicate"}, out2, err2), 2);
    EXPECT_NE(err2.str().find("unknown command 'frobnicate'"), std::string::npos);
    EXPECT_EQ(out2.str(), "");

    std::ostringstream out3, err3;
    EXPECT_EQ(RunCli({}, out3, err3), 2);
}

TEST(Cli, OutputThatCannotBeWrittenIsAFailureWithAMessage) {
    for (const Args& args : {Args{"--version"}, Args{"--help"}, Args{"report", "--help"}}) {
        std::ostringstream out, err;
        // A stream already in the bad state drops what is written to it, so the failure shows only
        // in the stream's state and has to be reported through err.
        out.setstate(std::ios::badbit);
        EXPECT_EQ(RunCli(args, out, err), 2) << args.back();
        EXPECT_NE(err.str().find("tollwick-cli: cannot write the output"), std::string::npos)
            << err.str();
    }
}

} // namespace
} // namespace tollwick::cli
