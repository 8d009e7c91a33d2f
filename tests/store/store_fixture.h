#pragma once
// Helpers shared by the store tests.

#include <fstream>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"
#include "store/config_store.h"

namespace tollwick::test {

inline std::string FixturePath(const std::string& name) {
    return std::string(TOLLWICK_SOURCE_DIR) + "/tests/store/fixtures/" + name;
}

inline std::string FileText(const std::string& path) {
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

// Ends in a backslash, so a subkey name can follow directly.
inline const std::string kApp = "Software\\Brackwater\\Tollwick\\";

// Values of every kind a store keeps: numbers, the unnamed value, names and
// texts with backslashes, quotes, a line break and characters past ASCII, an
// empty text, and a text cut at a NUL (it keeps what comes before).
inline void WriteSampleValues(ConfigStore& store) {
    store.writeInt("", "NumPhoneLines", 2);
    store.writeString("", "CurrentPhoneLine", "PhoneLine1");
    store.writeString("PhoneLine1", "", "BT");
    store.writeString("PhoneLine1\\Costings\\Local Call", "Peak Rate", "0.040000");
    store.writeInt("Settings", "Negative", -5);
    store.writeString("Phone Entries", "Back\\slash \"quoted\"", "a\\b\"c");
    store.writeString("Phone Entries", "Multi", "line one\nline two");
    store.writeString("Phone Entries", "T\xC3\xA9l\xC3\xA9phone \xE2\x98\x8E",
                      "5 \xE2\x82\xAC \xF0\x9F\x93\x9E");
    store.writeString("KeyColours\\", "Empty", "");
    store.writeString("Settings", "Cut", std::string_view("before\0after", 12));
}

} // namespace tollwick::test
