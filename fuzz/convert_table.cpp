// Fuzzes convert tables: the input is the table of a pattern file's
// CONVERT, CONVERT_P and CONVERT_S actions (on tokens, on an operand's text,
// on a user variable and on a field) and of the address standardizer;
// example addresses and names are standardized with both.
#include <cstdint>

#include "support/memory_files.h"
#include "support/standardize_run.h"

namespace {

constexpr char kPatterns[] =
    "fuzz patterns\n"
    "*^\n"
    "  CONVERT_P [1] @ordinals.tbl TKN\n"
    "^ | ? | T\n"
    "  CONVERT [2] @ordinals.tbl TKN\n"
    "  CONVERT_S [3] @ordinals.tbl TEMP\n"
    "  COPY [1] {HN}\n"
    "  COPY_S [2] {SN}\n"
    "  COPY_A [3] {ST}\n"
    "  CONVERT {SN} @ordinals.tbl\n"
    "  EXIT\n"
    "+ | +\n"
    "  COPY [1] first\n"
    "  CONVERT first @ordinals.tbl\n"
    "  CONVERT_S [2] @ordinals.tbl TKN\n"
    "  COPY first {FN}\n"
    "  COPY [2] {LN}\n"
    "  EXIT\n";

std::vector<std::string> records;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  records = fuzzstan::startFuzzProcess(kPatterns);
  fuzzfiles::put("addr.stn", fuzzstan::interactiveSpec("usaddr"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzfiles::putInput("ordinals.tbl", data, size);
  fuzzstan::compileAndRun("fuzz.stn", records, records.size());
  fuzzstan::compileAndRun("addr.stn", records, 12);
  fuzzfiles::endRun();
  return 0;
}
