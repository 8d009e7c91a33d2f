#include <ostream>

#include "commands.h"

namespace tollwick::cli {

int RunPriceCommand(const Args&, std::ostream&, std::ostream& err) {
    err << "tollwick-cli: 'price' is not built yet\n";
    return 2;
}

} // namespace tollwick::cli
