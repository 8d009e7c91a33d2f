/*
 * Builds paths to fixture files, reads files back as text and gives the key prefix for full store
 * paths.
 */
#pragma once
// Helpers shared by the store tests.

#include <fstream>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"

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

} // namespace tollwick::test
