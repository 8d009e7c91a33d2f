#include "platform/registry.h"

namespace tollwick {

// Linux keeps the settings in a file; there is no registry.
std::unique_ptr<Registry> OpenUserRegistry(std::string) { return nullptr; }

} // namespace tollwick
