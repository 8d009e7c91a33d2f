#pragma once
// The length of a logged call. The log holds local start and end times, which
// across a clock change differ from the time that passed; the segments hold
// the seconds that were priced.

#include <vector>

#include "costing/call_segment.h"
#include "platform/datetime.h"

namespace tollwick {

// end - start, except for a call across a clock change: then the sum of its
// segments' lengths when they are sound, else the seconds that passed between
// the local times (an end that reads earlier than the start being the second
// reading of a repeated time).
TimeSpan CallDuration(DateTime start, DateTime end, const std::vector<CallSegment>& segments);

} // namespace tollwick
