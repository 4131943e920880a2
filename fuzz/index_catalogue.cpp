// Fuzzes the catalogue text: the input, split into two host text blocks at
// a point its first byte chooses, is loaded by VORN_dbOpen in read-only
// mode.  File access is kept inside a folder of the fuzzer's own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "vorn/frame.h"
#include "vorn/index.h"

namespace {

std::string folder;

void quiet(const char *) {}

// Only files in the fuzzer's folder (its working folder) open: INCLUDE and
// FILE lines may name any path.
void *fopenInFolder(const char *path, const char *mode) {
  if (std::strchr(path, '/') != nullptr || std::strstr(path, "..") != nullptr) return nullptr;
  return std::fopen(path, mode);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  VORN_LibInit();
  VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(quiet));
  VORN_cbSet(VORN_CB_FOPEN, reinterpret_cast<VORN_Callback>(fopenInFolder));
  char pattern[] = "/tmp/vorn-fuzz-XXXXXX";
  folder = mkdtemp(pattern);
  if (chdir(folder.c_str()) != 0) return 1;
  FILE *include = std::fopen("part.xrf", "w");
  std::fputs("FILE names.idx\nINDEX 0 NAMES\nINDEX 1 CITY\n", include);
  std::fclose(include);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  size_t split = 1 + data[0] % size;
  std::string first(reinterpret_cast<const char *>(data) + 1, split - 1);
  std::string second(reinterpret_cast<const char *>(data) + split, size - split);
  const char *blocks[] = {first.c_str(), second.c_str(), nullptr};
  int32_t code;
  VORN_Index *index = VORN_dbOpen("NAMES", 'R', 'S', &code, 5, 10, 10, blocks, "fuzz", 0);
  if (index != nullptr) VORN_dbClose(&index);
  return 0;
}
