/*
 * Builds JSON by appending tokens straight to the caller's string. A key or value first goes
 * through separate(), which works out whether a comma is due from a stack with one flag per open
 * container and a mark that a key was just written. Nesting is not checked, so callers must pair
 * the begin and end calls and write a key before each member's value. WriteSegments and
 * WriteCallMembers build on this to give the commands one set of member names.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>

#include "store/text_encoding.h"

namespace tollwick::cli {
namespace {

// A template so that a float is converted as a float: 0.1f prints as 0.1, where widening it to
// double first would print 0.10000000149011612. std::to_chars also ignores the locale, so the
// decimal sign stays a point.
template <typename Number>
void appendShortest(std::string& out, Number value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) value = 0; // no "-0"
    // The longest shortest-form double takes 24 characters, such as -2.2250738585072014e-308, so
    // the conversion cannot run out of room.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace

std::string JsonString(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    const std::string utf8 = AnsiOrUtf8ToUtf8(text);
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

// For {"a":1,"b":2}, key a finds its container's flag true and writes no comma, the value 1 only
// clears afterKey_, and key b finds the flag false and writes the comma. With no container open
// nothing is written.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
}

void JsonWriter::open(char bracket) {
    // The container is itself a value in its parent, so the parent's comma is settled before the
    // new flag is pushed.
    separate();
    out_ += bracket;
    first_.push_back(true);
}

void JsonWriter::close(char bracket) {
    out_ += bracket;
    if (!first_.empty()) first_.pop_back();
}

JsonWriter& JsonWriter::beginObject() {
    open('{');
    return *this;
}
JsonWriter& JsonWriter::endObject() {
    close('}');
    return *this;
}
JsonWriter& JsonWriter::beginArray() {
    open('[');
    return *this;
}
JsonWriter& JsonWriter::endArray() {
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    out_ += JsonString(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    separate();
    out_ += JsonString(text);
    return *this;
}

JsonWriter& JsonWriter::number(float value) {
    separate();
    appendShortest(out_, value);
    return *this;
}

JsonWriter& JsonWriter::number(double value) {
    separate();
    appendShortest(out_, value);
    return *this;
}

JsonWriter& JsonWriter::integer(long long value) {
    separate();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::dateTime(DateTime value) {
    const std::string text = value.valid() ? IsoDateTimeText(value) : std::string();
    return text.empty() ? null() : string(text);
}

JsonWriter& JsonWriter::seconds(TimeSpan value) {
    // Tested before the conversion: 1e9 days is 8.64e13 seconds, which a long long holds easily.
    if (!value.valid() || !std::isfinite(value.days) || std::fabs(value.days) > 1e9) return null();
    return integer(value.totalSecondsRounded());
}

JsonWriter& WriteSegments(JsonWriter& json, std::span<const CallSegment> segments) {
    json.beginArray();
    for (const CallSegment& s : segments)
        json.beginObject()
            .key("band")
            .integer(s.band)
            .key("seconds")
            .seconds(s.duration)
            .key("cost")
            .number(s.cost)
            .endObject();
    return json.endArray();
}

JsonWriter& WriteCallMembers(JsonWriter& json, const CallRecord& record,
                             std::initializer_list<CallMember> members) {
    for (const CallMember member : members) {
        switch (member) {
        case CallMember::PhoneLine: json.key("phone_line").string(record.phoneLine); break;
        case CallMember::Entry: json.key("entry").string(record.entryName); break;
        case CallMember::Number: json.key("number").string(record.phoneNumber); break;
        case CallMember::CallType:
            json.key("call_type")
                .string(record.callType.empty() ? kCallTypeNotAvailable
                                                : std::string_view(record.callType));
            break;
        case CallMember::Start: json.key("start").dateTime(record.startTime); break;
        case CallMember::End: json.key("end").dateTime(record.endTime); break;
        case CallMember::Duration: json.key("duration_s").seconds(record.duration); break;
        case CallMember::Cost: json.key("cost").number(record.cost); break;
        }
    }
    return json;
}

} // namespace tollwick::cli
