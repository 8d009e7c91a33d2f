/*
 * Supplies band names that also form store value names, so changing a text here changes which
 * stored rates and ranges are found.
 */
#include "costing/rate_band.h"

namespace tollwick {

std::string_view BandName(uint8_t band) {
    static constexpr std::string_view kNames[kBandCount] = {"Peak Rate", "Off Peak Rate",
                                                            "Weekend Rate", "Other Rate"};
    return band < kBandCount ? kNames[band] : std::string_view();
}

std::string_view BandName(RateBand band) { return BandName(static_cast<uint8_t>(band)); }

} // namespace tollwick
