#pragma once
// Carrying a store between systems as a registry export file: Linux's text
// store and the Windows registry read and write the same file.

#include <string>
#include <vector>

#include "store/config_store.h"
#include "store/reg_file.h"

namespace tollwick {

// The application key and everything below it as an export file.
std::string ExportStore(ConfigStore& store, RegFileForm form);

// Makes the store hold exactly the application key of the export file's
// bytes, in one change. A file with a line that cannot be read, or without
// the application key, changes nothing: false, the reasons in problems
// ("line N: why").
bool ImportStore(ConfigStore& store, const std::string& bytes, std::vector<std::string>& problems);

// ImportStore of the file at path; a file that cannot be read is a problem too.
bool ImportStoreFile(ConfigStore& store, const std::string& path,
                     std::vector<std::string>& problems);

// Where there is a registry and it has no application key yet (the first
// start), the text store left beside it (defaultPath(), e.g. one copied from
// Linux), to be offered for import; empty otherwise. Asks before the
// registry store is opened, as opening it makes the key; a yes then is
// ImportStoreFile into the opened store.
std::string TextStoreToOffer();

// The support behind ExportStore and ImportStore.
void CopyStoreTree(ConfigStore& store, KeyNode& root);
void ReplaceStoreTree(ConfigStore& store, const KeyNode& root);

} // namespace tollwick
