/*
 * Moves a whole store to and from export-file bytes by way of a temporary key tree. Export copies
 * the store into the tree and formats it; import parses into the tree first and replaces the
 * store's content only when no problem was found. A separate check looks for a text store to offer
 * for import before a registry store is opened.
 */
#include "store/store_exchange.h"

#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "store/key_tree.h"

namespace tollwick {

void CopyStoreTree(ConfigStore& store, KeyNode& root) { store.copyTree(root); }

void ReplaceStoreTree(ConfigStore& store, const KeyNode& root) { store.replaceTree(root); }

std::string ExportStore(ConfigStore& store, RegFileForm form) {
    KeyNode root{""};
    CopyStoreTree(store, root);
    return FormatRegFile(root, form);
}

bool ImportStore(ConfigStore& store, const std::string& bytes, std::vector<std::string>& problems) {
    KeyNode root{""};
    for (const RegFileWarning& w : ParseRegFile(bytes, root))
        problems.push_back("line " + std::to_string(w.line) + ": " + w.message);
    if (problems.empty() && !FindKey(root, kAppKeyPath))
        problems.push_back("no HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick key");
    // Parsing has touched only the local tree so far, so returning here leaves the store
    // unchanged.
    if (!problems.empty()) return false;
    ReplaceStoreTree(store, root);
    return true;
}

bool ImportStoreFile(ConfigStore& store, const std::string& path,
                     std::vector<std::string>& problems) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        problems.push_back("cannot be read");
        return false;
    }
    return ImportStore(store, bytes, problems);
}

std::string TextStoreToOffer() {
    const char* root = std::getenv("TOLLWICK_REGISTRY_ROOT");
    auto registry = OpenUserRegistry(root ? root : "");
    if (!registry) return {};
    std::string app(kAppKeyPath);
    app.pop_back(); // the trailing backslash
    if (registry->KeyExists(app)) return {};
    const std::string path = ConfigStore::defaultPath();
    std::string bytes;
    // The file is read only to learn whether it can be; its content is dropped.
    return ReadWholeFile(path, bytes) ? path : std::string();
}

} // namespace tollwick
