#pragma once
// The commands of tollwick-sim, the dial-up simulator. They change the state
// directory that the simulator backend reads on every poll.

#include <iosfwd>
#include <string>
#include <vector>

namespace tollwick::sim {

using Args = std::vector<std::string>;

// Exit status: 0 fine, 1 the state directory could not be used, 2 bad input.
int RunSim(const Args& args, std::ostream& out, std::ostream& err);

} // namespace tollwick::sim
