/*
 * Adopts the environment's locale, then runs RunCli on the arguments.
 */
#include <clocale>
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    return tollwick::cli::RunCli(tollwick::cli::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
