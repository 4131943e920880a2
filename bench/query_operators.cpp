// AND and OR of two keys with 1,000, 100,000 and 1,000,000 pointers each,
// stored as relations and as bitmaps, by both ways of running a query:
// segment by segment and as a result set.  Items are the operands'
// pointers, so items per second is pointers per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "vorn/vorn.h"

namespace {

struct Indexes {
  std::string folder;
  std::string catalogue;
  std::map<std::string, VORN_Index *> open;

  Indexes() {
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    folder = mkdtemp(pattern);
    catalogue = "FILE " + folder + "/query.idx\n";
    const char *names[] = {"R1000", "B1000", "R100000", "B100000", "R1000000", "B1000000"};
    for (int number = 0; number < 6; ++number) {
      catalogue += "INDEX ";
      catalogue += std::to_string(number);
      catalogue += ' ';
      catalogue += names[number];
      catalogue += '\n';
    }
    catalogue += "END\n";
  }
  ~Indexes() {
    for (auto &[name, index] : open) VORN_dbClose(&index);
    std::filesystem::remove_all(folder);
  }

  // A holds the multiples of 2 and B those of 3, count pointers each.
  VORN_Index *get(bool bitmaps, int count) {
    std::string name = bitmaps ? "B" : "R";
    name += std::to_string(count);
    auto found = open.find(name);
    if (found != open.end()) return found->second;
    VORN_LibInit();
    const char *blocks[] = {catalogue.c_str(), nullptr};
    int32_t code;
    VORN_Index *index = VORN_dbOpen(name.c_str(), 'R', 'S', &code, 2000, 1000, 1000, blocks, "bench", 1);
    VORN_dbSetNumRecords(index, bitmaps ? 32 : 32 * 2000000);
    for (uint32_t n = 1; n <= static_cast<uint32_t>(count); ++n) {
      VORN_dbInsert(index, "A", 2 * n, 0);
      VORN_dbInsert(index, "B", 3 * n, 0);
    }
    VORN_dbSetNumRecords(index, 3200);
    VORN_dbFlush(index);
    open[name] = index;
    return index;
  }
};

Indexes &indexes() {
  static Indexes all;
  return all;
}

// args: pointers per key, bitmaps (0/1), AND (0) or OR (1)
void BM_SegmentWise(benchmark::State &state) {
  VORN_Index *index = indexes().get(state.range(1) != 0, static_cast<int>(state.range(0)));
  VORN_dbParse(index, state.range(2) == 0 ? "A & B" : "A / B", 0, nullptr);
  int64_t found = 0;
  for (auto _ : state) {
    VORN_dbList(index);
    found = 0;
    while (VORN_dbGetNext(index) > 0) ++found;
  }
  state.counters["results"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

void BM_ResultSet(benchmark::State &state) {
  VORN_Index *index = indexes().get(state.range(1) != 0, static_cast<int>(state.range(0)));
  VORN_dbParse(index, state.range(2) == 0 ? "A & B" : "A / B", 0, nullptr);
  int64_t found = 0;
  for (auto _ : state) {
    VORN_QueryResult *result = VORN_dbReturnQueryResult(index);
    found = 0;
    while (VORN_dbGetNextQueryResult(result) != 0) ++found;
    VORN_dbDeleteQueryResult(result);
  }
  state.counters["results"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

void sizes(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgNames({"pointers", "bitmaps", "or"});
  for (int count : {1000, 100000, 1000000})
    for (int bitmaps : {0, 1})
      for (int op : {0, 1}) benchmark->Args({count, bitmaps, op});
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SegmentWise)->Apply(sizes);
BENCHMARK(BM_ResultSet)->Apply(sizes);

}  // namespace
