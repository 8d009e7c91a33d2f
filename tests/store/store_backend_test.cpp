// The same store cases over every backend this system has: the text file
// everywhere, the current user's registry on Windows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "store/config_store.h"
#include "store/key_tree.h"
#include "store/store_exchange.h"
#include "store_fixture.h"
#include "support/file_rewrites.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

using test::kApp;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using Mode = ConfigStore::Mode;

// The random number keeps test processes running at the same time apart; the counter keeps calls
// within one process apart even if the random source repeats itself. The increment is atomic, so
// calls from several threads also get different names.
std::string UniqueName() {
    static std::atomic<int> counter{0};
    std::random_device random;
    return std::to_string(random()) + "-" + std::to_string(++counter);
}

// A registry value's bytes, e.g. Utf16("ab") + Nul.
std::string Utf16(std::string_view ascii) {
    // Each character becomes its own byte followed by a zero byte, which is little-endian UTF-16
    // for ASCII only: "ab" gives 61 00 62 00. No terminator is added, so the cases can leave it
    // off on purpose.
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}
// Built from a count and a character, because a "\0" literal passed as a C string would end at
// once and give an empty string.
const std::string kNul16(2, '\0');

// One storage place that several stores can be opened on, one after another or side by side, so a
// test can write through one store and check through another what really arrived. A backend must
// outlive the stores it opened: the registry stores count into one of its members.
class Backend {
public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<ConfigStore> Open(Mode mode = Mode::ReadWrite) = 0;
    // Puts one value straight into the backing storage of a fresh store.
    virtual void Plant(const std::string& section, const std::string& name, uint32_t type,
                       const std::string& bytes) = 0;
    // Times the store reached its storage since the last call (the text
    // file: the times it was replaced).
    virtual int Persists() = 0;
};

class FileBackend final : public Backend {
public:
    // Only the directory is made here; the text file itself first appears when a store or Plant
    // writes it. The rewrite counter sits behind a pointer because it needs path_, which is not
    // known until the body runs.
    FileBackend() : dir_(std::filesystem::temp_directory_path() / ("tollwick-" + UniqueName())) {
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "Tollwick.reg").string();
        rewrites_ = std::make_unique<test::FileRewrites>(path_);
    }
    ~FileBackend() override {
        // The error_code overload reports a failed removal instead of throwing, and an exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::unique_ptr<ConfigStore> Open(Mode mode = Mode::ReadWrite) override {
        return ConfigStore::openFile(path_, mode);
    }
    // Appends a section with one hex value to whatever the file already holds. For section "S",
    // name "V", type 4 and the bytes 2a 00 00 80 the value line is "V"=hex(4):2a,00,00,80. The
    // name goes in unescaped, so it must not contain quotes or backslashes; empty bytes leave
    // nothing after the colon.
    void Plant(const std::string& section, const std::string& name, uint32_t type,
               const std::string& bytes) override {
        // Version 5 keeps hex string data in UTF-16, as the registry does.
        std::string text = test::FileText(path_);
        if (text.empty()) text = "Windows Registry Editor Version 5.00\n";
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", type);
        text += "\n[HKEY_CURRENT_USER\\" + kApp + section + "]\n\"" + name + "\"=hex(" + hex + "):";
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Without the cast a byte such as 0xd8 would be negative where char is signed, widen
            // to ffffffd8 and put eight digits in the list instead of two.
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
            text += (i ? "," : "") + std::string(hex);
        }
        ASSERT_TRUE(WriteFileAtomically(path_, text + "\n"));
    }
    int Persists() override { return rewrites_->take(); }

private:
    std::filesystem::path dir_;
    std::string path_;
    std::unique_ptr<test::FileRewrites> rewrites_;
};

// The user's registry, counting flushes.
class CountingRegistry final : public Registry {
public:
    // The counter belongs to the backend and is held by reference, so flushes add up over all
    // stores opened on that backend and can still be read after a store is gone.
    CountingRegistry(std::unique_ptr<Registry> inner, int& flushes)
        : inner_(std::move(inner)), flushes_(flushes) {}
    uint32_t CreateKey(std::string_view path, bool& created) override {
        return inner_->CreateKey(path, created);
    }
    bool KeyExists(std::string_view path) override { return inner_->KeyExists(path); }
    uint32_t QueryValue(std::string_view path, std::string_view name,
                        RegistryValue& value) override {
        return inner_->QueryValue(path, name, value);
    }
    uint32_t SetValue(std::string_view path, const RegistryValue& value) override {
        return inner_->SetValue(path, value);
    }
    uint32_t DeleteValue(std::string_view path, std::string_view name) override {
        return inner_->DeleteValue(path, name);
    }
    uint32_t DeleteTree(std::string_view path) override { return inner_->DeleteTree(path); }
    uint32_t EnumSubkeys(std::string_view path, std::vector<std::string>& names) override {
        return inner_->EnumSubkeys(path, names);
    }
    uint32_t EnumValues(std::string_view path, std::vector<RegistryValue>& values) override {
        return inner_->EnumValues(path, values);
    }
    uint32_t Flush(std::string_view path) override {
        // Counted before the call is passed on, so a flush that fails counts too.
        ++flushes_;
        return inner_->Flush(path);
    }

private:
    std::unique_ptr<Registry> inner_;
    int& flushes_;
};

// Each test has a key of its own below HKEY_CURRENT_USER\Software\TollwickTests
// standing for HKEY_CURRENT_USER, so tests run side by side.
class RegistryBackend final : public Backend {
public:
    // Only picks the name; nothing is written to the registry until a store or Plant uses it.
    RegistryBackend() : root_("Software\\TollwickTests\\" + UniqueName()) {}
    // Opened without a root, since root_ is itself a path below the real HKEY_CURRENT_USER. The
    // result is used unchecked, so this class may only be made where OpenUserRegistry() has
    // returned something; Backends() and the RegistryStore tests check that first.
    ~RegistryBackend() override { OpenUserRegistry()->DeleteTree(root_); }
    std::unique_ptr<ConfigStore> Open(Mode mode = Mode::ReadWrite) override {
        return ConfigStore::openRegistry(
            mode, std::make_unique<CountingRegistry>(OpenUserRegistry(root_), flushes_));
    }
    void Plant(const std::string& section, const std::string& name, uint32_t type,
               const std::string& bytes) override {
        // A separate, uncounted handle on the same root, so planting does not show up in
        // Persists().
        auto registry = OpenUserRegistry(root_);
        const std::string path = kApp + section;
        bool created = false;
        ASSERT_EQ(registry->CreateKey(path, created), 0u);
        ASSERT_EQ(registry->SetValue(path, {name, type, bytes}), 0u);
    }
    // Reads the count and sets it back to zero in one step, which gives the "since the last call"
    // meaning.
    int Persists() override { return std::exchange(flushes_, 0); }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    int flushes_ = 0;
};

// The test parameter. It carries a factory and not a backend, because parameters are copied and a
// test may need several fresh backends of one kind.
struct BackendKind {
    const char* name;
    std::function<std::unique_ptr<Backend>()> make;
};

// Leaves the registry out where OpenUserRegistry() returns nothing, so the suite then simply has
// no Registry variants. Called when the suite is instantiated and again by the export test, which
// imports into each kind.
std::vector<BackendKind> Backends() {
    std::vector<BackendKind> kinds{{"TextFile", [] { return std::make_unique<FileBackend>(); }}};
    if (OpenUserRegistry())
        kinds.push_back({"Registry", [] { return std::make_unique<RegistryBackend>(); }});
    return kinds;
}

class StoreBackend : public ::testing::TestWithParam<BackendKind> {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts on empty storage. As a
    // member, the backend also outlives the stores that are local to the test body.
    std::unique_ptr<Backend> backend_ = GetParam().make();
};

TEST_P(StoreBackend, WhatIsWrittenReadsBackAfterReopening) {
    // The writing store is a temporary and is destroyed at the end of this statement, so the reads
    // below can only get their values from storage.
    test::WriteSampleValues(*backend_->Open());
    auto again = backend_->Open(Mode::ReadOnly);
    EXPECT_EQ(again->readInt("", "NumPhoneLines", 0), 2);
    EXPECT_EQ(again->readString("PhoneLine1", "", ""), "BT");
    EXPECT_EQ(again->readString("PhoneLine1\\Costings\\Local Call", "Peak Rate", ""), "0.040000");
    EXPECT_EQ(again->readInt("Settings", "Negative", 0), -5);
    // An empty string that was stored is a value of its own: it must come back as "" and not be
    // taken for a missing one, which would give "default".
    EXPECT_EQ(again->readString("KeyColours", "Empty", "default"), "");
    EXPECT_EQ(again->readString("Settings", "Cut", ""), "before");
    // The escapes are UTF-8, and the last one, F0 9F 93 9E, lies outside the 16-bit range, so
    // storage in UTF-16 has to split it into a surrogate pair and join it again.
    EXPECT_THAT(again->enumerateValues(kApp + "Phone Entries"),
                ElementsAre(Pair("Back\\slash \"quoted\"", "a\\b\"c"),
                            Pair("Multi", "line one\nline two"),
                            Pair("T\xC3\xA9l\xC3\xA9phone \xE2\x98\x8E",
                                 "5 \xE2\x82\xAC \xF0\x9F\x93\x9E")));
    // The registry lists subkeys in its own order.
    EXPECT_THAT(again->enumerateSubkeys(kApp),
                UnorderedElementsAre("PhoneLine1", "Settings", "Phone Entries", "KeyColours"));
}

TEST_P(StoreBackend, NamesMatchInAnyCaseAndKeepTheirFirstCase) {
    auto store = backend_->Open();
    store->writeInt("Settings", "ShowMsg", 1);
    store->writeString("PhoneLine1", "Status", "In Use");
    EXPECT_EQ(store->readInt("SETTINGS", "showmsg", -1), 1);
    // A trailing backslash on the section names the same section.
    EXPECT_EQ(store->readInt("settings\\", "SHOWMSG", -1), 1);
    EXPECT_EQ(store->readString("phoneline1", "STATUS", ""), "In Use");
    EXPECT_TRUE(store->keyExists("SOFTWARE\\brackwater\\TOLLWICK\\settings"));
    store->writeInt("SETTINGS", "SHOWMSG", 0);
    EXPECT_EQ(store->readInt("Settings", "ShowMsg", -1), 0);
    // The second write finds the first value in spite of its case, so one entry is left with the
    // old name and the new data "y". ShowMsg is missing from the list below because only strings
    // are enumerated.
    store->writeString("settings", "showmsgText", "x");
    store->writeString("SETTINGS", "SHOWMSGTEXT", "y");
    EXPECT_THAT(store->enumerateValues(kApp + "Settings"), ElementsAre(Pair("showmsgText", "y")));
    EXPECT_THAT(store->enumerateSubkeys(kApp), UnorderedElementsAre("Settings", "PhoneLine1"));
}

TEST_P(StoreBackend, ReadThroughASectionCreatesItExceptReadOnly) {
    {
        auto readOnly = backend_->Open(Mode::ReadOnly);
        EXPECT_EQ(readOnly->readInt("Settings", "ShowMsg", 7), 7);
        // Changes through a read-only store are dropped without an error: the read after them
        // still gives the default 7 and not 1, and storage is not touched.
        readOnly->writeInt("Settings", "ShowMsg", 1);
        readOnly->deleteKeyTree(kApp, "Settings");
        EXPECT_FALSE(readOnly->keyExists(kApp + "Settings"));
        EXPECT_EQ(readOnly->readInt("Settings", "ShowMsg", 7), 7);
        EXPECT_EQ(backend_->Persists(), 0);
    }
    auto store = backend_->Open();
    EXPECT_TRUE(store->keyExists(kApp));
    // The value is missing and the default comes back, yet the read leaves the key A\B behind,
    // empty. The second store opened below sees it while this one is still open, so it has already
    // reached storage.
    EXPECT_EQ(store->readString("A\\B", "Missing", "dflt"), "dflt");
    EXPECT_TRUE(store->keyExists(kApp + "A\\B"));
    EXPECT_TRUE(store->enumerateValues(kApp + "A\\B").empty());
    EXPECT_TRUE(backend_->Open(Mode::ReadOnly)->keyExists(kApp + "A\\B"));
}

struct PlantedValue {
    const char* what;
    uint32_t type;
    std::string bytes;
    int32_t asInt;      // read with the default -1
    std::string asText; // read with the default "default"
};

TEST_P(StoreBackend, ValuesOfTheWrongTypeOrSizeReadAsTheirDefault) {
    // The strings with zero bytes are given an explicit length, since a plain literal would stop
    // at the first zero. Numbers are little-endian: 2a 00 00 80 is 0x8000002a, which as int32_t is
    // -2147483606, so the top bit must survive. Strings end at the first NUL or, without one, at
    // the last whole 16-bit unit. A lone surrogate, 00 d8, reads as the replacement character
    // U+FFFD, EF BF BD in UTF-8.
    const PlantedValue cases[] = {
        {"dword", 4, std::string("\x2a\x00\x00\x80", 4), static_cast<int32_t>(0x8000002a),
         "default"},
        {"dword of three bytes", 4, std::string("\x2a\x00\x00", 3), -1, "default"},
        {"dword of eight bytes", 4, std::string(8, '\x01'), -1, "default"},
        {"qword", 0xb, std::string(8, '\x01'), -1, "default"},
        {"binary", 3, std::string("\x2a\x00\x00\x00", 4), -1, "default"},
        {"string", 1, Utf16("ab") + kNul16, -1, "ab"},
        {"string without its NUL", 1, Utf16("ab"), -1, "ab"},
        {"string of an odd size", 1, Utf16("ab") + "c", -1, "ab"},
        {"string with a NUL inside", 1, Utf16("a") + kNul16 + Utf16("b") + kNul16, -1, "a"},
        {"empty string", 1, "", -1, ""},
        {"lone surrogate", 1, std::string("\x00\xd8", 2) + kNul16, -1, "\xEF\xBF\xBD"},
        {"expandable string, not expanded", 2, Utf16("%TEMP%") + kNul16, -1, "%TEMP%"},
        {"multi-string", 7, Utf16("a") + kNul16 + kNul16, -1, "default"},
    };
    for (const PlantedValue& c : cases) {
        // A backend for each case, because every case plants the same S and V and must not meet
        // the one before it.
        auto backend = GetParam().make();
        backend->Plant("S", "V", c.type, c.bytes);
        auto store = backend->Open(Mode::ReadOnly);
        EXPECT_EQ(store->readInt("S", "V", -1), c.asInt) << c.what;
        EXPECT_EQ(store->readString("S", "V", "default"), c.asText) << c.what;
        // Kept as found; enumerated only when it is a string.
        const auto values = store->enumerateValues(kApp + "S");
        // The text default doubles as the mark for "not a string". The empty string case expects
        // "", so it still counts as one enumerated value.
        EXPECT_EQ(values.size(), c.asText == "default" ? 0u : 1u) << c.what;
    }
}

TEST_P(StoreBackend, DeletesValuesAndTreesByFullPath) {
    auto store = backend_->Open();
    store->writeString("Phone Entries", "A", "Local Call");
    store->writeString("Phone Entries", "B", "Free Call");
    store->writeString("Phone Entries", "C", "Low Call");
    // Takes the full path, while deleteValue below takes a section relative to the application
    // key. Names match in any case, and one that does not exist does not stop the others from
    // being deleted.
    store->deleteValues(kApp + "Phone Entries", {"a", "c", "not there"});
    EXPECT_THAT(store->enumerateValues(kApp + "Phone Entries"),
                ElementsAre(Pair("B", "Free Call")));
    store->deleteValue("Phone Entries", "B");
    EXPECT_EQ(store->readString("Phone Entries", "B", "gone"), "gone");

    for (const char* type : {"Local Call", "National Call", "Low Call", "Free Call", "Other 1"})
        store->writeString(std::string("PhoneLine1\\Costings\\") + type, "Peak Rate", "0.1");
    // A level below one of the siblings, so that deleting Costings has to go deeper than its
    // direct subkeys. PhoneLine2 is the neighbour that must survive.
    store->writeInt("PhoneLine1\\Costings\\Free Call\\Deeper", "N", 1);
    store->writeInt("PhoneLine2", "N", 1);
    store->deleteKeyTree(kApp + "PhoneLine1\\", "COSTINGS");
    EXPECT_TRUE(store->keyExists(kApp + "PhoneLine1"));
    EXPECT_FALSE(store->keyExists(kApp + "PhoneLine1\\Costings"));
    store->deleteKeyTree("", kApp + "PhoneLine1\\"); // a path as the subkey name
    EXPECT_FALSE(store->keyExists(kApp + "PhoneLine1"));
    store->deleteKeyTree(kApp, "\\"); // names the parent itself: nothing happens
    store->deleteKeyTree(kApp, "Missing");
    EXPECT_TRUE(store->keyExists(kApp + "PhoneLine2"));
    EXPECT_FALSE(backend_->Open(Mode::ReadOnly)->keyExists(kApp + "PhoneLine1"));
}

TEST_P(StoreBackend, ASectionReadAgainAfterItWasDroppedIsTheNewOne) {
    auto store = backend_->Open();
    store->writeInt("PhoneLine1\\Costings\\Local Call", "N", 1);
    // This read matters: the store has now used the section, so anything it remembers about it
    // must be given up when the tree is dropped. Otherwise the next read would still find 1.
    EXPECT_EQ(store->readInt("PhoneLine1\\Costings\\Local Call", "N", 0), 1);
    store->deleteKeyTree(kApp, "PhoneLine1");
    EXPECT_EQ(store->readInt("PhoneLine1\\Costings\\Local Call", "N", 0), 0);
    store->writeInt("PhoneLine1\\Costings\\Local Call", "N", 2);
    EXPECT_EQ(store->readInt("PhoneLine1\\Costings\\Local Call", "N", 0), 2);
    EXPECT_EQ(store->readInt("phoneline1\\costings\\local call", "N", 0), 2);

    // The whole tree replaced, as an import does.
    auto other = ConfigStore::inMemory();
    other->writeInt("PhoneLine1\\Costings\\Local Call", "N", 3);
    KeyNode root{""};
    // The values travel from the in-memory store into a detached tree and from there into the
    // store under test, whose section was in use just before. A 2 below would mean it still reads
    // the replaced one.
    CopyStoreTree(*other, root);
    ReplaceStoreTree(*store, root);
    EXPECT_EQ(store->readInt("PhoneLine1\\Costings\\Local Call", "N", 0), 3);
}

TEST_P(StoreBackend, NamesPastTheRegistryLimitsAreRefused) {
    auto store = backend_->Open();
    const std::string longest(255, 'k');
    const std::string tooLong(256, 'k');
    store->writeInt(longest, "V", 1);
    EXPECT_EQ(store->readInt(longest, "V", 0), 1);
    store->writeInt("Settings\\" + tooLong, "V", 1);
    EXPECT_EQ(store->readInt("Settings\\" + tooLong, "V", 0), 0);
    // A refused name leaves nothing behind, not even the valid parent in front of it, whether it
    // came from the write or the read.
    EXPECT_FALSE(store->keyExists(kApp + "Settings"));
    // 255 UTF-16 units: two-byte characters count once, four-byte ones twice.
    const std::string wideLongest = std::string(253, 'k') + "\xF0\x9F\x93\x9E";
    // 253 letters plus one surrogate pair make exactly 255 units, although the name is 257 bytes
    // long in UTF-8. A limit counted in bytes would refuse it.
    store->writeInt(wideLongest, "V", 2);
    EXPECT_EQ(backend_->Open(Mode::ReadOnly)->readInt(wideLongest, "V", 0), 2);

    const std::string longestValue(16383, 'v');
    store->writeString("S", longestValue, "x");
    // One character over the limit for value names, so this write is dropped and the list holds
    // only the first name. It must not be cut to fit either, as that would overwrite "x" with "y".
    store->writeString("S", longestValue + "v", "y");
    EXPECT_THAT(backend_->Open(Mode::ReadOnly)->enumerateValues(kApp + "S"),
                ElementsAre(Pair(longestValue, "x")));
}

TEST_P(StoreBackend, ABatchReachesStorageOnceWhenItEnds) {
    auto store = backend_->Open();
    store->writeInt("Settings", "MaxLog", 500);
    // Throws away the count from opening and the first write, so the checks below see the batch
    // alone.
    backend_->Persists();
    const uint64_t before = store->changeCount();
    {
        const StoreBatch outer(*store);
        store->writeInt("Settings", "MaxLog", 100);
        {
            const StoreBatch inner(*store);
            store->writeString("PhoneLine1", "", "BT");
            store->readString("Created\\By\\A\\Read", "X", "");
            store->deleteValue("Settings", "MaxLog");
        }
        store->writeInt("Settings", "ShowMsg", 1);
        // The inner batch has already ended here, so this shows that only the outermost one
        // persists. Reads inside a batch still see its unsaved writes, as the next line checks.
        EXPECT_EQ(backend_->Persists(), 0) << "persisted before the batch ended";
        EXPECT_EQ(store->readInt("Settings", "ShowMsg", 0), 1);
    }
    EXPECT_EQ(backend_->Persists(), 1);
    // Five changes: MaxLog set to 100, the PhoneLine1 text, the section created by the read,
    // MaxLog deleted and ShowMsg set. The read counts once although it creates three nested keys.
    EXPECT_EQ(store->changeCount(), before + 5);
    auto again = backend_->Open(Mode::ReadOnly);
    EXPECT_EQ(again->readInt("Settings", "MaxLog", 0), 0);
    EXPECT_EQ(again->readInt("Settings", "ShowMsg", 0), 1);
    EXPECT_TRUE(again->keyExists(kApp + "Created\\By\\A\\Read"));

    // Writing what is already stored, or a batch without changes, persists nothing.
    store->writeInt("Settings", "ShowMsg", 1);
    store->writeString("PhoneLine1", "", "BT");
    { const StoreBatch unchanged(*store); }
    EXPECT_EQ(backend_->Persists(), 0);
    EXPECT_EQ(store->changeCount(), before + 5);
    // Outside a batch, a write that really changes something persists by itself.
    store->writeString("PhoneLine1", "", "BT2");
    EXPECT_EQ(backend_->Persists(), 1);
}

TEST_P(StoreBackend, AnExportImportsIntoEveryBackendAsTheSameStore) {
    {
        // Keys made in the order the registry lists them, so every backend exports the same text.
        auto store = backend_->Open();
        store->writeInt("", "NumPhoneLines", 1);
        store->writeInt("KeyColours", "Colour1", 0x00ff00);
        store->writeString("Phone Entries", "Multi", "line one\nline two");
        // The literal is split because c is a hex digit: written in one piece, the last escape
        // would run on into "com".
        store->writeString("PhoneLine1", "",
                           "T\xC3\xA9l\xC3\xA9"
                           "com");
        store->writeString("PhoneLine1\\Costings\\Local Call", "Peak Rate", "0.040000");
    }
    // Planted after the writing store is closed and before the source is opened, so the source
    // finds it in storage. It adds a binary value to the strings and numbers above; the name Zed
    // keeps it last in the order.
    backend_->Plant("Zed", "Blob", 3, std::string("\x01\x02", 2));
    auto source = backend_->Open(Mode::ReadOnly);
    for (const RegFileForm form : {RegFileForm::Version5, RegFileForm::Regedit4}) {
        const std::string file = ExportStore(*source, form);
        for (const BackendKind& kind : Backends()) {
            auto target = kind.make();
            auto store = target->Open();
            // Present only in the target, so it shows that an import replaces the old content and
            // does not merge into it.
            store->writeString("Stale", "Gone", "after the import");
            std::vector<std::string> problems;
            ASSERT_TRUE(ImportStore(*store, file, problems)) << problems.front();
            EXPECT_FALSE(store->keyExists(kApp + "Stale")) << kind.name;
            EXPECT_EQ(store->readString("PhoneLine1", "", ""), "T\xC3\xA9l\xC3\xA9"
                                                               "com")
                << kind.name;
            EXPECT_EQ(store->readString("Phone Entries", "Multi", ""), "line one\nline two");
            EXPECT_EQ(store->readInt("KeyColours", "Colour1", 0), 0x00ff00);
            // Comparing whole exports also covers what is not read one by one above, such as the
            // binary value and the order of the keys.
            EXPECT_EQ(ExportStore(*store, form), file) << kind.name;
        }
    }
}

TEST_P(StoreBackend, AnImportOfADamagedFileChangesNothing) {
    auto store = backend_->Open();
    store->writeInt("Settings", "MaxLog", 300);
    const std::string before = ExportStore(*store, RegFileForm::Regedit4);
    // The first file has a good line before the bad one: it would set MaxLog to 0x64, that is 100,
    // where 300 is stored. An import that applied lines as it read them would be caught by the
    // comparison. The second is well formed but has nothing under the application key.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"damaged line", "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + kApp +
                             "Settings]\n\"MaxLog\"=dword:00000064\n\"ShowMsg\"=dword:nonsense\n"},
        {"no application key", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"B\"\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        EXPECT_FALSE(ImportStore(*store, c.file, problems)) << c.what;
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_EQ(ExportStore(*store, RegFileForm::Regedit4), before) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(, StoreBackend, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<BackendKind>& kind) {
                             // This becomes the end of the test name, as in
                             // StoreBackend.SomeTest/TextFile, so it must be unique and hold only
                             // letters, digits and underscores.
                             return std::string(kind.param.name);
                         });

TEST(RegistryStore, ReachesNoKeyOutsideTheApplicationKey) {
    if (!OpenUserRegistry()) GTEST_SKIP() << "this system has no registry";
    RegistryBackend backend;
    // A direct handle on the same root as the store. It creates a key beside the application key
    // and later checks it without going through the store.
    auto registry = OpenUserRegistry(backend.Root());
    bool created = false;
    ASSERT_EQ(registry->CreateKey("Software\\Brackwater\\Other", created), 0u);
    ASSERT_EQ(registry->SetValue("Software\\Brackwater\\Other", {"A", 1, Utf16("b") + kNul16}), 0u);

    auto store = backend.Open();
    store->writeInt("Settings", "ShowMsg", 1);
    // The three calls aim above the application key, at its sibling and at the sibling's value.
    // All must do nothing; the first would otherwise take the application's own settings along,
    // which the last check would notice.
    store->deleteKeyTree("", "Software");
    store->deleteKeyTree("Software\\Brackwater", "Other");
    store->deleteValues("Software\\Brackwater\\Other", {"A"});
    // The store reports the key as absent while the direct handle still finds it: paths outside
    // the application key are hidden, not just protected.
    EXPECT_FALSE(store->keyExists("Software\\Brackwater\\Other"));
    EXPECT_TRUE(store->enumerateValues("Software\\Brackwater\\Other").empty());
    EXPECT_TRUE(registry->KeyExists("Software\\Brackwater\\Other"));
    RegistryValue value;
    EXPECT_EQ(registry->QueryValue("Software\\Brackwater\\Other", "A", value), 0u);
    EXPECT_EQ(store->readInt("Settings", "ShowMsg", 0), 1);
}

TEST(RegistryStore, ATextStoreBesideItIsOfferedOnTheFirstStartOnly) {
    if (!OpenUserRegistry()) GTEST_SKIP() << "this system has no registry";
    RegistryBackend backend;
    test::TempDir config;
    // Both variables point into places owned by this test, so the user's real settings stay out of
    // it. Declared after backend and config, they are restored before those are removed.
    test::ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
    test::ScopedEnv root("TOLLWICK_REGISTRY_ROOT", backend.Root().c_str());
    EXPECT_EQ(TextStoreToOffer(), "") << "no text store";
    const std::string path = ConfigStore::defaultPath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // 0000012c is hexadecimal for 300, the value expected after the import.
    ASSERT_TRUE(WriteFileAtomically(path, "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + kApp +
                                              "Settings]\n\"MaxLog\"=dword:0000012c\n"));
    EXPECT_EQ(TextStoreToOffer(), path);

    // Opening the default store creates the application key, and that alone ends the offer:
    // nothing has been imported yet when the next line checks.
    auto store = ConfigStore::openDefault();
    EXPECT_EQ(TextStoreToOffer(), "") << "the registry has its application key now";
    std::vector<std::string> problems;
    ASSERT_TRUE(ImportStoreFile(*store, path, problems));
    EXPECT_EQ(store->readInt("Settings", "MaxLog", 0), 300);
    EXPECT_EQ(store->filePath(), "") << "the registry store, not the file";
}

} // namespace
} // namespace tollwick
