#pragma once
// The phone entries seen connecting in this run while not registered to a
// call type, in the order first seen, each once. Never stored.

#include <cstddef>
#include <string>
#include <vector>

namespace tollwick {

class UnregisteredEntries {
public:
    // Appends the name unless it is already listed (exact, case-sensitive).
    // True when it was appended.
    bool add(const std::string& name);
    bool contains(const std::string& name) const;
    std::size_t size() const { return names_.size(); }
    bool empty() const { return names_.empty(); }
    // The element at the index; the index must be below size().
    const std::string& at(std::size_t index) const { return names_.at(index); }
    // Removes the element at the index; an index out of range does nothing.
    void remove(std::size_t index);

    std::size_t GetUnregisteredCount() const { return names_.size(); }
    // The element at the index; empty text when the index is not below the count.
    std::string GetUnregisteredEntry(std::size_t index) const;
    // Removes the first element equal to the name (case-sensitive), if any.
    void RemoveUnregisteredEntry(const std::string& name);

private:
    std::vector<std::string> names_;
};

} // namespace tollwick
