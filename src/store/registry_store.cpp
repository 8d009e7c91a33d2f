// The store in the current user's registry: every access goes to the
// registry at once; each change is flushed to disk, a batch's once at its end.

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/registry.h"
#include "store/config_store.h"
#include "store/key_tree.h"
#include "store/text_encoding.h"

namespace tollwick {
namespace {

// The data of a string value: UTF-16LE up to its first NUL (an odd last byte
// is dropped), as a registry export's hex string data reads.
std::string DecodeString(std::string_view bytes) {
    // Steps by whole two-byte units, so a zero pair counts only on a unit boundary. The bytes 41
    // 00 00 00 42 00 stop at end = 2 and give "A"; data without a terminator is taken up to its
    // last complete unit.
    size_t end = 0;
    while (end + 1 < bytes.size() && !(bytes[end] == 0 && bytes[end + 1] == 0)) end += 2;
    return Utf16LeToUtf8(bytes.substr(0, end));
}

bool IsStringType(uint32_t type) {
    return type == registry_type::kString || type == registry_type::kExpandString;
}

// Needs both the dword type and exactly four bytes; readInt turns nothing into its default, and
// Decode then keeps the bytes as raw data.
std::optional<int32_t> DecodeDword(const RegistryValue& value) {
    if (value.type != registry_type::kDword || value.data.size() != 4) return std::nullopt;
    uint32_t v = 0;
    // The data is little-endian, so the last byte goes in first: 2C 01 00 00 becomes 0x12C, 300.
    // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over the
    // higher bits.
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(value.data[k]);
    return static_cast<int32_t>(v);
}

// The counterpart of Decode: the type decides which one of number, text and raw is written, so a
// StoredValue must carry its data in the field that fits its type.
RegistryValue Encode(const StoredValue& stored) {
    RegistryValue value{stored.name, stored.type, {}};
    if (stored.type == kTypeDword) {
        const auto v = static_cast<uint32_t>(stored.number);
        for (int k = 0; k < 4; ++k) value.data += static_cast<char>((v >> (8 * k)) & 0xFF);
    } else if (stored.isString()) {
        value.data = Utf8ToUtf16Le(stored.text);
        // The UTF-16 terminator is part of the data: "A" is stored as 41 00 00 00, and
        // DecodeString stops at the zero pair again.
        value.data.append(2, '\0');
    } else {
        value.data = stored.raw;
    }
    return value;
}

StoredValue Decode(const RegistryValue& value) {
    StoredValue stored;
    stored.name = value.name;
    stored.type = value.type;
    if (IsStringType(value.type)) {
        stored.text = DecodeString(value.data);
    } else if (const auto number = DecodeDword(value)) {
        stored.number = *number;
    } else {
        // With the dword type kept, Encode would write number and lose these bytes; as binary they
        // go back out unchanged from raw.
        if (value.type == kTypeDword) stored.type = kTypeBinary; // wrong size: no number
        stored.raw = value.data;
    }
    return stored;
}

// Works straight on the registry and keeps no copy of the values. Paths pass through keyPath,
// which confines them to the application key, and successful modifications end in changed(), which
// counts them and either flushes or leaves that to the end of the batch. Since sections are
// created on access in read-write mode, even a read can be a change.
class RegistryStore final : public ConfigStore {
public:
    RegistryStore(std::unique_ptr<Registry> registry, Mode mode)
        : registry_(std::move(registry)), mode_(mode) {
        // A separator goes in only before a part that follows another, so appKey_ can be extended
        // with '\\' and a subkey name.
        for (const auto part : SplitKeyPath(kAppKeyPath)) {
            if (!appKey_.empty()) appKey_ += '\\';
            appKey_ += part;
        }
        // Read-only mode must leave the registry as it is, so the key may be missing there and
        // reads then give their defaults. A newly made key already counts as the first change.
        if (mode_ == Mode::ReadWrite) {
            bool created = false;
            registry_->CreateKey(appKey_, created);
            if (created) changed();
        }
    }

    const std::string& filePath() const override { return noFile_; }
    uint64_t changeCount() const override { return changeCount_; }

    // A value of another type or size gives the default, as a missing one does. In read-write mode
    // the lookup also creates a missing section, through query.
    int32_t readInt(std::string_view section, std::string_view name,
                    int32_t defaultValue) override {
        RegistryValue value;
        if (!query(section, name, value)) return defaultValue;
        return DecodeDword(value).value_or(defaultValue);
    }

    std::string readString(std::string_view section, std::string_view name,
                           std::string_view defaultValue) override {
        RegistryValue value;
        if (!query(section, name, value) || !IsStringType(value.type))
            return std::string(defaultValue);
        return DecodeString(value.data);
    }

    void writeInt(std::string_view section, std::string_view name, int32_t value) override {
        StoredValue v;
        v.name = name;
        v.type = kTypeDword;
        v.number = value;
        write(section, v);
    }

    void writeString(std::string_view section, std::string_view name,
                     std::string_view text) override {
        StoredValue v;
        v.name = name;
        v.type = kTypeString;
        // DecodeString stops at the first NUL, so text beyond it could never be read back and
        // would make put see a difference at each write. Without a NUL, find gives npos and the
        // whole text is kept.
        v.text = text.substr(0, text.find('\0')); // a zero-terminated string
        write(section, v);
    }

    void deleteValue(std::string_view section, std::string_view name) override {
        if (mode_ == Mode::ReadOnly) return;
        bool created = false;
        // sectionKey creates a missing section here as well, so the call can count as a change
        // though no value was removed.
        const auto path = sectionKey(section, created);
        const bool removed = path && IsValidValueName(name) &&
                             registry_->DeleteValue(*path, name) == registry_error::kSuccess;
        if (created || removed) changed();
    }

    std::vector<std::pair<std::string, std::string>>
    enumerateValues(std::string_view fullPath) override {
        std::vector<std::pair<std::string, std::string>> result;
        std::vector<RegistryValue> values;
        // Unlike the section methods, the full-path methods use keyPath alone and so never create
        // the key they are asked about.
        if (const auto path = keyPath(fullPath, {});
            path && registry_->EnumValues(*path, values) == 0)
            for (const RegistryValue& v : values)
                if (IsStringType(v.type)) result.emplace_back(v.name, DecodeString(v.data));
        return result;
    }

    std::vector<std::string> enumerateSubkeys(std::string_view fullPath) override {
        std::vector<std::string> names;
        if (const auto path = keyPath(fullPath, {})) registry_->EnumSubkeys(*path, names);
        return names;
    }

    void deleteValues(std::string_view fullPath, const std::vector<std::string>& names) override {
        if (mode_ == Mode::ReadOnly) return;
        const auto path = keyPath(fullPath, {});
        if (!path || !registry_->KeyExists(*path)) return;
        bool removed = false;
        for (const auto& name : names)
            if (IsValidValueName(name) && registry_->DeleteValue(*path, name) == 0) removed = true;
        // One change for the whole list, however many of the names were removed.
        if (removed) changed();
    }

    bool keyExists(std::string_view fullPath) override {
        const auto path = keyPath(fullPath, {});
        return path && registry_->KeyExists(*path);
    }

    void deleteKeyTree(std::string_view parentFullPath, std::string_view subkeyName) override {
        // A name without parts would make keyPath return the parent's own path, and DeleteTree
        // would then take the parent.
        if (mode_ == Mode::ReadOnly || SplitKeyPath(subkeyName).empty()) return;
        const auto path = keyPath(parentFullPath, subkeyName);
        if (path && registry_->DeleteTree(*path) == registry_error::kSuccess) changed();
    }

private:
    void beginBatch() override { ++batchDepth_; }

    void endBatch() override {
        // Batches nest: only the end that brings the depth back to 0 flushes, and only when
        // something changed. An end without a beginning is ignored, so the depth never goes
        // negative.
        if (batchDepth_ > 0 && --batchDepth_ == 0 && unsaved_) flush();
    }

    void copyTree(KeyNode& root) override {
        // Without the application key root stays untouched, which is how a caller can tell a
        // missing key from an empty one.
        if (!registry_->KeyExists(appKey_)) return;
        bool created = false;
        KeyNode* to = &root;
        for (const auto part : SplitKeyPath(kAppKeyPath)) to = &to->subkey(part, created);
        copyKey(appKey_, *to, 1);
    }

    void replaceTree(const KeyNode& root) override {
        if (mode_ == Mode::ReadOnly) return;
        // Held as a batch so that the changed() calls from syncKey put off their flush until
        // endBatch below. A tree without the application key is replaced by an empty one, which
        // clears the key but keeps it.
        ++batchDepth_;
        static const KeyNode empty{""};
        const KeyNode* from = FindKey(root, kAppKeyPath);
        syncKey(appKey_, from ? *from : empty, 1);
        endBatch();
    }

    // The registry path of base\extra below the registry's root. None when
    // the path leaves the application key, is too deep or has a name too long.
    std::optional<std::string> keyPath(std::string_view base, std::string_view extra) const {
        auto parts = SplitKeyPath(base);
        const auto more = SplitKeyPath(extra);
        parts.insert(parts.end(), more.begin(), more.end());
        const auto app = SplitKeyPath(kAppKeyPath);
        // A path shorter than the application key's would pass the loop below by matching only its
        // beginning, and so give access to a parent of that key.
        if (parts.size() < app.size() || parts.size() > kMaxKeyDepth) return std::nullopt;
        std::string path;
        for (size_t i = 0; i < parts.size(); ++i) {
            // Leading parts must match the application key under NamesEqual; the parts after it
            // only have to be valid names. The result keeps the caller's spelling.
            if (i < app.size() ? !NamesEqual(parts[i], app[i]) : !IsValidKeyName(parts[i]))
                return std::nullopt;
            if (i > 0) path += '\\';
            path += parts[i];
        }
        return path;
    }

    // The key of a section; created (except in read-only mode) when missing.
    std::optional<std::string> sectionKey(std::string_view section, bool& created) {
        created = false;
        auto path = keyPath(kAppKeyPath, section);
        // Read-only mode returns the path without asking whether the key exists; the registry call
        // that follows finds that out.
        if (!path || mode_ == Mode::ReadOnly) return path;
        if (registry_->CreateKey(*path, created) != registry_error::kSuccess) return std::nullopt;
        return path;
    }

    bool query(std::string_view section, std::string_view name, RegistryValue& value) {
        bool created = false;
        const auto path = sectionKey(section, created);
        // Counted before the value is looked up, as the new key is a change even when the value
        // turns out to be missing.
        if (created) changed();
        return path && IsValidValueName(name) &&
               registry_->QueryValue(*path, name, value) == registry_error::kSuccess;
    }

    void write(std::string_view section, const StoredValue& value) {
        if (mode_ == Mode::ReadOnly || !IsValidValueName(value.name)) return;
        bool created = false;
        const auto path = sectionKey(section, created);
        if (!path) return;
        const bool set = put(*path, value);
        // A new section and its value count as one change; writing data already there to an
        // existing section counts as none and causes no flush.
        if (set || created) changed();
    }

    // Writes the value unless it already holds that data; true when written.
    bool put(const std::string& path, const StoredValue& value) {
        // The comparison is made on the decoded value, so a difference that Decode drops, such as
        // a missing final NUL, causes no rewrite.
        RegistryValue old;
        if (registry_->QueryValue(path, value.name, old) == registry_error::kSuccess &&
            Decode(old).sameData(value))
            return false;
        return registry_->SetValue(path, Encode(value)) == registry_error::kSuccess;
    }

    void copyKey(const std::string& path, KeyNode& to, size_t depth) {
        std::vector<RegistryValue> values;
        registry_->EnumValues(path, values);
        for (const RegistryValue& v : values)
            if (IsValidValueName(v.name)) to.setValue(Decode(v));
        std::vector<std::string> subkeys;
        registry_->EnumSubkeys(path, subkeys);
        if (depth + SplitKeyPath(kAppKeyPath).size() >= kMaxKeyDepth) return;
        for (const std::string& name : subkeys) {
            bool created = false;
            copyKey(path + '\\' + name, to.subkey(name, created), depth + 1);
        }
    }

    // Makes the key at path hold exactly what from holds.
    void syncKey(const std::string& path, const KeyNode& from, size_t depth) {
        bool created = false;
        // Also makes the keys that from has and the registry lacks, since the recursion below
        // starts here for each subkey. On failure this key and its subtree are skipped, while its
        // siblings are still handled.
        if (registry_->CreateKey(path, created) != registry_error::kSuccess) return;
        bool changes = created;
        std::vector<RegistryValue> values;
        registry_->EnumValues(path, values);
        // The names were collected before the first deletion, so removing values cannot disturb
        // the enumeration. put then skips equal values, so syncing an identical tree changes
        // nothing.
        for (const RegistryValue& v : values)
            if (!from.findValue(v.name) && registry_->DeleteValue(path, v.name) == 0)
                changes = true;
        for (const StoredValue& v : from.values())
            if (IsValidValueName(v.name) && put(path, v)) changes = true;
        std::vector<std::string> subkeys;
        registry_->EnumSubkeys(path, subkeys);
        for (const std::string& name : subkeys)
            if (!from.findSubkey(name) && registry_->DeleteTree(path + '\\' + name) == 0)
                changes = true;
        // At most one change per key, so replaceTree can raise changeCount_ several times though
        // it flushes once.
        if (changes) changed();
        if (depth + SplitKeyPath(kAppKeyPath).size() >= kMaxKeyDepth) return;
        for (const auto& sub : from.subkeys())
            if (IsValidKeyName(sub->name())) syncKey(path + '\\' + sub->name(), *sub, depth + 1);
    }

    void changed() {
        ++changeCount_;
        unsaved_ = true;
        if (batchDepth_ == 0) flush();
    }

    void flush() {
        registry_->Flush(appKey_);
        unsaved_ = false;
    }

    std::unique_ptr<Registry> registry_;
    Mode mode_;
    std::string appKey_;
    // filePath returns a reference, so the string must live as long as the store.
    const std::string noFile_;
    // Above 0 while a batch or replaceTree runs; changed() then leaves the flush to endBatch.
    int batchDepth_ = 0;
    // Set by changed() and cleared by flush(), so a batch that changed nothing ends without a
    // flush.
    bool unsaved_ = false;
    uint64_t changeCount_ = 0;
};

} // namespace

std::unique_ptr<ConfigStore> ConfigStore::openRegistry(Mode mode,
                                                       std::unique_ptr<Registry> registry) {
    // A registry passed in is used as it is; otherwise the environment variable chooses the root,
    // the same way TextStoreToOffer does, so both look at the same keys.
    if (!registry) {
        const char* root = std::getenv("TOLLWICK_REGISTRY_ROOT");
        registry = OpenUserRegistry(root ? root : "");
    }
    if (!registry) return nullptr;
    return std::make_unique<RegistryStore>(std::move(registry), mode);
}

} // namespace tollwick
