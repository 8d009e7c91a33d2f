/*
 * Loads, paints, rebuilds and saves the weekly tariff of a call type in a ConfigStore. The
 * timetable lives in three forms: the range log, which keeps painting order, the band grid with
 * one cell per half hour, and the per-band lists that go to the store. Loading fills the log and
 * the lists, painting turns the log into the grid, and saving derives the lists again from the
 * grid. A range added to the log therefore reaches neither BandAt nor the store until
 * BuildBandGrid has run.
 */
#include "costing/rate_schedule.h"

#include <cmath>
#include <string>

#include "costing/limit_period.h"
#include "costing/pricing.h"
#include "costing/store_text.h"
#include "platform/standard_error.h"
#include "store/config_store.h"

namespace tollwick {
namespace {

// Lies outside the band values, so a cell that no range reached can be told from one painted
// Other.
constexpr uint8_t kUnpainted = 255;

struct BandValueNames {
    std::string_view countName;
    std::string_view defaultRate;
};
// Rows are picked by BandIndex, so their order must match it, as must the initialiser of rates_ in
// the constructor. The rates are text because they take the place of a missing store value and go
// through the same parser.
constexpr BandValueNames kBandValues[kBandCount] = {
    {"NumPeakTimeRanges", "0.03"},
    {"NumOffPeakTimeRanges", "0.02"},
    {"NumWeekendTimeRanges", "0.01"},
    {"NumOtherTimeRanges", "0.00"},
};

std::string rangeValueName(RateBand band, int number) {
    return std::string(BandName(band)) + " Range" + std::to_string(number);
}

// Week-order stepping over (day, slot) cells.
struct Cell {
    int day;
    int slot;
    void next() {
        if (++slot == kSlotsPerDay) {
            slot = 0;
            ++day;
        }
    }
};

} // namespace

std::string CostingsSection(std::string_view phoneLineKey) {
    return std::string(phoneLineKey) + "\\Costings";
}

std::string ScheduleSection(std::string_view phoneLineKey, std::string_view callTypeKey) {
    return CostingsSection(phoneLineKey) + "\\" + std::string(callTypeKey);
}

const std::vector<BandRange>& DefaultTimetable() {
    static const std::vector<BandRange> kDefault = [] {
        // The bytes read as start day, start slot, end day and end slot, with the end included:
        // 0x00100023 is day 0 from slot 16 to slot 35, or 08:00 to 18:00. Order matters:
        // 0x00240110 runs into slot 16 of day 1, and the Peak range after it has to paint that
        // slot over.
        const std::pair<RateBand, uint32_t> entries[] = {
            {RateBand::OffPeak, 0x0000000F}, {RateBand::Peak, 0x00100023},
            {RateBand::OffPeak, 0x00240110}, {RateBand::Peak, 0x01100123},
            {RateBand::OffPeak, 0x01240210}, {RateBand::Peak, 0x02100223},
            {RateBand::OffPeak, 0x02240310}, {RateBand::Peak, 0x03100323},
            {RateBand::OffPeak, 0x03240410}, {RateBand::Peak, 0x04100423},
            {RateBand::OffPeak, 0x0424042F}, {RateBand::Weekend, 0x0500062F},
        };
        std::vector<BandRange> ranges;
        for (const auto& [band, value] : entries)
            ranges.push_back({band, TimeRange::fromPacked(value)});
        return ranges;
    }();
    return kDefault;
}

RateSchedule::RateSchedule() : rates_{0.03f, 0.02f, 0.01f, 0.0f} {
    for (auto& day : bandGrid_) day.fill(static_cast<uint8_t>(RateBand::Other));
}

void RateSchedule::LoadSchedule(ConfigStore& store, std::string_view phoneLineKey,
                                std::string_view callTypeKey) {
    const std::string section = ScheduleSection(phoneLineKey, callTypeKey);
    minCallCost_ = ReadAmountStoreText(store.readString(section, "MinCallCost", "0.05"));
    limitType_ = store.readInt(section, "LimitType", kNoLimit);
    resetMode_ = store.readInt(section, "ResetMode", kResetMonthly);
    lastResetValue_ = store.readInt(section, "LastResetValue", -1);
    totalCost_ = ReadAmountStoreText(store.readString(section, "TotalCost", "0.00"));
    costLimit_ = ReadAmountStoreText(store.readString(section, "CostLimit", "0.00"));
    totalHours_ = ReadHoursStoreText(store.readString(section, "TotalHours", "0 0 0 0"));
    hoursLimit_ = store.readInt(section, "HoursLimit", 1);
    costRateLimitFlags_ = store.readInt(section, "CostRateLimitFlags", 0);

    // The baseline for SaveSchedule, which writes the cost limit, the hours limit and the flags
    // only when they differ from these copies.
    storedCostLimit_ = costLimit_;
    storedHoursLimit_ = hoursLimit_;
    storedLimitType_ = limitType_;
    storedCostRateLimitFlags_ = costRateLimitFlags_;

    rangeLog_.clear();
    bool anyStored = false;
    for (RateBand band : kAllBands) {
        const int b = BandIndex(band);
        const std::string rateText =
            store.readString(section, BandName(band), kBandValues[b].defaultRate);
        rates_[b] = ReadAmountStoreText(rateText);
        // The test is negated so that a NaN would fail it as well.
        if (!(std::fabs(rates_[b]) <= kMaxRatePerMinute)) {
            // No rate the editor stores comes near; a call priced at it
            // would cost no finite amount.
            WriteStandardError(std::string(section) + ": \"" + std::string(BandName(band)) + "\" " +
                               rateText + " is out of range; " +
                               std::string(kBandValues[b].defaultRate) + " is used\n");
            rates_[b] = ReadAmountStoreText(kBandValues[b].defaultRate);
        }
        bandRanges_[b].clear();
        const int count = store.readInt(section, kBandValues[b].countName, 0);
        // A non-zero count in one band is enough to keep the default timetable out, so stored and
        // default ranges are not mixed.
        if (count != 0) anyStored = true;
        // A save never stores more runs than the week has cells; past that a
        // count is damage and is followed only as far as its values go, so
        // that it cannot make loading run away.
        for (int i = 1; i <= count; ++i) {
            const std::string text = store.readString(section, rangeValueName(band, i), "");
            if (i > kSlotsPerWeek && text.empty()) break;
            const TimeRange range = TimeRange::fromPacked(ReadRangeStoreText(text));
            bandRanges_[b].push_back(range);
            rangeLog_.push_back({band, range});
        }
    }
    usesDefaultTimetable_ = !anyStored;
    if (usesDefaultTimetable_) {
        for (const BandRange& entry : DefaultTimetable()) {
            bandRanges_[BandIndex(entry.band)].push_back(entry.range);
            rangeLog_.push_back(entry);
        }
    }
    unsavedChanges_ = usesDefaultTimetable_;
}

// Fills the grid with the marker, paints the log, then turns what is left into Other. Afterwards
// each cell holds a band value, which lets BandAt cast it directly.
void RateSchedule::BuildBandGrid() {
    for (auto& day : bandGrid_) day.fill(kUnpainted);
    for (const BandRange& entry : rangeLog_) {
        const TimeRange& r = entry.range;
        // A range outside the week would index past the grid, so it is dropped whole. Store text
        // too large for 32 bits ends here: it reads as 0xFFFFFFFF, whose day is 255.
        if (r.startDay >= kDaysPerWeek || r.endDay >= kDaysPerWeek || r.startSlot >= kSlotsPerDay ||
            r.endSlot >= kSlotsPerDay)
            continue;
        // The end slot is painted too, and a range may cross midnight: day 0 slot 36 to day 1 slot
        // 16 covers 12 + 17 = 29 cells. A range that ends before it starts paints nothing, so
        // there is no wrap from the end of the week to its beginning.
        for (Cell c{r.startDay, r.startSlot};
             c.day < r.endDay || (c.day == r.endDay && c.slot <= r.endSlot); c.next())
            bandGrid_[c.day][c.slot] = static_cast<uint8_t>(entry.band);
    }
    bool unpainted = false;
    for (auto& day : bandGrid_)
        for (uint8_t& cell : day)
            if (cell == kUnpainted) {
                cell = static_cast<uint8_t>(RateBand::Other);
                unpainted = true;
            }
    // Only ever set here, so a mark left by LoadSchedule survives the painting.
    if (unpainted) unsavedChanges_ = true;
}

void RateSchedule::AddRange(RateBand band, TimeRange range) {
    if (BandIndex(band) >= kBandCount) return;
    rangeLog_.push_back({band, range});
}

// Walks the grid once and closes a run at each change of band, so the new ranges never overlap and
// together cover the week. They can differ from the ranges painted: the default OffPeak range
// 0x00240110 comes back as 0x0024010F, because Peak took its last slot.
void RateSchedule::RebuildBandRanges() {
    for (auto& list : bandRanges_) list.clear();
    // The result indexes bandRanges_, so a cell value that is no band is read as Other first.
    auto bandOf = [this](int day, int slot) {
        const uint8_t cell = bandGrid_[day][slot];
        return cell < kBandCount ? cell : static_cast<uint8_t>(RateBand::Other);
    };
    Cell runStart{0, 0};
    uint8_t runBand = bandOf(0, 0);
    Cell last{0, 0};
    for (Cell c{0, 0}; c.day < kDaysPerWeek; c.next()) {
        const uint8_t band = bandOf(c.day, c.slot);
        if (band != runBand) {
            bandRanges_[runBand].push_back(
                {static_cast<uint8_t>(runStart.day), static_cast<uint8_t>(runStart.slot),
                 static_cast<uint8_t>(last.day), static_cast<uint8_t>(last.slot)});
            runStart = c;
            runBand = band;
        }
        // Trails c by one cell: a run is closed when the next one has already begun, and must end
        // on its own last cell.
        last = c;
    }
    // No change of band follows the last run, so the loop leaves it open.
    bandRanges_[runBand].push_back(
        {static_cast<uint8_t>(runStart.day), static_cast<uint8_t>(runStart.slot),
         static_cast<uint8_t>(last.day), static_cast<uint8_t>(last.slot)});
}

// The ranges come from the grid, not the log, so BuildBandGrid must have run since the last load
// or AddRange.
void RateSchedule::SaveSchedule(ConfigStore& store, std::string_view phoneLineKey,
                                std::string_view callTypeKey) {
    const PeriodNumbers periods = GetBillingPeriodNumbers(store, phoneLineKey);
    RebuildBandRanges();
    const std::string section = ScheduleSection(phoneLineKey, callTypeKey);
    // Named so that it lasts until the function returns; an unnamed temporary would end before the
    // first write.
    const StoreBatch batch(store); // one rewrite of the store for the whole schedule
    store.writeString(section, "MinCallCost", AmountStoreText(minCallCost_));
    store.writeInt(section, "LimitType", limitType_);
    // Without a limit the reset value is -1, otherwise the number of the current period. A mode
    // other than monthly becomes weekly before ResetMode is written below, which agrees with
    // PeriodNumber.
    if (limitType_ == kNoLimit) {
        lastResetValue_ = -1;
    } else if (resetMode_ == kResetMonthly) {
        lastResetValue_ = periods.month;
    } else {
        resetMode_ = kResetWeekly;
        lastResetValue_ = periods.week;
    }
    store.writeInt(section, "LastResetValue", lastResetValue_);
    if (costLimit_ != storedCostLimit_)
        store.writeString(section, "CostLimit", AmountStoreText(costLimit_));
    if (hoursLimit_ != storedHoursLimit_) store.writeInt(section, "HoursLimit", hoursLimit_);
    store.writeInt(section, "ResetMode", resetMode_);
    if (costRateLimitFlags_ != storedCostRateLimitFlags_)
        store.writeInt(section, "CostRateLimitFlags", costRateLimitFlags_);
    for (RateBand band : kAllBands) {
        const int b = BandIndex(band);
        store.writeString(section, BandName(band), AmountStoreText(rates_[b]));
        store.writeInt(section, kBandValues[b].countName,
                       static_cast<int32_t>(bandRanges_[b].size()));
        // Numbering starts at 1, as LoadSchedule expects. Higher numbers left by a longer earlier
        // save are not removed here; the count written above keeps a load from reading them.
        for (size_t i = 0; i < bandRanges_[b].size(); ++i)
            store.writeString(section, rangeValueName(band, static_cast<int>(i) + 1),
                              RangeStoreText(bandRanges_[b][i].packed()));
    }
    storedLimitType_ = limitType_;
    storedCostLimit_ = costLimit_;
    storedHoursLimit_ = hoursLimit_;
    storedCostRateLimitFlags_ = costRateLimitFlags_;
    unsavedChanges_ = false;
}

RateBand RateSchedule::BandAt(DateTime t) const {
    const auto f = t.fields();
    if (!f) return RateBand::Other;
    return static_cast<RateBand>(bandGrid_[f->weekday][SlotOf(f->hour, f->minute)]);
}

// Splits the whole hours into days and a rest: 50 gives 2 days and 2 hours.
TimeSpan RateSchedule::GetHoursLimitSpan() const {
    return TimeSpan::fromParts(hoursLimit_ / 24, hoursLimit_ % 24, 0, 0);
}

int RateSchedule::PeriodNumber(PeriodNumbers periods) const {
    return resetMode_ == kResetMonthly ? periods.month : periods.week;
}

} // namespace tollwick
