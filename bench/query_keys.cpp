// The candidate query of one record as vorn link makes it: an OR of four
// blocking keys in four sequences, two of them fuzzy, over 2,000 stored
// keys a sequence; given as a query text (VORN_dbParse) and as a program of
// keys (VORN_dbParseKeys), each followed by a segment-wise run.  Items are
// queries.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "vorn/vorn.h"

namespace {

constexpr int kStoredKeys = 2000;
// The position here is also the INDEX number, the subscript of open and keys, and the sequence
// that storedKey and isFuzzy take, so reordering the names means changing those too.
const char *const kNames[] = {"NAMEYEAR", "ZIPHOUSE", "BIRTH", "NAMEZIP"};

struct Sequences {
  std::string folder;
  std::string catalogue;
  VORN_Index *open[4] = {};
  std::string keys[4];  // the record's key in each sequence

  Sequences() {
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    folder = mkdtemp(pattern);
    catalogue = "FILE " + folder + "/keys.idx\n";
    for (int n = 0; n < 4; ++n) catalogue += "INDEX " + std::to_string(n) + " " + kNames[n] + "\n";
    catalogue += "END\n";
    VORN_LibInit();
    const char *blocks[] = {catalogue.c_str(), nullptr};
    for (int n = 0; n < 4; ++n) {
      int32_t code;
      // These must be the same sequences that isFuzzy names, since both benchmarks put the '?'
      // flag on their keys.
      char type = n == 0 || n == 3 ? 'Z' : 'R';
      open[n] = VORN_dbOpen(kNames[n], type, 'S', &code, 2000, 1000, 1000, blocks, "bench", 1);
      // Keys in BIRTH repeat after 1,680 records, the least common multiple of 80, 12 and 28, so
      // records 1 and 1681 share one. In the other three sequences all 2,000 differ.
      for (int k = 1; k <= kStoredKeys; ++k) VORN_dbInsert(open[n], storedKey(n, k).c_str(), k, 0);
      VORN_dbFlush(open[n]);
      // The query is for record 1000, whose keys are DAVIS30\1980, 11000\100, 19600521 and
      // DAVIS21\11000.
      keys[n] = storedKey(n, kStoredKeys / 2);
    }
  }
  ~Sequences() {
    for (VORN_Index *&index : open) VORN_dbClose(&index);
    std::filesystem::remove_all(folder);
  }

  // The same k gives the keys of one record across the sequences. sequence must be 0 to 3, as
  // other values leave the buffer unset.
  static std::string storedKey(int sequence, int k) {
    char key[40];
    static const char *const surnames[] = {"SMITH", "SMYTH", "JONES", "JOHNSON", "BROWN", "MILLER", "DAVIS"};
    if (sequence == 0) std::snprintf(key, sizeof key, "%s%d\\%d", surnames[k % 7], k % 97, 1940 + k % 60);
    if (sequence == 1) std::snprintf(key, sizeof key, "%05d\\%d", 10000 + k % 5000, k % 300);
    if (sequence == 2) std::snprintf(key, sizeof key, "19%02d%02d%02d", k % 80 + 20, k % 12 + 1, k % 28 + 1);
    if (sequence == 3) std::snprintf(key, sizeof key, "%s%d\\%05d", surnames[k % 7], k % 89, 10000 + k % 5000);
    return key;
  }

  // Runs the query last parsed on open[0], so a parse on that index must come first.
  void run(benchmark::State &state) {
    long pointers = 0;
    int32_t pointer;
    VORN_dbList(open[0]);
    while ((pointer = VORN_dbGetNext(open[0])) > 0) ++pointers;
    benchmark::DoNotOptimize(pointers);
    // The loop stops at any value of 0 or less; -2 among them marks a failed query rather than the
    // end of the list.
    if (pointer == -2) state.SkipWithError("the query failed");
  }
};

Sequences &sequences() {
  // Built on first use, before the caller's timed loop, and shared by both benchmarks.
  static Sequences made;
  return made;
}

bool isFuzzy(int n) { return n == 0 || n == 3; }

void QueryText(benchmark::State &state) {
  Sequences &s = sequences();
  for (auto _ : state) {
    // The text is put together inside the loop, so its cost is timed along with the parse, as
    // building the items is in QueryKeys.
    std::string query;
    for (int n = 0; n < 4; ++n) {
      if (!query.empty()) query += " / ";
      query += std::string(kNames[n]) + " = \"" + s.keys[n] + "\"" + (isFuzzy(n) ? "?" : "");
    }
    if (VORN_dbParse(s.open[0], query.c_str(), 0, nullptr) != 0) state.SkipWithError("no parse");
    s.run(state);
  }
  state.SetItemsProcessed(state.iterations());
}

void QueryKeys(benchmark::State &state) {
  Sequences &s = sequences();
  for (auto _ : state) {
    std::vector<VORN_QueryItem> items;
    for (int n = 0; n < 4; ++n) {
      // Fuzzy is tested first, so NAMEYEAR and NAMEZIP get '?' although their keys hold a
      // backslash too. ZIPHOUSE gets the backslash and BIRTH a blank.
      char flag = isFuzzy(n) ? '?' : s.keys[n].find('\\') != std::string::npos ? '\\' : ' ';
      items.push_back({'K', flag, s.open[n], s.keys[n].c_str()});
      // Operators follow their operands: key 0, key 1, /, key 2, /, key 3, /, seven items in all.
      if (n > 0) items.push_back({'/', ' ', nullptr, nullptr});
    }
    if (VORN_dbParseKeys(s.open[0], items.data(), static_cast<int32_t>(items.size()), 0, nullptr) != 0)
      state.SkipWithError("refused");
    s.run(state);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(QueryText);
BENCHMARK(QueryKeys);

}  // namespace
