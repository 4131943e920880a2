// Fuzzes the pattern file: the input is compiled as the pattern file of a
// process with the fields of both example dictionaries, and example
// addresses and names are standardized with it.
#include <cstdint>

#include "support/memory_files.h"
#include "support/standardize_run.h"

namespace {

std::vector<std::string> records;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  records = fuzzstan::startFuzzProcess("");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzstan::runWithInput("fuzz.pat", data, size, "fuzz.stn", records);
  return 0;
}
