// Fuzzes the classification file: the input is the address standardizer's
// classification table, which is compiled with its pattern file and
// dictionary; example addresses are standardized with it.
#include <cstdint>

#include "support/memory_files.h"
#include "support/standardize_run.h"

namespace {

std::vector<std::string> records;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzstan::startWithExamples("usaddr");
  records = fuzzstan::firstLines("addresses.txt", 16);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzstan::runWithInput("usaddr.cls", data, size, "fuzz.stn", records);
  return 0;
}
