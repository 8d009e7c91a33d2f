#pragma once
// Key-tree operations over the store, addressed by full path below
// HKEY_CURRENT_USER (the empty path).

#include <string>
#include <string_view>

#include "store/config_store.h"

namespace tollwick {

inline constexpr std::string_view kCostingsSubkey = "\\Costings\\";

// Deletes every subkey of parent\name depth first, then the key itself.
// A key that does not exist is left alone; nothing is reported.
void DeleteRegistryTree(ConfigStore& store, std::string_view parentFullPath, std::string_view name);

// Deletes the application subkey (a section name such as "PhoneLine2") with
// everything below it. An empty name, or one naming the application key
// itself, does nothing.
void DeleteAppSubkey(ConfigStore& store, std::string_view name);

// Deletes "<lineKey>\Costings\<callTypeKey>" below the application key: the
// call type's rates, ranges, limits and totals on that line. Nothing happens
// when either name is empty or the key does not exist.
void DeleteCallTypeCostings(ConfigStore& store, std::string_view lineKey,
                            std::string_view callTypeKey);

// kAppKeyPath + section (without a trailing backslash).
std::string AppFullPath(std::string_view section);

} // namespace tollwick
