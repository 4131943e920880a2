// Fuzzes queries: the input is parsed as a query text against three open
// sequences (with a fuzzy-term callback that drops some candidates), and
// read as a program of keys and operators, each then run segment by
// segment and as a result set.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vorn/frame.h"
#include "vorn/index.h"

namespace {

VORN_Index *names;
VORN_Index *city;
VORN_Index *places;

void quiet(const char *) {}

// Clears entries 2, 5, 8 and so on: with a count of 7, entries 2 and 5 go, and with fewer than
// three none do.
int32_t dropEveryThird(int16_t count, char **keys, float *, const char *) {
  for (int at = 2; at < count; at += 3) keys[at] = nullptr;
  return 0;
}

VORN_Index *openSequence(const char *name, const std::string &catalogue) {
  const char *blocks[] = {catalogue.c_str(), nullptr};
  int32_t code;
  return VORN_dbOpen(name, 'S', 'S', &code, 20, 10, 10, blocks, "fuzz", 1);
}

// Gives most keys 1 to 9 pointers, but key 5 (A) up to 321: seed 2 gives 37 % 9 * 40 + 1 = 41. The
// unsigned product wraps and scatters the pointers over 1 to 40000, so 0 does not occur; with seed
// 1 the first two are 2 and 35763.
void fill(VORN_Index *index, int seed) {
  static const char *const keys[] = {"SMITH", "SMYTH", "SMITH\\JOHN", "SMITH\\MARY", "JONES", "A", "B", "C"};
  for (int key = 0; key < 8; ++key) {
    int count = (key * 7 + seed) % 9 * (key == 5 ? 40 : 1) + 1;
    for (int n = 0; n < count; ++n) VORN_dbInsert(index, keys[key], static_cast<uint32_t>(1 + (n * 2654435761u + seed) % 40000), 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  VORN_LibInit();
  VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(quiet));
  char pattern[] = "/tmp/vorn-fuzz-XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::string catalogue = "FILE " + folder + "/q.idx\nINDEX 0 NAMES\nINDEX 1 CITY\nINDEX 2 PLACES\nEND\n";
  names = openSequence("NAMES", catalogue);
  city = openSequence("CITY", catalogue);
  places = openSequence("PLACES", catalogue);
  VORN_dbSetNumRecords(names, 32 * 20);
  fill(names, 1);
  fill(city, 2);
  fill(places, 3);
  return 0;
}

namespace {

// Runs the handle's program both ways.
void run() {
  if (VORN_dbList(names) == 0)
    for (int n = 0; n < 20000 && VORN_dbGetNext(names) >= 0; ++n) {
    }
  VORN_QueryResult *result = VORN_dbReturnQueryResult(names);
  for (int n = 0; result != nullptr && n < 20000 && VORN_dbGetNextQueryResult(result) != 0; ++n) {
  }
  VORN_dbDeleteQueryResult(result);
}

// The input as items, three bytes each: a type, a flag and the key's
// sequence, then a key of the key words (or of the input's own bytes).
std::vector<VORN_QueryItem> itemsOf(const uint8_t *data, size_t size, std::vector<std::string> &keys) {
  static const char kTypes[] = "KKKK#&/$X";
  static const char kFlags[] = " ?PS\\Q";
  static const char *const kWords[] = {"SMITH", "SMYTH", "SMITH\\", "SMITH\\JOHN", "JONES", "A", "", "ZZZ"};
  VORN_Index *sequences[] = {nullptr, names, city, places};
  keys.reserve(size / 3 + 1);
  std::vector<VORN_QueryItem> items;
  for (size_t at = 0; at + 3 <= size; at += 3) {
    char type = kTypes[data[at] % (sizeof kTypes - 1)];
    char flag = kFlags[data[at + 1] % (sizeof kFlags - 1)];
    int word = data[at + 2] % 9;
    keys.push_back(word < 8 ? kWords[word] : std::string(reinterpret_cast<const char *>(data), at % 90));
    items.push_back({type, flag, sequences[data[at + 2] / 9 % 4], keys.back().c_str()});
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string query(reinterpret_cast<const char *>(data), size);
  float threshold = size > 0 ? static_cast<float>(data[0] % 10) * 100 : 0;
  if (VORN_dbParse(names, query.c_str(), threshold, size % 2 ? dropEveryThird : nullptr) == 0) run();
  std::vector<std::string> keys;
  std::vector<VORN_QueryItem> items = itemsOf(data, size, keys);
  int32_t count = static_cast<int32_t>(items.size());
  if (VORN_dbParseKeys(names, items.data(), count, threshold, size % 2 ? dropEveryThird : nullptr) == 0) run();
  return 0;
}
