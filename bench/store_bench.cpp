// Cost of saving and of loading a save-sized record in the SQLite store:
// about 40 keys, three room-state lists of 121 integers and a few inventory
// and journal lists of 13 to 29 mixed elements.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "system/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using namespace kh;

fs::path freshDir(const char* what) {
    fs::path dir = fs::temp_directory_path() / ("keyhole-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

ScalarList mixed(int n, int seed) {
    ScalarList l;
    for (int i = 0; i < n; ++i) {
        switch ((i + seed) % 5) {
            case 0: l.emplace_back(std::int64_t{i * 37 + seed}); break;
            case 1: l.emplace_back((i + seed) % 2 == 0); break;
            case 2: l.emplace_back("item" + std::to_string(i)); break;
            case 3: l.emplace_back(std::monostate{}); break;
            default: l.emplace_back(std::int64_t{-i}); break;
        }
    }
    return l;
}

void fillSave(KeyValueStore& s) {
    for (int room = 0; room < 3; ++room) {
        ScalarList states;
        for (int i = 0; i < 121; ++i) states.emplace_back(std::int64_t{(i * 7 + room) % 4});
        s.set("roomStates" + std::to_string(room), std::move(states));
    }
    s.set("inventory", mixed(29, 1));
    s.set("journal", mixed(21, 2));
    s.set("hints", mixed(13, 3));
    s.set("clues", mixed(17, 4));
    for (int i = 0; i < 12; ++i) s.set("flag" + std::to_string(i), i % 3 == 0);
    for (int i = 0; i < 12; ++i) s.set("count" + std::to_string(i), std::int64_t{i * 1000 + 4445});
    for (int i = 0; i < 9; ++i) s.set("text" + std::to_string(i), "note about the hall key number " + std::to_string(i));
}

void BM_CommitSave(benchmark::State& state) {
    fs::path dir = freshDir("commit");
    {
        SqliteStoreProvider provider(dir.string());
        KeyValueStore& s = provider.open("hallkey4445");
        fillSave(s);
        std::int64_t moves = 0;
        for (auto _ : state) {
            s.set("moves", ++moves);
            if (!s.commit()) state.SkipWithError("commit failed");
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_CommitSave)->Unit(benchmark::kMicrosecond);

void BM_OpenAndLoadSave(benchmark::State& state) {
    fs::path dir = freshDir("load");
    {
        SqliteStoreProvider provider(dir.string());
        KeyValueStore& s = provider.open("hallkey4445");
        fillSave(s);
        if (!s.commit()) state.SkipWithError("commit failed");
    }
    for (auto _ : state) {
        SqliteStoreProvider provider(dir.string());
        KeyValueStore& s = provider.open("hallkey4445");
        auto v = s.get("roomStates2");
        benchmark::DoNotOptimize(v);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenAndLoadSave)->Unit(benchmark::kMicrosecond);

}  // namespace
