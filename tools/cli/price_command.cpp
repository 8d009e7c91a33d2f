// tollwick-cli price: what a call costs on the current phone line under the
// stored tariff of a call type, with its segments.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "costing/currency.h"
#include "costing/rate_schedule.h"
#include "costing/store_text.h"
#include "json_writer.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/datetime.h"
#include "platform/duration.h"
#include "platform/instant.h"
#include "store/config_store.h"

namespace tollwick::cli {
namespace {

constexpr const char* kUsage =
    "usage: tollwick-cli price --type KEY --start \"YYYY-MM-DD HH:MM:SS\" "
    "--end \"YYYY-MM-DD HH:MM:SS\" [--json]\n"
    "  times are local; a trailing Z or +HH:MM (\"2024-10-27 01:30:00+00:00\") "
    "gives one moment exactly\n"
    "  KEY: \"National Call\", \"Local Call\", \"Low Call\", \"Free Call\" "
    "or \"Other Call N\"\n";

constexpr const char* kTimeForm =
    "a time as YYYY-MM-DD HH:MM:SS, local, or followed by Z or +HH:MM";

// A call time: "YYYY-MM-DD HH:MM:SS" in local time (a time that occurs twice
// is the first of the two), or followed by "Z" or an offset from UTC
// ("+01:00", "-05:30") to name one moment exactly.
std::optional<Instant> ParseCallTime(const std::string& text) {
    // The whole text is tried as a plain local time first; only when that fails is it split into
    // 19 characters of wall time and a zone.
    if (const auto local = ParseIsoDateTime(text)) return InstantOfLocal(*local);
    constexpr size_t kDateTimeLength = 19;
    // With 19 characters or fewer there is no zone to read, and taking the zone by substr from
    // position 19 would throw on a shorter text.
    if (text.size() <= kDateTimeLength) return std::nullopt;
    const auto wall = ParseIsoDateTime(text.substr(0, kDateTimeLength));
    if (!wall) return std::nullopt;
    const std::string zone = text.substr(kDateTimeLength);
    if (zone == "Z") return InstantOfOffsetTime(*wall, 0);
    auto digit = [&zone](size_t i) { return zone[i] >= '0' && zone[i] <= '9'; };
    // The size test comes first because digit() indexes zone without a bounds check; the
    // conditions after it run only on exactly six characters.
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digit(1) || !digit(2) ||
        zone[3] != ':' || !digit(4) || !digit(5))
        return std::nullopt;
    const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
    const int minutes = (zone[4] - '0') * 10 + (zone[5] - '0');
    if (hours > 23 || minutes > 59) return std::nullopt;
    // The sign applies to hours and minutes together: "-05:30" gives -(5 * 3600 + 30 * 60) =
    // -19800 seconds, and "+01:00" gives 3600.
    const long long offset = (zone[0] == '-' ? -1 : 1) * (hours * 3600LL + minutes * 60LL);
    return InstantOfOffsetTime(*wall, offset);
}

// Why the key names no schedule, or nothing when it does.
std::optional<std::string> CheckCallTypeKey(ConfigStore& store, const std::string& key) {
    // Only keys that IsOtherCallTypeKey accepts are checked further; the rest pass at once. A slot
    // of zero or less means the key is not recognised, so that is ruled out before the store is
    // asked about the slot.
    if (!IsOtherCallTypeKey(key)) return std::nullopt;
    if (OtherCallTypeSlot(key) <= 0)
        return "unknown call type '" + key +
               "' (a standard name such as \"Local Call\", or \"Other Call N\")";
    if (IsSpareSlot(store, key)) return "call type '" + key + "' is not in use";
    return std::nullopt;
}

} // namespace

int RunPriceCommand(const Args& rest, std::ostream& out, std::ostream& err) {
    std::optional<std::string> type;
    std::optional<Instant> start, end;
    bool asJson = false;
    CommandArgs args("tollwick-cli price", kUsage);
    args.text("--type", type)
        .parsed("--start", kTimeForm, start, ParseCallTime)
        .parsed("--end", kTimeForm, end, ParseCallTime)
        .flag("--json", asJson);
    if (const auto status = args.read(rest, out, err)) return *status;
    if (!type) return args.fail(err, "missing --type KEY");
    if (!start) return args.fail(err, "missing --start \"YYYY-MM-DD HH:MM:SS\"");
    if (!end) return args.fail(err, "missing --end \"YYYY-MM-DD HH:MM:SS\"");

    const auto store = ConfigStore::openDefault(ConfigStore::Mode::ReadOnly);
    if (const auto problem = CheckCallTypeKey(*store, *type)) return args.fail(err, *problem);
    // A store never set up has no current line yet; start-up would make it line 1.
    std::string line = GetCurrentPhoneLine(*store, false);
    if (line.empty()) line = PhoneLineKey(1);

    RateSchedule schedule;
    schedule.LoadSchedule(*store, line, *type);
    schedule.BuildBandGrid();
    std::vector<CallSegment> segments;
    const float cost = schedule.PriceCall(*start, *end, &segments);

    if (asJson) {
        std::string text;
        JsonWriter json(text);
        json.beginObject()
            .key("cost")
            .number(cost)
            .key("currency")
            .string(CurrencyText(cost))
            .key("segments");
        WriteSegments(json, segments).endObject();
        out << text << '\n';
        return 0;
    }
    out << "cost\t" << CurrencyText(cost) << '\t' << AmountStoreText(cost) << '\n';
    for (const CallSegment& s : segments)
        out << BandName(s.band) << '\t' << FormatDuration(s.duration) << '\t'
            << AmountStoreText(s.cost) << '\n';
    return 0;
}

} // namespace tollwick::cli
