// tollwick-cli status: the calls up now with their cost so far, band and the
// projection of their limit, then the current line's limit totals. The exit
// status says whether a limit is passed (1) or Tollwick is not running (3).

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calllog/log_file.h"
#include "commands.h"
#include "costing/currency.h"
#include "costing/limit_period.h"
#include "costing/limit_projection.h"
#include "costing/rate_schedule.h"
#include "costing/running_call.h"
#include "costing/schedule_cache.h"
#include "costing/store_text.h"
#include "json_writer.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/clock.h"
#include "platform/duration.h"
#include "platform/instance_lock.h"
#include "store/config_store.h"
#include "up_calls.h"

namespace tollwick::cli {
namespace {

// Status 2, between these two, is kept for bad arguments and comes back from CommandArgs::read.
// When a limit is passed and Tollwick is not running either, the run ends with kNotRunning,
// because RunStatusCommand tests for that first.
constexpr int kLimitPassed = 1;
constexpr int kNotRunning = 3;

constexpr const char* kStatusUsage =
    "usage: tollwick-cli status [--json] [LOG]\n"
    "  the calls up now (entry, number, line, call type, start, length, cost so far, band in\n"
    "  force, when their limit is passed if they go on), then the current phone line's limit\n"
    "  totals for this period; LOG defaults to the user's call log.\n"
    "  Exit status: 0 no limit passed, 1 a limit passed, 2 bad arguments, 3 Tollwick is not\n"
    "  running (the totals are printed all the same).\n";

// Takes off leading spaces only, so that a padded duration fits a tab-separated cell. For text
// that is all spaces, or empty, find_first_not_of gives npos and erase clears the whole string.
std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// One call up now with what was worked out for it. An empty callTypeKey means that the pricing
// gave no call type: projection then keeps its default, and the printers test the key before they
// show a call type or a cost.
struct CallLine {
    UpCall up;
    std::string callTypeKey;
    RunningCallCost priced;
    LimitProjection projection;
};

// Limits fills both pairs, cost with costLimit and hours with hoursLimit, but only the pair that
// limitType picks is tested and printed.
struct LimitLine {
    std::string callTypeKey;
    std::string callType;
    int limitType = kNoLimit;
    std::string period; // "this month", "this bill", "this week"
    LimitPeriodBounds bounds;
    float cost = 0.0f;
    TimeSpan hours;
    float costLimit = 0.0f;
    TimeSpan hoursLimit;
    bool passed = false;
};

// Any reset mode but the monthly one is named as a week. A monthly limit is called a bill only
// when the line's bills start on another day than kFirstBillStartDay.
std::string PeriodName(int resetMode, int billDay) {
    if (resetMode != kResetMonthly) return "this week";
    return billDay == kFirstBillStartDay ? "this month" : "this bill";
}

// The call type keys of the line's tariffs: the standard ones, then the
// other call types in use.
std::vector<std::string> CallTypeKeys(ConfigStore& store) {
    std::vector<std::string> keys(kStandardCallTypes.begin(), kStandardCallTypes.end());
    for (int slot : LoadOtherCallTypes(store).slots) keys.push_back(OtherCallTypeKey(slot));
    return keys;
}

// The limit of each call type with one, over the stored total of this period
// (none when the period has changed since it was last restarted) and the
// calls up now.
std::vector<LimitLine> Limits(ConfigStore& store, const std::vector<CallLine>& calls,
                              DateTime now) {
    // The false asks for the line's key, which LoadSchedule needs; RunStatusCommand passes true to
    // get the name that is printed.
    std::string line = GetCurrentPhoneLine(store, false);
    // A store never set up has no current line yet; start-up would make it line 1.
    if (line.empty()) line = PhoneLineKey(1);
    const int billDay = GetBillStartDay(store, line);
    // The period numbers depend on the time and the bill day, not on the call type, so one set
    // serves every schedule in the loop.
    const PeriodNumbers periods = BillingPeriodNumbersOf(now, billDay);
    std::vector<LimitLine> limits;
    for (const std::string& key : CallTypeKeys(store)) {
        RateSchedule schedule;
        schedule.LoadSchedule(store, line, key);
        if (!schedule.HasLimit()) continue;
        LimitLine l;
        l.callTypeKey = key;
        l.callType = GetCallTypeDisplayName(store, key);
        l.limitType = schedule.GetLimitType();
        l.period = PeriodName(schedule.GetResetMode(), billDay);
        l.bounds = LimitPeriodOf(now, schedule.GetResetMode(), billDay);
        // The store is open read-only here, so a total left from an earlier period cannot be
        // restarted; it is left out of the count instead, which then begins at 0.
        const bool current = schedule.PeriodNumber(periods) == schedule.GetLastResetValue();
        double cost = current ? static_cast<double>(schedule.totalCost()) : 0.0;
        long long seconds = current ? schedule.totalHours().totalSecondsRounded() : 0;
        // Within the current period a call's periodCost and periodHours already include the stored
        // total, so it is taken off each call before adding. With 10.00 stored and two calls whose
        // periodCost is 12.00 and 13.00, cost goes 10 + 2 + 3 = 15.00; adding the figures whole
        // would give 35.00.
        const double storedCost = static_cast<double>(schedule.totalCost());
        const long long storedSeconds = schedule.totalHours().totalSecondsRounded();
        for (const CallLine& c : calls) {
            if (c.callTypeKey != key) continue;
            cost += static_cast<double>(c.priced.periodCost) - storedCost;
            seconds += c.priced.periodHours.totalSecondsRounded() - storedSeconds;
        }
        // The sum is kept in double and narrowed once here, so that the repeated adding and taking
        // off above does not round to float at each call.
        l.cost = static_cast<float>(cost);
        l.hours = TimeSpan::fromSeconds(seconds);
        l.costLimit = schedule.GetCostLimit();
        l.hoursLimit = schedule.GetHoursLimitSpan();
        // HasLimit has already dropped the schedules without a limit, so whatever is not a cost
        // limit is tested as an hours limit. The test takes the totals with the running calls in
        // them, not the stored ones.
        l.passed = l.limitType == kCostLimit ? schedule.IsCostLimitExceeded(l.cost)
                                             : schedule.IsHoursLimitExceeded(l.hours);
        limits.push_back(std::move(l));
    }
    return limits;
}

// These words are the JSON values of "outcome", so scripts that read them notice a change. The
// switch has no default, which lets a compiler warn about an enumerator left out; the last return
// covers a value outside the enum.
const char* OutcomeName(LimitProjection::Outcome outcome) {
    switch (outcome) {
    case LimitProjection::Outcome::NoLimit: return "none";
    case LimitProjection::Outcome::Passed: return "passed";
    case LimitProjection::Outcome::Reached: return "reached";
    case LimitProjection::Outcome::NotInPeriod: return "not-in-period";
    }
    return "none";
}

// The keys of a call are written even when a value is not known: the length is 0 without a
// startInstant, and a call without a call type gets an empty call_type and a cost of 0. A script
// cannot tell such a 0 from a real one by the number alone.
std::string JsonText(bool running, const std::string& lineName, const std::vector<CallLine>& calls,
                     const std::vector<LimitLine>& limits, ConfigStore& store, Moment now) {
    std::string out;
    JsonWriter json(out);
    json.beginObject().key("running").boolean(running).key("phone_line").string(lineName);
    json.key("calls").beginArray();
    for (const CallLine& c : calls) {
        // The length is taken between instants, not local times, so that a clock change during the
        // call does not alter it. A call begun at 01:50 and seen 20 minutes later, when the clocks
        // have gone back to 01:10, has 1200 seconds and not -2400.
        const auto start = c.up.startInstant;
        json.beginObject()
            .key("entry")
            .string(c.up.entryName)
            .key("number")
            .string(c.up.phoneNumber)
            .key("phone_line")
            .string(c.up.phoneLineName.empty() ? lineName : c.up.phoneLineName)
            .key("call_type")
            .string(c.callTypeKey.empty() ? std::string()
                                          : GetCallTypeDisplayName(store, c.callTypeKey))
            .key("start")
            .dateTime(c.up.startTime)
            .key("start_guessed")
            .boolean(c.up.startGuessed)
            .key("duration_s")
            .integer(start ? now.instant - *start : 0)
            .key("cost")
            .number(c.callTypeKey.empty() ? 0.0f : c.priced.callCost)
            .key("band")
            .string(BandName(c.priced.bandNow))
            .key("projection")
            .beginObject()
            .key("outcome")
            .string(OutcomeName(c.projection.outcome));
        // The projection's time is read for these two outcomes only; for the others "at" is null,
        // so the key is there in either case.
        if (c.projection.outcome == LimitProjection::Outcome::Reached ||
            c.projection.outcome == LimitProjection::Outcome::Passed)
            json.key("at").dateTime(LocalDateTimeOf(c.projection.when));
        else
            json.key("at").null();
        json.key("text").string(ProjectionText(c.projection, now)).endObject().endObject();
    }
    json.endArray().key("limits").beginArray();
    for (const LimitLine& l : limits) {
        json.beginObject()
            .key("call_type")
            .string(l.callType)
            .key("kind")
            .string(l.limitType == kCostLimit ? "cost" : "hours")
            .key("period")
            .string(l.period)
            .key("period_start")
            .dateTime(l.bounds.start)
            .key("period_end")
            .dateTime(l.bounds.end);
        // The key names differ with the kind: total and limit are money, total_s and limit_s are
        // seconds. A reader has to look at "kind" first.
        if (l.limitType == kCostLimit)
            json.key("total").number(l.cost).key("limit").number(l.costLimit);
        else
            json.key("total_s").seconds(l.hours).key("limit_s").seconds(l.hoursLimit);
        json.key("passed").boolean(l.passed).endObject();
    }
    json.endArray().endObject();
    out += '\n';
    return out;
}

// Unlike the JSON arrays, which are written empty, a table without rows is left out together with
// its title row. The cells are parted by tabs, so the order here must match the title rows.
std::string PlainText(bool running, const std::string& lineName, const std::vector<CallLine>& calls,
                      const std::vector<LimitLine>& limits, ConfigStore& store, Moment now) {
    std::string out = running ? "Tollwick is running" : "Tollwick is not running";
    out += "; phone line " + lineName + "\n";
    if (!calls.empty()) {
        out += "\nentry\tnumber\tline\tcall type\tstart\tlength\tcost\tband\tlimit\n";
        for (const CallLine& c : calls) {
            const bool registered = !c.callTypeKey.empty();
            const long long length = c.up.startInstant ? now.instant - *c.up.startInstant : 0;
            // Both arms are const strings that outlive this pass of the loop, so the reference
            // binds to one of them without a copy.
            const std::string& line = c.up.phoneLineName.empty() ? lineName : c.up.phoneLineName;
            out += c.up.entryName + '\t' + c.up.phoneNumber + '\t' + line + '\t' +
                   (registered ? GetCallTypeDisplayName(store, c.callTypeKey) : "Not available") +
                   '\t' + IsoDateTimeText(c.up.startTime) + (c.up.startGuessed ? " (seen)" : "") +
                   '\t' + trimmed(FormatDuration(TimeSpan::fromSeconds(length))) + '\t' +
                   (registered ? CurrencyText(c.priced.callCost) : "Not available") + '\t' +
                   std::string(BandName(c.priced.bandNow)) + '\t' +
                   ProjectionText(c.projection, now) + '\n';
        }
    }
    if (!limits.empty()) {
        out += "\ncall type\tperiod\ttotal\tlimit\tpassed\n";
        for (const LimitLine& l : limits) {
            const bool cost = l.limitType == kCostLimit;
            out += l.callType + '\t' + l.period + '\t' +
                   (cost ? CurrencyText(l.cost) : trimmed(FormatDuration(l.hours))) + '\t' +
                   (cost ? CurrencyText(l.costLimit) : trimmed(FormatDuration(l.hoursLimit))) +
                   '\t' + (l.passed ? "yes" : "no") + '\n';
        }
    }
    return out;
}

bool TollwickRunning() {
    // Held by a running Tollwick; taken and let go at once otherwise.
    InstanceLock lock;
    // Any result but HeldElsewhere counts as not running. The answer is true for this moment only,
    // as Tollwick may start or exit right after.
    return lock.acquire(InstanceLock::defaultPath()) == InstanceLock::Result::HeldElsewhere;
}

} // namespace

int RunStatusCommand(const Args& rest, std::ostream& out, std::ostream& err) {
    bool asJson = false;
    std::optional<std::string> log;
    CommandArgs args("tollwick-cli status", kStatusUsage);
    args.flag("--json", asJson).operand("call log", log);
    // A value here means that the run is over, after --help or a bad argument, and it is the exit
    // status.
    if (const auto status = args.read(rest, out, err)) return *status;

    const bool running = TollwickRunning();
    const auto store =
        ConfigStore::openFile(ConfigStore::defaultPath(), ConfigStore::Mode::ReadOnly);
    std::string lineName = GetCurrentPhoneLine(*store, true);
    if (lineName.empty()) lineName = kDefaultPhoneLineName;
    // One moment is used for all prices, projections and totals, so that the figures of one run
    // agree with each other.
    const Moment now = Clock::current().moment();

    UpCalls up;
    // When Tollwick is not running the source is not asked at all, so the list stays empty and
    // only the stored totals are shown.
    if (running) up = CurrentUpCallsSource()(log ? *log : DefaultLogPath());
    // The note goes to standard error, which keeps the JSON on standard output whole, and it does
    // not change the exit status.
    if (!up.note.empty()) err << "tollwick-cli status: " << up.note << "\n";

    CachedScheduleSource schedules;
    // Kept in step with up.calls, so that index i means the same call in both. The list is
    // completed before the loop below because each projection takes all running calls, not just
    // its own.
    std::vector<RunningCall> running_calls;
    for (const UpCall& c : up.calls)
        running_calls.push_back({c.entryName, c.startTime, c.startInstant});
    std::vector<CallLine> calls;
    for (std::size_t i = 0; i < up.calls.size(); ++i) {
        CallLine line;
        line.up = up.calls[i];
        line.priced = PriceRunningCall(running_calls[i], *store, now, schedules);
        line.callTypeKey = line.priced.callTypeKey;
        if (!line.callTypeKey.empty())
            line.projection =
                ProjectRunningCalls(*store, line.callTypeKey, running_calls, now, schedules);
        calls.push_back(std::move(line));
    }
    // This has to follow the loop above, since Limits adds the priced figures of the calls to the
    // stored totals.
    const std::vector<LimitLine> limits = Limits(*store, calls, now.local);

    out << (asJson ? JsonText(running, lineName, calls, limits, *store, now)
                   : PlainText(running, lineName, calls, limits, *store, now));
    // The report is written before this test, so the limits are printed even when the status is 3.
    if (!running) return kNotRunning;
    for (const LimitLine& l : limits)
        if (l.passed) return kLimitPassed;
    return 0;
}

} // namespace tollwick::cli
