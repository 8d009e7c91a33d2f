/*
 * Writes a text to stderr by its length and flushes at once.
 */
#include "platform/standard_error.h"

#include <cstdio>

namespace tollwick {

void WriteStandardError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace tollwick
