// Stored schedule texts are outside input: whatever the store holds, loading,
// painting, pricing, the limit totals and the currency text must stay defined.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "costing/currency.h"
#include "costing/rate_schedule.h"
#include "costing/store_text.h"
#include "store/config_store.h"

using namespace tollwick;

// Splits the input at newlines into twelve fields and runs them through a schedule's whole life:
// stored texts, load, an added range, pricing, totals, save and currency text. No result is
// compared, so a run fails just by crashing or by a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    size_t pos = 0;
    while (fields.size() < 12) {
        const size_t next = input.find('\n', pos);
        fields.emplace_back(
            input.substr(pos, next == std::string_view::npos ? input.size() - pos : next - pos));
        if (next == std::string_view::npos) break;
        // After a final newline pos equals the input size, which substr still accepts, so the last
        // field is then empty.
        pos = next + 1;
    }
    // Short inputs are padded with empty texts, so the fixed indexes up to 11 below exist for any
    // input.
    fields.resize(12);

    auto store = ConfigStore::inMemory();
    const std::string section = ScheduleSection("PhoneLine1", "Local Call");
    store->writeString(section, "Peak Rate", fields[0]);
    store->writeString(section, "MinCallCost", fields[1]);
    store->writeString(section, "TotalHours", fields[2]);
    store->writeString(section, "TotalCost", fields[3]);
    store->writeInt(section, "NumPeakTimeRanges", 3);
    store->writeString(section, "Peak Rate Range1", fields[4]);
    store->writeString(section, "Peak Rate Range2", fields[5]);
    store->writeString(section, "Peak Rate Range3", fields[6]);
    store->writeInt(section, "LimitType", 2);
    store->writeInt(section, "CostRateLimitFlags",
                    static_cast<int32_t>(ReadRangeStoreText(fields[7])));

    RateSchedule schedule;
    schedule.LoadSchedule(*store, "PhoneLine1", "Local Call");
    schedule.BuildBandGrid();
    const TimeRange drawn = TimeRange::fromPacked(ReadRangeStoreText(fields[8]));
    // The mask keeps the band number within 0 to 3, the four bands, while the range itself goes in
    // as drawn. A start day of 6 gives band 2.
    schedule.AddRange(static_cast<RateBand>(drawn.startDay & 3), drawn);
    schedule.BuildBandGrid();

    const double startDays = ReadAmountStoreText(fields[9]);
    // Pricing walks a call's half hours: calls of centuries would only make each
    // run slow, so lengths wrap at about 400 days (non-finite ones stay).
    double length = ReadAmountStoreText(fields[10]);
    if (std::isfinite(length)) length = std::fmod(length, 4.0e6);
    // A field of "500" starts the call half a day after day 46000. A negative length survives
    // fmod, so the end may lie before the start.
    const DateTime start = DateTime::fromDate(46000.0 + startDays / 1000.0);
    const DateTime end = start + TimeSpan{length / 10000.0};
    std::vector<CallSegment> segments;
    const float cost = schedule.PriceCall(start, end, &segments);
    // Both totals take the segments that PriceCall filled in, so pricing has to come first.
    schedule.AddCallToCostTotal(segments, *store, "PhoneLine1", "Local Call", true);
    schedule.AddCallToHoursTotal(segments, *store, "PhoneLine1", "Local Call", true);
    schedule.SaveSchedule(*store, "PhoneLine1", "Local Call");

    const std::string text = FormatCurrency(cost, MonetaryConventions::plain());
    ReadAmountText(text, ".");
    // The field's own first two characters serve as the second argument, so that argument varies
    // with the input and may be empty.
    ReadAmountText(fields[11], fields[11].substr(0, 2));
    return 0;
}
