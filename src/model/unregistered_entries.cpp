/*
 * Keeps a list of names in the order they were added, searching it before each append so that no
 * name appears twice; removals that find nothing leave it unchanged.
 */
#include "model/unregistered_entries.h"

#include <algorithm>

namespace tollwick {

bool UnregisteredEntries::add(const std::string& name) {
    if (contains(name)) return false;
    names_.push_back(name);
    return true;
}

bool UnregisteredEntries::contains(const std::string& name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

void UnregisteredEntries::remove(std::size_t index) {
    if (index < names_.size()) names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string UnregisteredEntries::GetUnregisteredEntry(std::size_t index) const {
    return index < names_.size() ? names_[index] : std::string();
}

void UnregisteredEntries::RemoveUnregisteredEntry(const std::string& name) {
    // Since add admits no duplicates, the first match is also the only one.
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it != names_.end()) names_.erase(it);
}

} // namespace tollwick
