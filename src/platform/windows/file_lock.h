#pragma once
// The lock that writers of a shared file take: Windows byte-range locks are
// mandatory, so the range lies past any end the file will reach and readers
// of the content are never kept out.

#include <windows.h>

namespace tollwick::win {

// Waits for the exclusive lock (or, without wait, fails at once when it is
// held); shared for a look that only asks whether a writer holds it.
bool LockForWriting(HANDLE file, bool wait, bool shared = false);
void Unlock(HANDLE file);

} // namespace tollwick::win
