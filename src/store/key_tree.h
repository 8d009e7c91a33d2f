#pragma once
// The in-memory tree behind the store: keys with ordered values and subkeys,
// each found by name through an index. Names compare without regard to
// (ASCII) case and keep their first case.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tollwick {

// Value types, numbered as in a registry export's hex(N).
inline constexpr uint32_t kTypeString = 1;
inline constexpr uint32_t kTypeExpandString = 2;
inline constexpr uint32_t kTypeBinary = 3;
inline constexpr uint32_t kTypeDword = 4;

// Deeper keys are refused: they would serve no setting and only risk the stack.
inline constexpr size_t kMaxKeyDepth = 512;
// The registry's own limits on names, in UTF-16 code units.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;

struct StoredValue {
    std::string name;
    uint32_t type = kTypeString;
    int32_t number = 0; // kTypeDword
    std::string text;   // kTypeString, kTypeExpandString (UTF-8)
    std::string raw;    // any other type: the bytes as found

    bool isString() const { return type == kTypeString || type == kTypeExpandString; }
    bool sameData(const StoredValue& other) const {
        return type == other.type && number == other.number && text == other.text &&
               raw == other.raw;
    }
};

bool NamesEqual(std::string_view a, std::string_view b);

// The length of a UTF-8 name in UTF-16 code units, as the registry counts it.
size_t NameLength(std::string_view name);
bool IsValidKeyName(std::string_view name);
bool IsValidValueName(std::string_view name);

// The non-empty components of a backslash path.
std::vector<std::string_view> SplitKeyPath(std::string_view path);

// Hashing and comparing names without regard to case, for lookups by string_view.
struct FoldedNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
};
struct FoldedNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return NamesEqual(a, b); }
};

class KeyNode {
public:
    using ValueList = std::list<StoredValue>;
    using SubkeyList = std::list<std::unique_ptr<KeyNode>>;

    explicit KeyNode(std::string name) : name_(std::move(name)) {}
    ~KeyNode();
    KeyNode(const KeyNode&) = delete;
    KeyNode& operator=(const KeyNode&) = delete;

    const std::string& name() const { return name_; }
    // In creation order.
    const ValueList& values() const {
        readPlainLines();
        return values_;
    }
    const SubkeyList& subkeys() const { return subkeys_; }
    // The values read so far, leaving the plain lines not yet read as they are.
    const ValueList& readValues() const { return values_; }
    // Plain value lines not yet read: runs of whole lines of the file (blank
    // lines between them), standing for the values after readValues().
    const std::vector<std::string_view>& unreadLines() const { return plainLines_; }

    KeyNode* findSubkey(std::string_view name) const;
    // The subkey, appended when missing; created tells which.
    KeyNode& subkey(std::string_view name, bool& created);
    bool removeSubkey(std::string_view name);

    const StoredValue* findValue(std::string_view name) const;
    // Replaces the data of an existing value (keeping its name and place) or
    // appends it. False when the value already held exactly that data.
    bool setValue(StoredValue value);
    bool removeValue(std::string_view name);

    // A trimmed value line of the plain form: "name"="text", "name"=dword:n
    // or @= either, with no escape, quote or backslash inside. Such a line
    // always reads and stands for one value.
    static bool IsPlainValueLine(std::string_view line);
    // Takes plain value lines of a file, which are read only when the key's
    // values are first used: most keys of a large store are never looked at
    // between loading it and writing it. text holds the lines, one after the
    // other, and is kept until they are read.
    void addPlainLines(std::string_view lines, const std::shared_ptr<const std::string>& text);

private:
    // Keyed by views of the names held in the lists, which never change once added.
    template <typename List>
    using Index = std::unordered_map<std::string_view, typename List::iterator, FoldedNameHash,
                                     FoldedNameEqual>;

    // A list this short is searched in place; a longer one is indexed, built
    // when it grows past the length and kept from then on.
    static constexpr size_t kIndexFrom = 32;

    ValueList::iterator valueAt(std::string_view name);
    SubkeyList::iterator subkeyAt(std::string_view name) const;
    // The plain lines taken, read into values in their order.
    void readPlainLines() const;
    bool putValue(StoredValue value);

    std::string name_;
    ValueList values_;
    Index<ValueList> valueIndex_;
    SubkeyList subkeys_;
    Index<SubkeyList> subkeyIndex_;
    // Plain value lines not read yet (runs of whole lines) and the text they are in.
    mutable std::vector<std::string_view> plainLines_;
    mutable std::shared_ptr<const std::string> plainText_;
};

// Adds from's values and subkeys, at every depth, to to.
void CopyKeyTree(const KeyNode& from, KeyNode& to);

// The key at the path below root, or nullptr.
const KeyNode* FindKey(const KeyNode& root, std::string_view path);

} // namespace tollwick
