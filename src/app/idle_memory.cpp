/*
 * Fonts go first, so that their freed memory is returned too.
 */
#include "app/idle_memory.h"

#include <QFont>

#include "platform/memory.h"

namespace tollwick {

void ReleaseStartUpMemory() {
    QFont::cleanup();
    ReturnFreedMemory();
}

} // namespace tollwick
