// Loading the disk index: 1,000,000 (key, pointer) pairs over 100,000
// distinct keys, short and long, with and without the insert cache, at
// each durability level, then every key looked up with its pointers listed
// (VORN_dbFind and VORN_dbGetNext); pairs per second and the file's size.
// Also 100,000 inserts into an existing file of 1,000,000 pointers at each
// level, and appends to one long relation, in ascending and in random
// order, which must stay fast however long the relation grows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "vorn/vorn.h"

namespace {

constexpr int kPairs = 1000000;
constexpr int kKeys = 100000;

struct Folder {
  Folder() {
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    path = mkdtemp(pattern);
    catalogue = "FILE " + path + "/load.idx\nINDEX 0 LOAD\nEND\n";
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
  std::string catalogue;
};

VORN_Index *openLoad(const Folder &folder, char keyLength) {
  static bool started = false;
  if (!started) VORN_LibInit();
  started = true;
  const char *blocks[] = {folder.catalogue.c_str(), nullptr};
  int32_t code;
  return VORN_dbOpen("LOAD", 'R', keyLength, &code, 2000, 1000, 1000, blocks, "bench", 1);
}

std::vector<std::string> makeKeys(bool longKeys) {
  std::vector<std::string> keys;
  char text[96];
  for (int n = 0; n < kKeys; ++n) {
    if (longKeys) {
      std::snprintf(text, sizeof text, "SURNAME%06d\\GIVEN NAME %d OF SOME STREET IN A TOWN", n, n % 977);
    } else {
      std::snprintf(text, sizeof text, "K%06d", n);
    }
    keys.push_back(text);
  }
  return keys;
}

size_t listPointers(VORN_Index *index, const std::string &key) {
  if (VORN_dbFind(index, key.c_str()) != 0) return 0;
  size_t count = 0;
  while (VORN_dbGetNext(index) > 0) ++count;
  return count;
}

// args: long keys (0/1), insert cache size (0 = none), durability level
void BM_LoadAndList(benchmark::State &state) {
  bool longKeys = state.range(0) != 0;
  std::vector<std::string> keys = makeKeys(longKeys);
  std::mt19937 random(7);
  std::vector<int> order(kPairs);
  for (int &key : order) key = static_cast<int>(random() % kKeys);
  for (auto _ : state) {
    Folder folder;
    VORN_Index *index = openLoad(folder, longKeys ? 'L' : 'S');
    VORN_dbSetInsertCacheSize(index, static_cast<int32_t>(state.range(1)));
    VORN_dbSetDurability(index, static_cast<int32_t>(state.range(2)));
    auto start = std::chrono::steady_clock::now();
    for (int pair = 0; pair < kPairs; ++pair) VORN_dbInsert(index, keys[order[pair]].c_str(), pair + 1, 0);
    VORN_dbFlush(index);
    auto loaded = std::chrono::steady_clock::now();
    size_t listed = 0;
    for (const std::string &key : keys) listed += listPointers(index, key);
    auto done = std::chrono::steady_clock::now();
    VORN_dbClose(&index);
    if (listed != static_cast<size_t>(kPairs)) state.SkipWithError("pointers lost");
    double loadSeconds = std::chrono::duration<double>(loaded - start).count();
    double listSeconds = std::chrono::duration<double>(done - loaded).count();
    state.counters["insert_pairs_per_s"] = kPairs / loadSeconds;
    state.counters["list_pairs_per_s"] = kPairs / listSeconds;
    state.counters["file_MiB"] = std::filesystem::file_size(folder.path + "/load.idx") / 1048576.0;
  }
}
BENCHMARK(BM_LoadAndList)
    ->ArgNames({"long", "cache", "level"})
    ->ArgsProduct({{0, 1}, {0, 100000}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A file of kPairs pointers under short keys, made once and copied for
// each run.
const std::string &loadedFile() {
  static Folder folder;
  static std::string path;
  if (!path.empty()) return path;
  std::vector<std::string> keys = makeKeys(false);
  VORN_Index *index = openLoad(folder, 'S');
  VORN_dbSetInsertCacheSize(index, 100000);
  for (int pair = 0; pair < kPairs; ++pair) VORN_dbInsert(index, keys[pair % kKeys].c_str(), pair + 1, 0);
  VORN_dbClose(&index);
  path = folder.path + "/load.idx";
  return path;
}

// 100,000 pointers added in place, in random key order, to the existing
// keys of the loaded file and flushed.  args: durability level
void BM_UpdateInPlace(benchmark::State &state) {
  constexpr int kUpdates = 100000;
  const std::string &loaded = loadedFile();
  std::vector<std::string> keys = makeKeys(false);
  std::mt19937 random(11);
  std::vector<int> order(kUpdates);
  for (int &key : order) key = static_cast<int>(random() % kKeys);
  for (auto _ : state) {
    Folder folder;
    std::filesystem::copy_file(loaded, folder.path + "/load.idx");
    VORN_Index *index = openLoad(folder, 'S');
    VORN_dbSetDurability(index, static_cast<int32_t>(state.range(0)));
    auto start = std::chrono::steady_clock::now();
    for (int update = 0; update < kUpdates; ++update)
      VORN_dbInsert(index, keys[order[update]].c_str(), kPairs + update + 1, 0);
    if (VORN_dbClose(&index) != 0) state.SkipWithError("close failed");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["inserts_per_s"] = kUpdates / seconds;
  }
}
BENCHMARK(BM_UpdateInPlace)->ArgNames({"level"})->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// Appends to one key under a relation limit that keeps it a relation.
// args: pointers, random order (0/1)
void BM_LongRelationAppend(benchmark::State &state) {
  uint32_t count = static_cast<uint32_t>(state.range(0));
  std::vector<uint32_t> pointers(count);
  for (uint32_t n = 0; n < count; ++n) pointers[n] = n + 1;
  if (state.range(1) != 0) std::shuffle(pointers.begin(), pointers.end(), std::mt19937(3));
  for (auto _ : state) {
    Folder folder;
    VORN_Index *index = openLoad(folder, 'S');
    VORN_dbSetNumRecords(index, 32 * 1000000);
    auto start = std::chrono::steady_clock::now();
    for (uint32_t pointer : pointers) VORN_dbInsert(index, "ONE KEY", pointer, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (listPointers(index, "ONE KEY") != count) state.SkipWithError("pointers lost");
    VORN_dbClose(&index);
    VORN_dbSetNumRecords(index, 3200);
    state.counters["appends_per_s"] = count / seconds;
  }
}
BENCHMARK(BM_LongRelationAppend)
    ->ArgNames({"pointers", "random"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
