#pragma once
// The store's file: the registry export text format. Reads REGEDIT4 (ANSI or
// UTF-8) and "Windows Registry Editor Version 5.00" (UTF-16LE with a byte
// order mark, or UTF-8); writes REGEDIT4 in UTF-8, or either in the registry
// editor's own form.

#include <string>
#include <string_view>
#include <vector>

#include "store/key_tree.h"

namespace tollwick {

struct RegFileWarning {
    int line = 0; // 1-based; the first line of a continued value
    std::string message;
};

// Loads the keys at and below the application key into root (the tree below
// HKEY_CURRENT_USER); other keys are ignored. A line that cannot be read is
// skipped and reported; the rest still loads.
std::vector<RegFileWarning> ParseRegFile(std::string_view bytes, KeyNode& root);

enum class RegFileForm {
    StoreFile, // REGEDIT4 in UTF-8 with LF line ends: the store's own file
    Regedit4,  // the same with CR LF line ends, as the registry editor writes
    Version5,  // "Windows Registry Editor Version 5.00": UTF-16LE with its byte order mark, CR LF
};

// The application key and everything below it, keys and values in creation order.
std::string FormatRegFile(const KeyNode& root, RegFileForm form = RegFileForm::StoreFile);

} // namespace tollwick
