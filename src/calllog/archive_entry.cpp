#include "calllog/archive_entry.h"

#include <iostream>
#include <utility>

#include "calllog/log_file.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/clock.h"

namespace tollwick {

void StampFinishedCall(ConfigStore& store, FinishedCall& call) {
    const Moment now = Clock::current().moment();
    call.endTime = now.local;
    call.endInstant = now.instant;
    call.phoneLineKey = GetCurrentPhoneLine(store, false);
    call.phoneLineName = GetCurrentPhoneLine(store, true);
    call.stamped = true;
}

bool WriteArchiveEntry(ConfigStore& store, const std::string& logPath, const FinishedCall& call) {
    const ActiveConnection& connection = call.connection;
    std::cerr << "WriteArchiveEntry"
              << "  " << DateTimeText(connection.startTime) << "  " << DateTimeText(call.endTime)
              << "\n";

    CallRecord record;
    record.phoneLine = call.phoneLineName;
    record.entryName = connection.entryName;
    record.phoneNumber = connection.phoneNumber;
    record.startTime = connection.startTime;
    record.endTime = call.endTime;

    const std::string callTypeKey = GetPhoneEntryCallType(store, connection.entryName);
    RateSchedule schedule;
    if (!callTypeKey.empty()) {
        record.callType = GetCallTypeDisplayName(store, callTypeKey);
        schedule.LoadSchedule(store, call.phoneLineKey, callTypeKey);
        schedule.BuildBandGrid();
        // Priced by the seconds that passed, which the local times do not
        // tell across a clock change.
        const auto start = StartInstantOf(connection);
        const auto end = call.endInstant ? call.endInstant : InstantOfLocal(call.endTime);
        if (start && end)
            record.cost = schedule.PriceCall(*start, *end, &record.segments);
        else
            record.cost = schedule.PriceCall(record.startTime, record.endTime, &record.segments);
    }

    const AppendResult appended = AppendCallRecord(logPath, record);
    if (!appended.ok) {
        std::cerr << "WriteArchiveEntry: " << appended.message << "\n";
        return false;
    }
    if (appended.movedBytes > 0)
        std::cerr << "WriteArchiveEntry: moved " << appended.movedBytes
                  << " torn bytes of the log to " << logPath << kDamagedSuffix << "\n";

    // Counted only once the call is in the log, so a retry never counts it twice.
    if (!callTypeKey.empty()) {
        if (schedule.GetLimitType() == kHoursLimit)
            schedule.AddCallToHoursTotal(record.segments, store, call.phoneLineKey, callTypeKey,
                                         true);
        else if (schedule.GetLimitType() == kCostLimit)
            schedule.AddCallToCostTotal(record.segments, store, call.phoneLineKey, callTypeKey,
                                        true);
    }
    return true;
}

FinishedCallQueue MakeArchiveQueue(ConfigStore& store, std::string logPath) {
    return FinishedCallQueue([&store](FinishedCall& call) { StampFinishedCall(store, call); },
                             [&store, path = std::move(logPath)](FinishedCall& call) {
                                 return WriteArchiveEntry(store, path, call);
                             });
}

} // namespace tollwick
