#include "platform/registry.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/utf16.h"

namespace tollwick {
namespace {

// Key names are at most 255 UTF-16 units.
constexpr DWORD kKeyNameBuffer = 256;

class KeyHandle {
public:
    KeyHandle() = default;
    ~KeyHandle() {
        if (key_) RegCloseKey(key_);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

class UserRegistry final : public Registry {
public:
    explicit UserRegistry(std::string root) : root_(std::move(root)) {}

    uint32_t CreateKey(std::string_view path, bool& created) override {
        KeyHandle key;
        DWORD disposition = 0;
        const LONG result =
            RegCreateKeyExW(HKEY_CURRENT_USER, Full(path).c_str(), 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.out(), &disposition);
        created = result == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
        return static_cast<uint32_t>(result);
    }

    bool KeyExists(std::string_view path) override {
        KeyHandle key;
        return Open(path, KEY_QUERY_VALUE, key) == ERROR_SUCCESS;
    }

    uint32_t QueryValue(std::string_view path, std::string_view name,
                        RegistryValue& value) override {
        KeyHandle key;
        if (const LONG opened = Open(path, KEY_QUERY_VALUE, key); opened != ERROR_SUCCESS)
            return static_cast<uint32_t>(opened);
        const std::wstring wideName = WideFromUtf8(name);
        DWORD type = 0;
        DWORD size = 0;
        LONG result = RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type, nullptr, &size);
        std::string data;
        // The value may grow between the two calls.
        while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
            data.resize(size);
            result = RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &size);
            if (result == ERROR_SUCCESS) {
                data.resize(size);
                value.name = std::string(name);
                value.type = type;
                value.data = std::move(data);
                return registry_error::kSuccess;
            }
        }
        return static_cast<uint32_t>(result);
    }

    uint32_t SetValue(std::string_view path, const RegistryValue& value) override {
        KeyHandle key;
        if (const LONG opened = Open(path, KEY_SET_VALUE, key); opened != ERROR_SUCCESS)
            return static_cast<uint32_t>(opened);
        return static_cast<uint32_t>(
            RegSetValueExW(key.get(), WideFromUtf8(value.name).c_str(), 0, value.type,
                           reinterpret_cast<const BYTE*>(value.data.data()),
                           static_cast<DWORD>(value.data.size())));
    }

    uint32_t DeleteValue(std::string_view path, std::string_view name) override {
        KeyHandle key;
        if (const LONG opened = Open(path, KEY_SET_VALUE, key); opened != ERROR_SUCCESS)
            return static_cast<uint32_t>(opened);
        return static_cast<uint32_t>(RegDeleteValueW(key.get(), WideFromUtf8(name).c_str()));
    }

    uint32_t DeleteTree(std::string_view path) override {
        return static_cast<uint32_t>(RegDeleteTreeW(HKEY_CURRENT_USER, Full(path).c_str()));
    }

    uint32_t EnumSubkeys(std::string_view path, std::vector<std::string>& names) override {
        names.clear();
        KeyHandle key;
        if (const LONG opened = Open(path, KEY_ENUMERATE_SUB_KEYS, key); opened != ERROR_SUCCESS)
            return static_cast<uint32_t>(opened);
        wchar_t buffer[kKeyNameBuffer];
        for (DWORD index = 0;; ++index) {
            DWORD length = kKeyNameBuffer;
            const LONG result = RegEnumKeyExW(key.get(), index, buffer, &length, nullptr, nullptr,
                                              nullptr, nullptr);
            if (result == ERROR_NO_MORE_ITEMS) return registry_error::kSuccess;
            if (result != ERROR_SUCCESS) return static_cast<uint32_t>(result);
            names.push_back(Utf8FromWide(std::wstring_view(buffer, length)));
        }
    }

    uint32_t EnumValues(std::string_view path, std::vector<RegistryValue>& values) override {
        values.clear();
        KeyHandle key;
        if (const LONG opened = Open(path, KEY_QUERY_VALUE, key); opened != ERROR_SUCCESS)
            return static_cast<uint32_t>(opened);
        DWORD longestName = 0;
        DWORD largestData = 0;
        LONG result =
            RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &longestName, &largestData, nullptr, nullptr);
        if (result != ERROR_SUCCESS) return static_cast<uint32_t>(result);
        std::wstring name(longestName + 1, L'\0');
        std::string data(largestData, '\0');
        for (DWORD index = 0;;) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD size = static_cast<DWORD>(data.size());
            DWORD type = 0;
            result = RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &type,
                                   reinterpret_cast<BYTE*>(data.data()), &size);
            if (result == ERROR_NO_MORE_ITEMS) return registry_error::kSuccess;
            if (result == ERROR_MORE_DATA) {
                // A value changed meanwhile: room for the largest, and the same index again.
                if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &longestName, &largestData, nullptr,
                                     nullptr) != ERROR_SUCCESS)
                    return static_cast<uint32_t>(result);
                name.assign(std::max<std::size_t>(longestName + 1, name.size() * 2), L'\0');
                data.assign(std::max<std::size_t>(largestData, data.size() * 2 + 1), '\0');
                continue;
            }
            if (result != ERROR_SUCCESS) return static_cast<uint32_t>(result);
            values.push_back({Utf8FromWide(std::wstring_view(name.data(), nameLength)), type,
                              data.substr(0, size)});
            ++index;
        }
    }

    uint32_t Flush(std::string_view path) override {
        KeyHandle key;
        if (const LONG opened = Open(path, KEY_QUERY_VALUE, key); opened != ERROR_SUCCESS)
            return static_cast<uint32_t>(opened);
        return static_cast<uint32_t>(RegFlushKey(key.get()));
    }

private:
    std::wstring Full(std::string_view path) const {
        if (root_.empty()) return WideFromUtf8(path);
        if (path.empty()) return WideFromUtf8(root_);
        std::string full = root_;
        full += '\\';
        full += path;
        return WideFromUtf8(full);
    }

    LONG Open(std::string_view path, REGSAM access, KeyHandle& key) const {
        return RegOpenKeyExW(HKEY_CURRENT_USER, Full(path).c_str(), 0, access, key.out());
    }

    std::string root_;
};

} // namespace

std::unique_ptr<Registry> OpenUserRegistry(std::string root) {
    return std::make_unique<UserRegistry>(std::move(root));
}

} // namespace tollwick
