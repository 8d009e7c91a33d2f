#include "platform/standard_streams.h"

namespace tollwick {

// POSIX streams never translate.
void UseBinaryStandardStreams() {}

} // namespace tollwick
