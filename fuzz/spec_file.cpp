// Fuzzes the specification file: the input is compiled as a specification
// beside the example standardizers' files, and the first records of its
// input (or, when interactive, of the example records) are standardized.
#include <cstdint>

#include "support/memory_files.h"
#include "support/standardize_run.h"

namespace {

std::vector<std::string> records;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzstan::startWithExamples("usaddr");
  fuzzfiles::addFolder("examples/link");
  records = fuzzstan::firstLines("persons.txt", 6);
  for (const std::string &record : fuzzstan::exampleRecords()) records.push_back(record);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzfiles::putInput("fuzz.stn", data, size);
  fuzzstan::compileAndRun("fuzz.stn", records, 24);
  fuzzfiles::endRun();
  return 0;
}
