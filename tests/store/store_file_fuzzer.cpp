// Any bytes as a store file: parsing never crashes or hangs, and what it
// loads writes out as a file that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tollwick;
    KeyNode first("");
    ParseRegFile(std::string_view(reinterpret_cast<const char*>(data), size), first);
    const std::string written = FormatRegFile(first);
    KeyNode second("");
    if (!ParseRegFile(written, second).empty()) std::abort();
    if (FormatRegFile(second) != written) std::abort();
    return 0;
}
