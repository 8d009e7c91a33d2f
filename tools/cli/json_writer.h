#pragma once
// The JSON that tollwick-cli prints: one writer so that every command gives
// the same forms. Text is always valid UTF-8 (bytes that are not UTF-8 are
// read as Windows-1252, as the store reads them); amounts are the shortest
// decimal that reads back as the same float; a number that is not finite,
// and a date-time that is not valid, is null. No spaces between tokens.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/call_record.h"
#include "costing/call_segment.h"
#include "platform/datetime.h"

namespace tollwick::cli {

class JsonWriter {
public:
    // Appends to out.
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the open object.
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view text);
    JsonWriter& number(float value);
    JsonWriter& number(double value);
    JsonWriter& integer(long long value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // "YYYY-MM-DD HH:MM:SS", or null when not valid.
    JsonWriter& dateTime(DateTime value);
    // Whole seconds, or null when not valid or out of range.
    JsonWriter& seconds(TimeSpan value);

private:
    void separate();
    void open(char bracket);
    void close(char bracket);

    std::string& out_;
    std::vector<bool> first_; // per open container: nothing written in it yet
    bool afterKey_ = false;
};

// A JSON string literal of the text, quotes included.
std::string JsonString(std::string_view text);

// The segments of a call as an array of {"band", "seconds", "cost"} objects.
JsonWriter& WriteSegments(JsonWriter& json, std::span<const CallSegment> segments);

// Members of a logged call, each under one name in every command's output:
// "phone_line", "entry", "number", "call_type" (an empty one as "Not
// available"), "start", "end", "duration_s" and "cost".
enum class CallMember { PhoneLine, Entry, Number, CallType, Start, End, Duration, Cost };

// Writes the members given, in their order, into the open object.
JsonWriter& WriteCallMembers(JsonWriter& json, const CallRecord& record,
                             std::initializer_list<CallMember> members);

} // namespace tollwick::cli
