/*
 * Sets up the standard streams and the locale before any command can write, then passes RunCli the
 * arguments without argv[0].
 */
#include <clocale>
#include <iostream>

#include "commands.h"
#include "platform/locale_text.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
    tollwick::UseBinaryStandardStreams();
    tollwick::UseUserLocale();
    return tollwick::cli::RunCli(tollwick::cli::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
