/*
 * Holds the settings as a tree of KeyNodes in memory and rewrites the whole backing file from it
 * after changes. Section and full-path calls both find their node through resolve(); whatever
 * alters the tree then reports to changed(), which counts the change and saves at once unless a
 * batch is open. load() must run once before a store is used, which the factory functions at the
 * end see to. Section lookups are remembered as raw node pointers, so keys may only be removed
 * through the member removeSubkey(), which forgets them.
 */
#include "store/config_store.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "platform/atomic_file.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/standard_error.h"
#include "store/key_tree.h"
#include "store/reg_file.h"

namespace tollwick {
namespace {

class TreeStore final : public ConfigStore {
public:
    // An empty path keeps the store in memory only.
    TreeStore(std::string path, Mode mode) : path_(std::move(path)), mode_(mode) {}

    void load() {
        std::string bytes;
        std::string error;
        const ReadStatus status =
            path_.empty() ? ReadStatus::Missing : ReadFileContent(path_, bytes, error);
        // A missing file matches neither branch and leaves the tree empty.
        if (status == ReadStatus::Failed) {
            // There but unreadable: never replace what cannot be read.
            const auto why = error.rfind(": ");
            // Only the text from the last ": " on is repeated, since the path has been printed
            // already: an error "x: y: denied" adds ": denied".
            WriteStandardError(path_ + ": cannot be read" +
                               (why == std::string::npos ? std::string() : error.substr(why)) +
                               "; it is left as it is and changes stay unsaved\n");
            persist_ = false;
        } else if (status == ReadStatus::Read) {
            const auto warnings = ParseRegFile(bytes, root_);
            for (const auto& w : warnings)
                WriteStandardError(path_ + ':' + std::to_string(w.line) +
                                   ": line skipped: " + w.message + '\n');
            // The rewrite holds only what was parsed, so the original bytes wait here for the
            // first save() to put them aside.
            if (!warnings.empty()) damagedOriginal_ = std::move(bytes);
        }
        // A new store gets its application key now, which counts as a change and so writes the
        // file during load.
        if (mode_ == Mode::ReadWrite && !resolve(kAppKeyPath, {}, false)) {
            resolve(kAppKeyPath, {}, true);
            changed();
        }
    }

    const std::string& filePath() const override { return path_; }
    uint64_t changeCount() const override { return changeCount_; }

    // Changes that can never be written are not reported: a store in memory keeps unsaved_ set
    // after its first change, yet answers false here, and saveNow() answers true.
    bool hasUnsavedChanges() const override { return unsaved_ && persistable(); }
    bool saveNow() override {
        if (batchDepth_ > 0) return false;
        if (unsaved_) save();
        return !hasUnsavedChanges();
    }
    std::string lastSaveError() const override { return saveError_; }

    int32_t readInt(std::string_view section, std::string_view name,
                    int32_t defaultValue) override {
        const KeyNode* key = sectionKey(section);
        const StoredValue* value = key ? key->findValue(name) : nullptr;
        // A value of another type counts as absent: a string under this name gives the default, it
        // is not converted.
        return value && value->type == kTypeDword ? value->number : defaultValue;
    }

    std::string readString(std::string_view section, std::string_view name,
                           std::string_view defaultValue) override {
        const KeyNode* key = sectionKey(section);
        const StoredValue* value = key ? key->findValue(name) : nullptr;
        return value && value->isString() ? value->text : std::string(defaultValue);
    }

    void writeInt(std::string_view section, std::string_view name, int32_t value) override {
        StoredValue v;
        v.name = name;
        v.type = kTypeDword;
        v.number = value;
        write(section, std::move(v));
    }

    void writeString(std::string_view section, std::string_view name,
                     std::string_view text) override {
        StoredValue v;
        v.name = name;
        v.type = kTypeString;
        // Without a zero, find() gives npos and the whole text is kept; "ab\0cd" is stored as
        // "ab".
        v.text = text.substr(0, text.find('\0')); // a zero-terminated string
        write(section, std::move(v));
    }

    void deleteValue(std::string_view section, std::string_view name) override {
        if (mode_ == Mode::ReadOnly) return;
        bool created = false;
        KeyNode* key = resolveSection(section, true, &created);
        const bool removed = key && key->removeValue(name);
        // The section is created even when there is nothing to delete, so a new key alone is a
        // change that must be saved.
        if (created || removed) changed();
    }

    std::vector<std::pair<std::string, std::string>>
    enumerateValues(std::string_view fullPath) override {
        std::vector<std::pair<std::string, std::string>> result;
        if (const KeyNode* key = resolve(fullPath, {}, false))
            for (const auto& v : key->values())
                if (v.isString()) result.emplace_back(v.name, v.text);
        return result;
    }

    std::vector<std::string> enumerateSubkeys(std::string_view fullPath) override {
        std::vector<std::string> result;
        if (const KeyNode* key = resolve(fullPath, {}, false))
            for (const auto& sub : key->subkeys()) result.push_back(sub->name());
        return result;
    }

    void deleteValues(std::string_view fullPath, const std::vector<std::string>& names) override {
        if (mode_ == Mode::ReadOnly) return;
        KeyNode* key = resolve(fullPath, {}, false);
        if (!key) return;
        bool removed = false;
        // removeValue stands before the || so that it runs for every name; the other way round,
        // the first removal would stop the rest.
        for (const auto& name : names) removed = key->removeValue(name) || removed;
        if (removed) changed();
    }

    bool keyExists(std::string_view fullPath) override {
        return resolve(fullPath, {}, false) != nullptr;
    }

    void deleteKeyTree(std::string_view parentFullPath, std::string_view subkeyName) override {
        if (mode_ == Mode::ReadOnly) return;
        const auto parts = SplitKeyPath(subkeyName);
        if (parts.empty()) return; // names the parent itself
        KeyNode* holder = resolve(parentFullPath, {}, false);
        // Walks down to the parent of the last part: for "A\B" the holder becomes A and B is
        // removed from it. A part that is not found leaves holder null and nothing is deleted.
        for (size_t i = 0; i + 1 < parts.size() && holder; ++i)
            holder = holder->findSubkey(parts[i]);
        if (holder && removeSubkey(*holder, parts.back())) changed();
    }

private:
    void beginBatch() override { ++batchDepth_; }

    void endBatch() override {
        // Only the end of the outermost batch brings the depth to 0, and a batch that changed
        // nothing writes no file.
        if (batchDepth_ > 0 && --batchDepth_ == 0 && unsaved_) save();
    }

    void copyTree(KeyNode& root) override {
        // Without an application key here, root is left untouched.
        if (const KeyNode* app = FindKey(root_, kAppKeyPath)) {
            bool created = false;
            KeyNode* to = &root;
            for (const auto part : SplitKeyPath(kAppKeyPath)) to = &to->subkey(part, created);
            CopyKeyTree(*app, *to);
        }
    }

    void replaceTree(const KeyNode& root) override {
        if (mode_ == Mode::ReadOnly) return;
        const auto parts = SplitKeyPath(kAppKeyPath);
        // The member function is used so that sections_ drops its pointers into the tree being
        // freed before anything looks up a section again.
        removeSubkey(root_, parts.front());
        KeyNode* app = resolve(kAppKeyPath, {}, true);
        // When root has no application key, the new one stays empty. The whole replacement counts
        // as one change.
        if (const KeyNode* from = FindKey(root, kAppKeyPath)) CopyKeyTree(*from, *app);
        changed();
    }

    // The key at base\extra below HKEY_CURRENT_USER; created when asked to.
    // A path too deep or with a name too long names no key.
    KeyNode* resolve(std::string_view base, std::string_view extra, bool create,
                     bool* created = nullptr) {
        // Both paths join into one list: the application path with the section "A\B" gives
        // Software, Brackwater, Tollwick, A, B. The depth limit applies to that full list.
        auto parts = SplitKeyPath(base);
        const auto more = SplitKeyPath(extra);
        parts.insert(parts.end(), more.begin(), more.end());
        if (parts.size() > kMaxKeyDepth) return nullptr;
        // All names are checked before the first node is made, so a bad name late in the path
        // leaves no half-created keys behind.
        if (create)
            for (const auto part : parts)
                if (!IsValidKeyName(part)) return nullptr;
        KeyNode* node = &root_;
        for (const auto part : parts) {
            if (!create) {
                node = node->findSubkey(part);
                if (!node) return nullptr;
                continue;
            }
            bool made = false;
            node = &node->subkey(part, made);
            // Only ever set to true, never cleared: callers must start with false.
            if (made && created) *created = true;
        }
        return node;
    }

    KeyNode* resolveSection(std::string_view section, bool create, bool* created) {
        // A hit leaves created alone, which is right because the key already exists. Entries go by
        // the exact text, so "A" and "a" take two entries that point to the same node.
        if (const auto found = sections_.find(section); found != sections_.end())
            return found->second;
        KeyNode* key = resolve(kAppKeyPath, section, create, created);
        // A failed lookup is not remembered, so a key that appears later is still found.
        if (key) {
            // Emptying the map at 64 entries bounds it for callers with many section names; it
            // costs only new walks through the tree, as the nodes are not owned here.
            if (sections_.size() >= kKeptSections) sections_.clear();
            sections_.emplace(std::string(section), key);
        }
        return key;
    }
    // A key is only ever dropped here: every kept section is forgotten.
    bool removeSubkey(KeyNode& holder, std::string_view name) {
        if (!holder.removeSubkey(name)) return false;
        sections_.clear();
        return true;
    }

    // Reads create the section path, except in read-only mode.
    const KeyNode* sectionKey(std::string_view section) {
        if (mode_ == Mode::ReadOnly) return resolveSection(section, false, nullptr);
        bool created = false;
        const KeyNode* key = resolveSection(section, true, &created);
        // A read that had to create its section therefore raises changeCount() and may write the
        // file.
        if (created) changed();
        return key;
    }

    void write(std::string_view section, StoredValue value) {
        if (mode_ == Mode::ReadOnly || !IsValidValueName(value.name)) return;
        bool created = false;
        KeyNode* key = resolveSection(section, true, &created);
        if (!key) return;
        // setValue must come first in the ||: after created, it would be skipped for a new section
        // and the value lost.
        if (key->setValue(std::move(value)) || created) changed();
    }

    void changed() {
        ++changeCount_;
        // Set before save(), which clears it again only once the file has been written.
        unsaved_ = true;
        if (batchDepth_ == 0) save();
    }

    bool persistable() const { return !path_.empty() && mode_ != Mode::ReadOnly && persist_; }

    void save() {
        if (!persistable()) return;
        if (!EnsureDirectory(DirectoryOf(path_))) {
            saveError_ = "cannot create the folder of " + path_;
            return;
        }
        // If the copy cannot be written, the store's file is not touched either and the changes
        // stay unsaved. Clearing the bytes afterwards makes this happen once per load.
        if (!damagedOriginal_.empty()) {
            // Lines that could not be read are kept beside the store before it is replaced.
            if (!WriteFileAtomically(path_ + ".bak", damagedOriginal_, 0600, saveError_)) return;
            WriteStandardError(path_ + ": the file as found is kept in " + path_ + ".bak\n");
            damagedOriginal_.clear();
        }
        // A failed write keeps the changes unsaved; the next change or
        // saveNow tries again.
        if (WriteFileAtomically(path_, FormatRegFile(root_), 0600, saveError_)) {
            unsaved_ = false;
            saveError_.clear();
        }
    }

    // The unnamed root stands for HKEY_CURRENT_USER; the application key lies three levels below
    // it.
    KeyNode root_{""};
    std::string path_;
    Mode mode_;
    // Cleared by load() when the file exists but cannot be read, and not set again for the life of
    // the store.
    bool persist_ = true;
    // Empty when there is nothing to put aside before the next rewrite.
    std::string damagedOriginal_;
    int batchDepth_ = 0;
    bool unsaved_ = false;
    std::string saveError_;
    uint64_t changeCount_ = 0;
    // Sections found before, by the text they were asked with: the heartbeat
    // reads the same few many times a second. Nodes stay where they are
    // until removed, so an entry holds until a key is dropped.
    struct TextHash {
        using is_transparent = void;
        // Together with std::equal_to<>, is_transparent lets find() take a string_view without
        // building a std::string for each lookup. Equal text hashes alike in both types, as the
        // standard guarantees.
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    static constexpr std::size_t kKeptSections = 64;
    std::unordered_map<std::string, KeyNode*, TextHash, std::equal_to<>> sections_;
};

} // namespace

std::unique_ptr<ConfigStore> ConfigStore::openFile(const std::string& path, Mode mode) {
    auto store = std::make_unique<TreeStore>(path, mode);
    store->load();
    return store;
}

std::unique_ptr<ConfigStore> ConfigStore::openDefault(Mode mode) {
    // A null result means the system has no registry, and the file takes its place.
    if (auto registry = openRegistry(mode)) return registry;
    return openFile(defaultPath(), mode);
}

std::unique_ptr<ConfigStore> ConfigStore::inMemory() {
    // The empty path makes load() skip reading and persistable() false, so the store starts with
    // just its application key and nothing reaches a disk.
    auto store = std::make_unique<TreeStore>(std::string(), Mode::ReadWrite);
    store->load();
    return store;
}

std::string ConfigStore::defaultPath() { return ConfigHome() + "/Brackwater/Tollwick.reg"; }

} // namespace tollwick
