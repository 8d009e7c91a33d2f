#pragma once
// Giving memory back to the system.

namespace tollwick {

// Returns freed heap memory to the system (after a large load is dropped).
void ReturnFreedMemory();

} // namespace tollwick
