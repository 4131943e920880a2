// The proximity comparator on name pairs of 5 to 15 characters, plain and
// in score mode O: pairs per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tables/lookup.h"
#include "vorn/frame.h"

namespace {

// Names and a near copy of each: one or two letters changed, dropped or swapped.
std::vector<std::pair<std::string, std::string>> namePairs() {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 4096; ++i) {
    std::string name(5 + random() % 11, ' ');
    for (char &c : name) c = static_cast<char>('A' + random() % 26);
    std::string other = name;
    size_t at = random() % other.size();
    switch (random() % 4) {
      case 0: other[at] = static_cast<char>('A' + random() % 26); break;
      case 1: if (other.size() > 5) other.erase(at, 1); break;
      case 2: if (at + 1 < other.size()) std::swap(other[at], other[at + 1]); break;
      default: other[at] = "0158"[random() % 4]; break;
    }
    pairs.emplace_back(name, other);
  }
  return pairs;
}

void compare(benchmark::State &state, char scoreMode) {
  VORN_LibInit();
  auto pairs = namePairs();
  size_t next = 0;
  for (auto _ : state) {
    const auto &p = pairs[next++ & 4095];
    benchmark::DoNotOptimize(vorn::tblScore(p.first.c_str(), p.second.c_str(), scoreMode, 0));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ComparatorPlain(benchmark::State &state) { compare(state, 'C'); }
void BM_ComparatorModeO(benchmark::State &state) { compare(state, 'O'); }
BENCHMARK(BM_ComparatorPlain);
BENCHMARK(BM_ComparatorModeO);

}  // namespace
