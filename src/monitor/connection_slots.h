#pragma once
// The application's connection slots: one per connection reported as new,
// with its limit-warning flag. A connection keeps its slot number from its
// new-connection report to its disconnection report; freed slots are reused,
// lowest number first.

#include <cstddef>
#include <optional>
#include <vector>

#include "monitor/active_connection.h"

namespace tollwick {

class ConnectionSlots {
public:
    std::size_t Count() const { return handles_.size(); }
    // 0 marks a free slot.
    ConnectionHandle Handle(std::size_t slot) const;
    bool IsWarned(std::size_t slot) const;
    void SetWarned(std::size_t slot, bool warned);

    // Gives the handle the lowest free slot (or a new one) with its flag cleared.
    std::size_t Assign(ConnectionHandle handle);
    // The slot holding the handle, if any.
    std::optional<std::size_t> Find(ConnectionHandle handle) const;
    // Frees the slot holding the handle; its number, or nothing when none held it.
    std::optional<std::size_t> Release(ConnectionHandle handle);

private:
    std::vector<ConnectionHandle> handles_;
    std::vector<unsigned> warned_;
};

} // namespace tollwick
