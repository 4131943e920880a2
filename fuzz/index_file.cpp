// Fuzzes an index file opened and walked: the input is a list of byte
// patches (page, offset, value) applied to a file that the library built,
// which is then opened and put through every operation on its keys.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "index/bucket.h"
#include "index/segment_stack.h"
#include "vorn/frame.h"
#include "vorn/index.h"

namespace {

std::string folder;
std::string path;
std::string catalogue;
std::vector<unsigned char> reference;
const char *const kKeys[] = {"DIRECT", "REL", "BITS", "SAME\\3", "SAME\\79", "KEY7", "KEY299", "NEW"};

void quiet(const char *) {}

// Both the building of the file and each run open it through here, so path and catalogue must be
// set first.
VORN_Index *openNames() {
  const char *blocks[] = {catalogue.c_str(), nullptr};
  int32_t code;
  return VORN_dbOpen("NAMES", 'R', 'S', &code, 5, 10, 10, blocks, "fuzz", 1);
}

std::string numbered(const char *prefix, int n) {
  std::string text = prefix;
  text += std::to_string(n);
  return text;
}

// Runs once. The finished file is kept in reference, and each run patches a fresh copy of it, so
// no run inherits the changes of another.
void buildReference() {
  char pattern[] = "/tmp/vorn-fuzz-XXXXXX";
  folder = mkdtemp(pattern);
  path = folder + "/names.idx";
  catalogue = "FILE " + path + "\nINDEX 0 NAMES\nEND\n";
  VORN_Index *index = openNames();
  for (int n = 0; n < 300; ++n) VORN_dbInsert(index, numbered("KEY", n).c_str(), n + 1, 0);
  VORN_dbInsert(index, "DIRECT", 77, 0);
  // REL gets 40 numbers from 11 to 440 and BITS gets 150 from 200 to 30000, so the file holds keys
  // with one entry, with dozens and with more than a hundred.
  for (uint32_t p = 1; p <= 40; ++p) VORN_dbInsert(index, "REL", p * 11, 0);
  for (uint32_t p = 1; p <= 150; ++p) VORN_dbInsert(index, "BITS", p * 200, 0);
  for (int n = 0; n < 80; ++n) VORN_dbInsert(index, numbered("SAME\\", n).c_str(), n + 1, 0);
  // The index is closed before its file is read back, so that the bytes are those of a finished
  // file.
  VORN_dbClose(&index);
  FILE *file = std::fopen(path.c_str(), "rb");
  int c;
  while ((c = std::fgetc(file)) != EOF) reference.push_back(static_cast<unsigned char>(c));
  std::fclose(file);
}

void loadSegments(VORN_Index *index, const char *key) {
  if (vorn::findEntry(index, vorn::SearchMode::kExact, key) != vorn::Search::kFound) return;
  vorn::SegmentStack *stack = vorn::segmentStackOf(index);
  if (stack == nullptr) return;
  vorn::EntryState state = vorn::entryStateOf(index->found.data);
  uint32_t next = 0;
  // In a patched file the segment numbers may lead back to earlier ones. The walk goes on only
  // while next grows, and the load count bounds it as well.
  for (uint32_t segment = 0, loads = 0; loads < 100000; segment = next, ++loads) {
    vorn::stackReset(stack);
    if (vorn::loadSegment(stack, index, &state, segment, &next) != vorn::SegmentLoad::kMore || next <= segment) break;
  }
}

// Changes the key first and then reads it by match, by segment, by list and by query. Each loop
// has a cap, because patched pages could otherwise keep a walk going without end.
void exercise(VORN_Index *index, const char *key) {
  VORN_dbInsert(index, key, 3, 0);
  VORN_dbDelete(index, key, 11);
  char out[84];
  if (VORN_dbFindMatch(index, key) == 0)
    for (int n = 0; n < 200 && VORN_dbNextMatch(index, out) == 0; ++n) {
    }
  loadSegments(index, key);
  if (VORN_dbFind(index, key) == 0)
    for (int n = 0; n < 100000 && VORN_dbGetNext(index) > 0; ++n) {
    }
  std::string query = std::string(key) + " / REL & #BITS";
  if (VORN_dbParse(index, query.c_str(), 0, nullptr) == 0) {
    VORN_QueryResult *result = VORN_dbReturnQueryResult(index);
    for (int n = 0; result != nullptr && n < 2000000 && VORN_dbGetNextQueryResult(result) != 0; ++n) {
    }
    VORN_dbDeleteQueryResult(result);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  VORN_LibInit();
  VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(quiet));
  buildReference();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<unsigned char> file = reference;
  size_t pages = file.size() / 1024;
  for (size_t at = 0; at + 5 <= size; at += 5) {
    // Page and offset are two bytes each, low byte first, and the modulo keeps them inside the
    // file. With more than one page, the bytes 1, 0, 16, 0, 255 set byte 1024 + 16 = 1040 to 255.
    size_t page = (data[at] | data[at + 1] << 8) % pages;
    size_t offset = (data[at + 2] | data[at + 3] << 8) % 1024;
    file[page * 1024 + offset] = data[at + 4];
  }
  // A single byte left over after the patches cuts whole pages off the end. The modulo leaves at
  // least one page: with 10 pages, a last byte of 12 removes 2.
  if (size % 5 == 1) file.resize(file.size() - 1024 * (data[size - 1] % pages));
  FILE *out = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  std::remove((path + "-journal").c_str());  // one that a failed flush of the run before left
  VORN_Index *index = openNames();
  if (index == nullptr) return 0;
  for (const char *key : kKeys) exercise(index, key);
  // Steps of 13 visit 24 of the numbered keys, from KEY0 to KEY299.
  for (int n = 0; n < 300; n += 13) exercise(index, numbered("KEY", n).c_str());
  const uint32_t group[] = {5, 900, 70000, 0};
  VORN_dbInsertGroup(index, "GROUP", group);
  VORN_dbDeleteAll(index, "REL");
  VORN_dbDeleteAll(index, "BITS");
  VORN_dbFlush(index);
  VORN_dbClose(&index);
  return 0;
}
