#include "platform/memory.h"

#include <malloc.h>

namespace tollwick {

void ReturnFreedMemory() { _heapmin(); }

} // namespace tollwick
