#pragma once
// The hierarchical key/value store that holds all of Tollwick's settings and
// running totals, below HKEY_CURRENT_USER\Software\Brackwater\Tollwick.
//
// Two ways to address a key:
//  - a section: a backslash path below the application key ("" is the
//    application key itself, a trailing backslash names the same key);
//  - a full path below HKEY_CURRENT_USER ("Software\Brackwater\Tollwick\...").
// Key and value names compare without regard to case and keep the case they
// were created with; enumeration is in creation order. Reading or writing
// through a section creates every missing key of its path (not in read-only
// mode). Every change is written through to the backing file at once, or,
// inside a StoreBatch, once when the batch ends (over the registry: every
// change is made at once and flushed to disk, a batch's changes flushed
// once when it ends); a write that fails is
// ignored, as is every other store failure. Names past the registry's limits
// (keys 255, values 16383 characters) are refused: such a read gives the
// default and such a write is ignored.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace tollwick {

class KeyNode;

inline constexpr std::string_view kAppKeyPath = "Software\\Brackwater\\Tollwick\\";

class ConfigStore {
public:
    enum class Mode { ReadWrite, ReadOnly };

    virtual ~ConfigStore() = default;

    // A store kept in a file in the registry export format; loads it now.
    // A missing file is an empty store. ReadOnly: reads create no keys and
    // nothing is ever written.
    static std::unique_ptr<ConfigStore> openFile(const std::string& path,
                                                 Mode mode = Mode::ReadWrite);
    // A store in the current user's registry, below the registry's root
    // (OpenUserRegistry, its root from TOLLWICK_REGISTRY_ROOT when none is
    // given); nullptr on a system without a registry. Names past the
    // registry's limits and paths outside the application key name no key.
    static std::unique_ptr<ConfigStore> openRegistry(Mode mode = Mode::ReadWrite,
                                                     std::unique_ptr<Registry> registry = nullptr);
    // The system's own store: the registry where there is one, else the file
    // at defaultPath().
    static std::unique_ptr<ConfigStore> openDefault(Mode mode = Mode::ReadWrite);
    // A store that lives in memory only.
    static std::unique_ptr<ConfigStore> inMemory();
    // $XDG_CONFIG_HOME/Brackwater/Tollwick.reg, $XDG_CONFIG_HOME defaulting to ~/.config.
    static std::string defaultPath();

    // The backing file; empty for a store in memory or in the registry.
    virtual const std::string& filePath() const = 0;
    // Goes up by one with every change to the store's content.
    virtual uint64_t changeCount() const = 0;

    // Whether changes made outside a batch have not reached the backing file
    // (its rewrite failed: a full disk); the next change tries again, as
    // does saveNow.
    virtual bool hasUnsavedChanges() const { return false; }
    // Writes unsaved changes now, unless a batch is open; true when nothing
    // is left unsaved.
    virtual bool saveNow() { return true; }
    // Why the last rewrite failed (empty once one has succeeded).
    virtual std::string lastSaveError() const { return {}; }

    // Profile access by section and name. An empty name is the key's unnamed value.
    virtual int32_t readInt(std::string_view section, std::string_view name,
                            int32_t defaultValue) = 0;
    virtual std::string readString(std::string_view section, std::string_view name,
                                   std::string_view defaultValue) = 0;
    virtual void writeInt(std::string_view section, std::string_view name, int32_t value) = 0;
    virtual void writeString(std::string_view section, std::string_view name,
                             std::string_view text) = 0;
    // The "string with no text" write: removes the value.
    virtual void deleteValue(std::string_view section, std::string_view name) = 0;

    // Access by full path below HKEY_CURRENT_USER.
    // (name, string data) of every string value of the key, in the store's order;
    // empty when the key does not exist.
    virtual std::vector<std::pair<std::string, std::string>>
    enumerateValues(std::string_view fullPath) = 0;
    virtual std::vector<std::string> enumerateSubkeys(std::string_view fullPath) = 0;
    virtual void deleteValues(std::string_view fullPath, const std::vector<std::string>& names) = 0;
    virtual bool keyExists(std::string_view fullPath) = 0;
    // Deletes the subkey of the parent with everything below it.
    virtual void deleteKeyTree(std::string_view parentFullPath, std::string_view subkeyName) = 0;

private:
    friend class StoreBatch;
    friend void CopyStoreTree(ConfigStore& store, KeyNode& root);
    friend void ReplaceStoreTree(ConfigStore& store, const KeyNode& root);
    // Batches nest; changes reach the file when the outermost one ends.
    virtual void beginBatch() = 0;
    virtual void endBatch() = 0;
    // The application key with everything below it, into root (the tree below
    // HKEY_CURRENT_USER); and made to hold exactly what root's holds, in one change.
    virtual void copyTree(KeyNode& root) = 0;
    virtual void replaceTree(const KeyNode& root) = 0;
};

// One store operation of many changes: while it lives, changes stay in
// memory; when the last open batch ends they reach the file in one rewrite.
class StoreBatch {
public:
    explicit StoreBatch(ConfigStore& store) : store_(store) { store_.beginBatch(); }
    ~StoreBatch() { store_.endBatch(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

private:
    ConfigStore& store_;
};

} // namespace tollwick
