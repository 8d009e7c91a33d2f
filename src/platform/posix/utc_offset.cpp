#include <ctime>

#include "platform/instant.h"

namespace tollwick {

long long UtcOffsetAt(Instant t) {
    const std::time_t value = static_cast<std::time_t>(t.seconds);
    std::tm tm{};
    if (!localtime_r(&value, &tm)) return 0;
    return tm.tm_gmtoff;
}

bool UseSystemTimeZoneNamed(const std::string&) { return false; }

} // namespace tollwick
