/*
 * Keeps handles and warning flags in two parallel vectors indexed by slot number. Neither shrinks:
 * Release only zeroes the handle, so other slots keep their numbers and Assign can fill the gap.
 */
#include "monitor/connection_slots.h"

namespace tollwick {

ConnectionHandle ConnectionSlots::Handle(std::size_t slot) const {
    return slot < handles_.size() ? handles_[slot] : 0;
}

bool ConnectionSlots::IsWarned(std::size_t slot) const {
    return slot < warned_.size() && warned_[slot] != 0;
}

void ConnectionSlots::SetWarned(std::size_t slot, bool warned) {
    if (slot < warned_.size()) warned_[slot] = warned ? 1 : 0;
}

std::size_t ConnectionSlots::Assign(ConnectionHandle handle) {
    for (std::size_t slot = 0; slot < handles_.size(); ++slot) {
        if (handles_[slot] == 0) {
            handles_[slot] = handle;
            // A reused slot may still carry its earlier connection's flag, since Release leaves it
            // as it was.
            warned_[slot] = 0;
            return slot;
        }
    }
    handles_.push_back(handle);
    warned_.push_back(0);
    return handles_.size() - 1;
}

std::optional<std::size_t> ConnectionSlots::Find(ConnectionHandle handle) const {
    // 0 marks a free slot, so searching for it would match one.
    if (handle == 0) return std::nullopt;
    for (std::size_t slot = 0; slot < handles_.size(); ++slot)
        if (handles_[slot] == handle) return slot;
    return std::nullopt;
}

std::optional<std::size_t> ConnectionSlots::Release(ConnectionHandle handle) {
    std::optional<std::size_t> slot = Find(handle);
    if (slot) handles_[*slot] = 0;
    return slot;
}

} // namespace tollwick
