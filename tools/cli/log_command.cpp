#include <ostream>

#include "commands.h"

namespace tollwick::cli {

int RunLogCommand(const Args&, std::ostream&, std::ostream& err) {
    err << "tollwick-cli: 'log' is not built yet\n";
    return 2;
}

} // namespace tollwick::cli
