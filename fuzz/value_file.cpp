// Fuzzes value files: a pattern file tests operands against the input as a
// value file (by text and by abbreviation, in several patterns that share
// its stream), and example addresses are standardized with it.
#include <cstdint>

#include "support/memory_files.h"
#include "support/standardize_run.h"

namespace {

constexpr char kPatterns[] =
    "fuzz patterns\n"
    "*? = T=@values.txt\n"
    "  COPY [1] {XT}\n"
    "  RETYPE [1] 0\n"
    "^ | ? = @values.txt | T = A=@values.txt\n"
    "  COPY [1] {HN}\n"
    "  COPY_S [2] {SN}\n"
    "  COPY_A [3] {ST}\n"
    "  EXIT\n"
    "+ = @values.txt | ? = T=@values.txt\n"
    "  COPY [1] {FN}\n"
    "  COPY [2] {LN}\n"
    "  EXIT\n";

std::vector<std::string> records;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  records = fuzzstan::startFuzzProcess(kPatterns);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzstan::runWithInput("values.txt", data, size, "fuzz.stn", records);
  return 0;
}
