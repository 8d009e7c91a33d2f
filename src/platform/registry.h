#pragma once
// The current user's registry, where Windows keeps the settings. Keys are
// addressed by backslash paths below the registry's root (HKEY_CURRENT_USER,
// or a key below it that stands in for it); names and paths are UTF-8 and
// reach the registry as UTF-16. Value data is given as the registry holds it:
// a string's bytes are UTF-16LE. Results are Win32 error codes (0 = fine).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tollwick {

namespace registry_type {
constexpr uint32_t kString = 1;       // REG_SZ
constexpr uint32_t kExpandString = 2; // REG_EXPAND_SZ
constexpr uint32_t kBinary = 3;       // REG_BINARY
constexpr uint32_t kDword = 4;        // REG_DWORD
} // namespace registry_type

namespace registry_error {
constexpr uint32_t kSuccess = 0;
constexpr uint32_t kNotFound = 2;      // ERROR_FILE_NOT_FOUND
constexpr uint32_t kNotSupported = 50; // ERROR_NOT_SUPPORTED: no registry here
} // namespace registry_error

struct RegistryValue {
    std::string name;
    uint32_t type = registry_type::kBinary;
    std::string data; // the bytes as stored
};

class Registry {
public:
    virtual ~Registry() = default;

    // Creates the key and every missing key of its path; created tells
    // whether any was made.
    virtual uint32_t CreateKey(std::string_view path, bool& created) = 0;
    virtual bool KeyExists(std::string_view path) = 0;
    // kNotFound when the key or the value does not exist.
    virtual uint32_t QueryValue(std::string_view path, std::string_view name,
                                RegistryValue& value) = 0;
    // The key must exist.
    virtual uint32_t SetValue(std::string_view path, const RegistryValue& value) = 0;
    virtual uint32_t DeleteValue(std::string_view path, std::string_view name) = 0;
    // The key with everything below it.
    virtual uint32_t DeleteTree(std::string_view path) = 0;
    // In the registry's order.
    virtual uint32_t EnumSubkeys(std::string_view path, std::vector<std::string>& names) = 0;
    virtual uint32_t EnumValues(std::string_view path, std::vector<RegistryValue>& values) = 0;
    // Writes the key's changes (and those below it) to disk before answering.
    virtual uint32_t Flush(std::string_view path) = 0;
};

// The user's registry with the key root (a path below HKEY_CURRENT_USER,
// empty for HKEY_CURRENT_USER itself) as its root; nullptr on a system
// without a registry.
std::unique_ptr<Registry> OpenUserRegistry(std::string root = {});

} // namespace tollwick
