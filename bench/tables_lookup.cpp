// Exact and proximity (window 1) lookups in sorted tables: lookups per
// second.  A table's text is at most 65535 bytes (16-bit cells), so 20,000
// rows hold keys of two letters only; the table of 6,500 words of eight
// letters is about the largest of realistic words.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tables/lookup.h"
#include "tables/table.h"
#include "vorn/frame.h"

namespace {

struct Fixture {
  vorn::TableRegistry *registry = nullptr;
  std::vector<std::string> keys;       // every key of the table
  std::vector<std::string> misspelt;   // each with one letter changed

  // rows keys of keyLength random letters, unique where the letters allow.
  Fixture(size_t rows, size_t keyLength) {
    VORN_LibInit();
    std::mt19937 random(11);
    std::set<std::string> unique;
    while (keys.size() < rows) {
      std::string word(keyLength, ' ');
      for (char &c : word) c = static_cast<char>('A' + random() % 26);
      if (unique.insert(word).second || unique.size() == 676) keys.push_back(word);
    }
    std::string path = (std::filesystem::temp_directory_path() / "vorn-bench-lookup.tbl").string();
    std::ofstream file(path);
    for (const std::string &key : keys) file << key << "\n";
    file.close();
    std::shuffle(keys.begin(), keys.end(), random);
    for (std::string key : keys) {
      key[random() % key.size()] = static_cast<char>('A' + random() % 26);
      misspelt.push_back(key);
    }
    vorn::tblCreateRegistry(&registry);
    if (vorn::tblLoad(registry, "bench", path.c_str(), 'I') != 0) std::abort();
    std::remove(path.c_str());
  }
  ~Fixture() { vorn::tblFreeAll(registry); }
};

Fixture &fixture(const benchmark::State &state) {
  static Fixture twoLetters(20000, 2);
  static Fixture words(6500, 8);
  return state.range(0) == 20000 ? twoLetters : words;
}

void BM_ExactLookup(benchmark::State &state) {
  Fixture &f = fixture(state);
  size_t rows = f.keys.size();
  char out[vorn::kTableRowTextSize];
  size_t next = 0;
  for (auto _ : state) {
    const std::string &key = f.keys[next++ % rows];
    benchmark::DoNotOptimize(vorn::tblLookup(f.registry, "bench", 1, key.c_str(), out, sizeof out, 0));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ProximityLookupWindow1(benchmark::State &state) {
  Fixture &f = fixture(state);
  size_t rows = f.keys.size();
  char key[64];
  char out[vorn::kTableRowTextSize];
  float score;
  size_t next = 0;
  for (auto _ : state) {
    std::snprintf(key, sizeof key, "%s", f.misspelt[next++ % rows].c_str());
    vorn::tblProximity(f.registry, "bench", key, 0, 1, vorn::kCompareWhole);
    while (vorn::tblNextResult(f.registry, "bench", out, sizeof out, &score) == 0) {
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ExactLookup)->Arg(20000)->Arg(6500);
BENCHMARK(BM_ProximityLookupWindow1)->Arg(20000)->Arg(6500);

}  // namespace
