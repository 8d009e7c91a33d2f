/*
 * Builds full paths below the application key and deletes keys there through the store. The two
 * narrower deletions check their names, then that the key exists, and pass the whole path on with
 * an empty parent.
 */
#include "store/store_operations.h"

#include "store/key_tree.h"

namespace tollwick {

std::string AppFullPath(std::string_view section) {
    std::string path(kAppKeyPath);
    path += section;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

void DeleteRegistryTree(ConfigStore& store, std::string_view parentFullPath,
                        std::string_view name) {
    // The store removes a key together with every subkey below it, in one change.
    store.deleteKeyTree(parentFullPath, name);
}

void DeleteAppSubkey(ConfigStore& store, std::string_view name) {
    if (SplitKeyPath(name).empty()) return; // empty, or the application key itself
    const std::string path = std::string(kAppKeyPath) + std::string(name) + "\\";
    if (store.keyExists(path)) DeleteRegistryTree(store, "", path);
}

void DeleteCallTypeCostings(ConfigStore& store, std::string_view lineKey,
                            std::string_view callTypeKey) {
    // An empty callTypeKey would leave a path ending in "\Costings\", which names the costings of
    // every call type on the line.
    if (SplitKeyPath(lineKey).empty() || SplitKeyPath(callTypeKey).empty()) return;
    const std::string path = std::string(kAppKeyPath) + std::string(lineKey) +
                             std::string(kCostingsSubkey) + std::string(callTypeKey);
    if (store.keyExists(path)) DeleteRegistryTree(store, "", path);
}

} // namespace tollwick
