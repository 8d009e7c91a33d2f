// Loading the store file and writing one value through to it, for a store of
// a realistic large size: 8 phone lines with the schedules of 12 call types.
#include <benchmark/benchmark.h>

#include "platform/atomic_file.h"
#include "store/config_store.h"
#include "store/key_tree.h"
#include "store/reg_file.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

// The file text of such a store, built in memory so that setting up costs no writes.
std::string LargeStoreText() {
    KeyNode root("");
    KeyNode* app = &root;
    bool created = false;
    // Each pass steps app down one level, so it ends at the Tollwick node while root stays the top
    // that is formatted; created is an output these calls have to pass and nothing here reads.
    for (const char* part : {"Software", "Brackwater", "Tollwick"})
        app = &app->subkey(part, created);
    auto text = [](std::string name, std::string data) {
        StoredValue v;
        v.name = std::move(name);
        v.text = std::move(data);
        return v;
    };
    // Gives 8 x 12 = 96 call type keys, each holding 5 rates, 6 ranges and 1 number, so 1152
    // values besides the 8 line names.
    for (int line = 1; line <= 8; ++line) {
        KeyNode& lineKey = app->subkey("PhoneLine" + std::to_string(line), created);
        // Stored under the empty value name, the one BM_LoadStoreFile reads back.
        lineKey.setValue(text("", "Line " + std::to_string(line)));
        KeyNode& costings = lineKey.subkey("Costings", created);
        for (int type = 1; type <= 12; ++type) {
            KeyNode& key = costings.subkey("Other Call " + std::to_string(type), created);
            for (const char* rate :
                 {"Peak Rate", "Off Peak Rate", "Weekend Rate", "Other Rate", "MinCallCost"})
                key.setValue(text(rate, "0.050000"));
            for (int range = 1; range <= 6; ++range)
                key.setValue(text("Peak Rate" + std::to_string(range), "0012a034"));
            StoredValue limit;
            limit.name = "LimitType";
            limit.type = kTypeDword;
            limit.number = 1;
            key.setValue(limit);
        }
    }
    return FormatRegFile(root);
}

void BM_LoadStoreFile(benchmark::State& state) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    WriteFileAtomically(path, LargeStoreText());
    for (auto _ : state) {
        // Opening inside the loop makes every pass load the file anew; the read after it uses the
        // result, asking for the name of the last line.
        auto store = ConfigStore::openFile(path, ConfigStore::Mode::ReadOnly);
        benchmark::DoNotOptimize(store->readString("PhoneLine8", "", ""));
    }
}
BENCHMARK(BM_LoadStoreFile)->Unit(benchmark::kMillisecond);

void ReadEveryValue(const KeyNode& key) {
    key.values();
    for (const auto& sub : key.subkeys()) ReadEveryValue(*sub);
}

// The rewrite of a store just loaded (its plain lines unread, as at start-up),
// and with 1 every value read first.
void BM_FormatStore(benchmark::State& state) {
    const std::string text = LargeStoreText();
    KeyNode root("");
    ParseRegFile(text, root);
    if (state.range(0) != 0) ReadEveryValue(root);
    for (auto _ : state) benchmark::DoNotOptimize(FormatRegFile(root));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FormatStore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Start-up's store work: the file read into a tree, one value changed, the
// tree written back once.
void BM_ParseChangeAndFormatStore(benchmark::State& state) {
    const std::string text = LargeStoreText();
    StoredValue total;
    total.name = "TotalCost";
    total.text = "0.000000";
    for (auto _ : state) {
        KeyNode root("");
        ParseRegFile(text, root);
        bool created = false;
        root.subkey("Software", created)
            .subkey("Brackwater", created)
            .subkey("Tollwick", created)
            .subkey("PhoneLine1", created)
            .subkey("Costings", created)
            .subkey("Other Call 1", created)
            .setValue(total);
        benchmark::DoNotOptimize(FormatRegFile(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseChangeAndFormatStore)->Unit(benchmark::kMillisecond);

// Every change replaces the whole file durably.
void BM_WriteOneValueThrough(benchmark::State& state) {
    test::TempDir dir;
    WriteFileAtomically(dir.file("Tollwick.reg"), LargeStoreText());
    auto store = ConfigStore::openFile(dir.file("Tollwick.reg"));
    // Raised before each write, so the values run 1, 2, 3 and no write repeats the one before it.
    int32_t n = 0;
    for (auto _ : state) store->writeInt("Settings", "MaxLog", ++n);
}
BENCHMARK(BM_WriteOneValueThrough)->Unit(benchmark::kMillisecond);

// 100 000 sibling keys below one key, each with one value.
std::string SiblingKeysText(int count) {
    std::string out = "REGEDIT4\n";
    // Entries run from 0 to count - 1, so a count of 100000 ends at the Entry 99999 that
    // BM_Load100kSiblingKeys looks up.
    for (int i = 0; i < count; ++i)
        out += "\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Phone Entries\\Entry " +
               std::to_string(i) + "]\n\"Type\"=\"Local Call\"\n";
    return out;
}

void BM_Load100kSiblingKeys(benchmark::State& state) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    WriteFileAtomically(path, SiblingKeysText(100000));
    for (auto _ : state) {
        auto store = ConfigStore::openFile(path, ConfigStore::Mode::ReadOnly);
        benchmark::DoNotOptimize(store->readString("Phone Entries\\Entry 99999", "Type", ""));
    }
}
BENCHMARK(BM_Load100kSiblingKeys)->Unit(benchmark::kMillisecond);

// A lookup by name among 100 000 values of one key.
void BM_LookupAmong100kValues(benchmark::State& state) {
    auto store = ConfigStore::inMemory();
    for (int i = 0; i < 100000; ++i)
        store->writeString("Phone Entries", "Entry " + std::to_string(i), "Local Call");
    int i = 0;
    for (auto _ : state) {
        // Stored as Entry but asked for as entry, so the lookup has to match names without regard
        // to case.
        benchmark::DoNotOptimize(
            store->readString("Phone Entries", "entry " + std::to_string(i), ""));
        // The step shares no factor with 100000, so all indexes are visited before one repeats, in
        // scattered order: 0, 7919, 15838, and after 95028 the wrap to 2947.
        i = (i + 7919) % 100000;
    }
}
BENCHMARK(BM_LookupAmong100kValues);

// A read of a value in a deep section of the large store, as the heartbeat
// reads a schedule's limit values.
void BM_ReadFromDeepSection(benchmark::State& state) {
    test::TempDir dir;
    WriteFileAtomically(dir.file("Tollwick.reg"), LargeStoreText());
    auto store = ConfigStore::openFile(dir.file("Tollwick.reg"));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            store->readInt("PhoneLine5\\Costings\\Other Call 7", "LimitType", 0));
}
BENCHMARK(BM_ReadFromDeepSection);

} // namespace
} // namespace tollwick
