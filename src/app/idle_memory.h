#pragma once
// Giving back what start-up used and a program waiting in the tray does not
// need.

namespace tollwick {

// Lets go of the font engines (their glyphs and the font files' mappings; a
// window opened later loads them again) and returns freed heap to the system.
// Run once the splash has gone and start-up's work is done.
void ReleaseStartUpMemory();

} // namespace tollwick
