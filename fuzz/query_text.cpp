// Fuzzes the query text: it is parsed against three open sequences (with a
// fuzzy-term callback that drops some candidates), then run segment by
// segment and as a result set.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "vorn/frame.h"
#include "vorn/index.h"

namespace {

// Parses each input as a query over sequences that are built once and then shared by all inputs.
// Start-up opens NAMES, CITY and PLACES from one catalogue and fills them; only the NAMES handle
// is kept, as queries are parsed and read through it. A query that parses is read twice, first
// through the handle and then as a result set.
VORN_Index *names;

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
  VORN_Index *city = openSequence("CITY", catalogue);
  VORN_Index *places = openSequence("PLACES", catalogue);
  VORN_dbSetNumRecords(names, 32 * 20);
  fill(names, 1);
  fill(city, 2);
  fill(places, 3);
  return 0;
}

// The first byte is both query text and threshold: 'A' is 65, which gives 500. An odd size turns
// the callback on. A zero byte ends the query early, since the parser gets a C string.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string query(reinterpret_cast<const char *>(data), size);
  float threshold = size > 0 ? static_cast<float>(data[0] % 10) * 100 : 0;
  if (VORN_dbParse(names, query.c_str(), threshold, size % 2 ? dropEveryThird : nullptr) != 0) return 0;
  // Here a 0 from VORN_dbGetNext does not stop the walk; a negative value or the bound does.
  if (VORN_dbList(names) == 0)
    for (int n = 0; n < 20000 && VORN_dbGetNext(names) >= 0; ++n) {
    }
  VORN_QueryResult *result = VORN_dbReturnQueryResult(names);
  for (int n = 0; result != nullptr && n < 20000 && VORN_dbGetNextQueryResult(result) != 0; ++n) {
  }
  VORN_dbDeleteQueryResult(result);
  return 0;
}
