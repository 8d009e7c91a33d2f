/*
 * Passes the arguments after the program name to RunSim and returns its status.
 */
#include <iostream>

#include "sim_commands.h"

int main(int argc, char** argv) {
    return tollwick::sim::RunSim(tollwick::sim::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
