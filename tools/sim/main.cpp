/*
 * Hands the arguments after the program name to RunSim, on binary standard streams.
 */
#include <iostream>

#include "platform/standard_streams.h"
#include "sim_commands.h"

int main(int argc, char** argv) {
    tollwick::UseBinaryStandardStreams();
    return tollwick::sim::RunSim(tollwick::sim::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
