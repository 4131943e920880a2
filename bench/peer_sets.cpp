// Set algebra of two keys beside the same sets in CRoaring: AND, OR and
// AND NOT of keys of 1,000 to 1,000,000 pointers each (A the multiples of
// 2, B those of 3), stored as relations and as bitmaps, run as the
// commands run a query (the text parsed, then listed segment by segment
// into a vector) and as a result set; also the listing of one key
// (VORN_dbFind), and of each of 100,000 keys of a few pointers.  CRoaring
// computes the same set and lists it into a vector: vorn_per_roaring is
// its time over vorn's (1: as fast) when it hands each value over in turn
// (roaring_iterate, as VORN_dbGetNext hands them), vorn_per_roaring_copy
// when it copies them all at once.
#include <benchmark/benchmark.h>
#include <roaring/roaring.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "vorn/vorn.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kSizes[] = {1000, 10000, 100000, 1000000};
constexpr int kManyKeys = 100000;
constexpr int kPointersPerKey = 10;

std::string sequenceName(bool bitmaps, int count) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%d", bitmaps ? 'B' : 'R', count);
  return name;
}

struct Indexes {
  std::string folder;
  std::string catalogue;
  std::map<std::string, VORN_Index *> open;

  Indexes() {
    VORN_LibInit();
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    folder = mkdtemp(pattern);
    catalogue = "FILE " + folder + "/peer.idx\nINDEX 0 MANY\n";
    int number = 1;
    for (int count : kSizes)
      for (bool bitmaps : {false, true})
        catalogue += "INDEX " + std::to_string(number++) + " " + sequenceName(bitmaps, count) + "\n";
    catalogue += "END\n";
  }
  ~Indexes() {
    for (auto &[name, index] : open) VORN_dbClose(&index);
    std::filesystem::remove_all(folder);
  }

  VORN_Index *openSequence(const std::string &name) {
    const char *blocks[] = {catalogue.c_str(), nullptr};
    int32_t code;
    VORN_Index *index = VORN_dbOpen(name.c_str(), 'R', 'S', &code, 2000, 1000, 1000, blocks, "bench", 1);
    open[name] = index;
    return index;
  }

  // Keys A and B of count pointers, as relations or bitmaps.
  VORN_Index *pair(bool bitmaps, int count) {
    std::string name = sequenceName(bitmaps, count);
    if (open.count(name) != 0) return open[name];
    VORN_Index *index = openSequence(name);
    VORN_dbSetNumRecords(index, bitmaps ? 32 : 32 * 4000000);
    for (uint32_t n = 1; n <= static_cast<uint32_t>(count); ++n) {
      VORN_dbInsert(index, "A", 2 * n, 0);
      VORN_dbInsert(index, "B", 3 * n, 0);
    }
    VORN_dbSetNumRecords(index, 3200);
    VORN_dbFlush(index);
    return index;
  }

  // kManyKeys keys of kPointersPerKey pointers each, key k holding k + 1,
  // k + 1 + kManyKeys, ...
  VORN_Index *many() {
    if (open.count("MANY") != 0) return open["MANY"];
    VORN_Index *index = openSequence("MANY");
    VORN_dbSetInsertCacheSize(index, 100000);
    for (int round = 0; round < kPointersPerKey; ++round)
      for (int key = 0; key < kManyKeys; ++key)
        VORN_dbInsert(index, manyKey(key).c_str(), static_cast<uint32_t>(round * kManyKeys + key + 1), 0);
    VORN_dbFlush(index);
    return index;
  }

  static std::string manyKey(int key) {
    char text[16];
    std::snprintf(text, sizeof text, "K%06d", key);
    return text;
  }
};

Indexes &indexes() {
  static Indexes all;
  return all;
}

roaring_bitmap_t *roaringMultiples(uint32_t step, int count) {
  roaring_bitmap_t *set = roaring_bitmap_create();
  for (uint32_t n = 1; n <= static_cast<uint32_t>(count); ++n) roaring_bitmap_add(set, step * n);
  return set;
}

bool addListed(uint32_t value, void *list) {
  static_cast<std::vector<uint32_t> *>(list)->push_back(value);
  return true;
}

// Each value handed over in turn, as VORN_dbGetNext hands them.
void listRoaring(const roaring_bitmap_t *set, std::vector<uint32_t> *out) {
  out->clear();
  roaring_iterate(set, addListed, out);
}

// All values copied at once.
void copyRoaring(const roaring_bitmap_t *set, std::vector<uint32_t> *out) {
  out->resize(roaring_bitmap_get_cardinality(set));
  roaring_bitmap_to_uint32_array(set, out->data());
}

// The seconds a run of work takes, over at least a tenth of a second.
template <typename Work>
double secondsPerRun(Work work) {
  int64_t runs = 0;
  Clock::time_point start = Clock::now();
  double seconds = 0;
  do {
    work();
    ++runs;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } while (seconds < 0.1);
  return seconds / static_cast<double>(runs);
}

// Times vorn's work under the benchmark's loop and CRoaring's beside it,
// making its set with make (freed after unless it is kept) and listing it
// either way, and checks that both listed the same pointers.
template <typename VornWork, typename RoaringSet>
void compare(benchmark::State &state, VornWork vorn, RoaringSet make, bool kept) {
  std::vector<uint32_t> vornListed;
  std::vector<uint32_t> roaringListed;
  int64_t runs = 0;
  Clock::time_point start = Clock::now();
  for (auto _ : state) {
    vorn(&vornListed);
    ++runs;
  }
  double vornSeconds = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(runs);
  auto roaringSeconds = [&](void (*list)(const roaring_bitmap_t *, std::vector<uint32_t> *)) {
    return secondsPerRun([&] {
      roaring_bitmap_t *set = make();
      list(set, &roaringListed);
      if (!kept) roaring_bitmap_free(set);
    });
  };
  state.counters["vorn_per_roaring"] = roaringSeconds(listRoaring) / vornSeconds;
  state.counters["vorn_per_roaring_copy"] = roaringSeconds(copyRoaring) / vornSeconds;
  if (vornListed != roaringListed) state.SkipWithError("vorn and CRoaring list different pointers");
  state.counters["results"] = static_cast<double>(vornListed.size());
}

void listSegmentWise(VORN_Index *index, std::vector<uint32_t> *out) {
  out->clear();
  VORN_dbList(index);
  for (int32_t pointer; (pointer = VORN_dbGetNext(index)) > 0;) out->push_back(static_cast<uint32_t>(pointer));
}

void listResultSet(VORN_Index *index, std::vector<uint32_t> *out) {
  out->clear();
  VORN_QueryResult *result = VORN_dbReturnQueryResult(index);
  for (uint32_t pointer; (pointer = VORN_dbGetNextQueryResult(result)) != 0;) out->push_back(pointer);
  VORN_dbDeleteQueryResult(result);
}

enum Operator { kAnd, kOr, kAndNot };
const char *const kQueries[] = {"A & B", "A / B", "A & #B"};

// args: pointers per key, bitmaps (0/1), operator, result set (0/1)
void BM_TwoKeys(benchmark::State &state) {
  int count = static_cast<int>(state.range(0));
  VORN_Index *index = indexes().pair(state.range(1) != 0, count);
  auto op = static_cast<Operator>(state.range(2));
  bool resultSet = state.range(3) != 0;
  roaring_bitmap_t *a = roaringMultiples(2, count);
  roaring_bitmap_t *b = roaringMultiples(3, count);
  compare(
      state,
      [&](std::vector<uint32_t> *out) {
        VORN_dbParse(index, kQueries[op], 0, nullptr);
        resultSet ? listResultSet(index, out) : listSegmentWise(index, out);
      },
      [&] {
        return op == kAnd ? roaring_bitmap_and(a, b) : op == kOr ? roaring_bitmap_or(a, b) : roaring_bitmap_andnot(a, b);
      },
      false);
  roaring_bitmap_free(a);
  roaring_bitmap_free(b);
  state.SetItemsProcessed(state.iterations() * 2 * count);
}
BENCHMARK(BM_TwoKeys)
    ->ArgNames({"pointers", "bitmaps", "op", "set"})
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}, {kAnd, kOr, kAndNot}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// args: pointers of the key, bitmaps (0/1)
void BM_FindKey(benchmark::State &state) {
  int count = static_cast<int>(state.range(0));
  VORN_Index *index = indexes().pair(state.range(1) != 0, count);
  roaring_bitmap_t *a = roaringMultiples(2, count);
  compare(
      state,
      [&](std::vector<uint32_t> *out) {
        out->clear();
        VORN_dbFind(index, "A");
        for (int32_t pointer; (pointer = VORN_dbGetNext(index)) > 0;) out->push_back(static_cast<uint32_t>(pointer));
      },
      [&] { return a; }, true);
  roaring_bitmap_free(a);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindKey)
    ->ArgNames({"pointers", "bitmaps"})
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Every one of 100,000 keys found and its pointers listed; items are keys.
void BM_FindEachKey(benchmark::State &state) {
  VORN_Index *index = indexes().many();
  std::vector<std::string> keys;
  for (int key = 0; key < kManyKeys; ++key) keys.push_back(Indexes::manyKey(key));
  int64_t listed = 0;
  for (auto _ : state) {
    listed = 0;
    for (const std::string &key : keys) {
      VORN_dbFind(index, key.c_str());
      while (VORN_dbGetNext(index) > 0) ++listed;
    }
  }
  if (listed != int64_t{kManyKeys} * kPointersPerKey) state.SkipWithError("pointers lost");
  state.SetItemsProcessed(state.iterations() * kManyKeys);
}
BENCHMARK(BM_FindEachKey)->Unit(benchmark::kMillisecond);

}  // namespace
