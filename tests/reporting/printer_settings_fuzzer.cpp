// The printer settings reader never reads past its bytes, and what it reads
// is written back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "reporting/printer_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto settings = tollwick::DecodePrinterSettings(bytes);
    if (settings) {
        const auto again =
            tollwick::DecodePrinterSettings(tollwick::EncodePrinterSettings(*settings));
        if (!again || !(*again == *settings)) std::abort();
    }
    return 0;
}
