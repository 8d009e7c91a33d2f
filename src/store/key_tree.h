#pragma once
// The in-memory tree behind the store: keys with ordered values and subkeys.
// Names compare without regard to (ASCII) case and keep their first case.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tollwick {

// Value types, numbered as in a registry export's hex(N).
inline constexpr uint32_t kTypeString = 1;
inline constexpr uint32_t kTypeExpandString = 2;
inline constexpr uint32_t kTypeBinary = 3;
inline constexpr uint32_t kTypeDword = 4;

// Deeper keys are refused: they would serve no setting and only risk the stack.
inline constexpr size_t kMaxKeyDepth = 512;

struct StoredValue {
    std::string name;
    uint32_t type = kTypeString;
    int32_t number = 0; // kTypeDword
    std::string text;   // kTypeString, kTypeExpandString (UTF-8)
    std::string raw;    // any other type: the bytes as found

    bool isString() const { return type == kTypeString || type == kTypeExpandString; }
};

bool NamesEqual(std::string_view a, std::string_view b);

// The non-empty components of a backslash path.
std::vector<std::string_view> SplitKeyPath(std::string_view path);

class KeyNode {
public:
    explicit KeyNode(std::string name) : name_(std::move(name)) {}
    ~KeyNode();
    KeyNode(const KeyNode&) = delete;
    KeyNode& operator=(const KeyNode&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<StoredValue>& values() const { return values_; }
    const std::vector<std::unique_ptr<KeyNode>>& subkeys() const { return subkeys_; }

    KeyNode* findSubkey(std::string_view name) const;
    // The subkey, appended when missing; created tells which.
    KeyNode& subkey(std::string_view name, bool& created);
    bool removeSubkey(std::string_view name);

    const StoredValue* findValue(std::string_view name) const;
    // Replaces the data of an existing value (keeping its name and place) or appends it.
    void setValue(StoredValue value);
    bool removeValue(std::string_view name);

private:
    std::string name_;
    std::vector<StoredValue> values_;
    std::vector<std::unique_ptr<KeyNode>> subkeys_;
};

} // namespace tollwick
