// Fuzzes dictionaries: the input is loaded with VORN_mkDictLoad and every
// field it defines is set, read and copied; then it is the address
// standardizer's dictionary, compiled with its pattern file, and example
// addresses are standardized with it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/memory_files.h"
#include "support/standardize_run.h"
#include "vorn/matchkey.h"

namespace {

std::vector<std::string> records;

// The field's name comes from VORN_mkGetFieldDef, and the later calls address the field by that
// name. A number that yields no definition ends the visit before the name is used.
void useField(VORN_MatchKeyContext *context, int16_t number, std::vector<char> &buffer) {
  char name[3], type[3], typePair[2], missing;
  int16_t offset, length;
  if (VORN_mkGetFieldDef(context, "FUZZ", number, name, type, &offset, &length) != 0) return;
  VORN_mkAttrib(context, "FUZZ", name, typePair, &offset, &length, &missing);
  // Odd numbers get text with a leading space and digits, even ones a negative decimal, so both
  // kinds of value reach the fields.
  std::strcpy(buffer.data(), number % 2 ? " 0123 Main st 4b" : "-42.5");
  VORN_mkSet(context, "FUZZ", name, buffer.data());
  VORN_mkGet(context, "FUZZ", name, buffer.data());
}

void walkFields(VORN_MatchKeyContext *context) {
  int16_t count = 0, recordLength = 0;
  if (VORN_mkGetNumFields(context, "FUZZ", &count) != 0 || VORN_mkGetLen(context, "FUZZ", &recordLength) != 0) return;
  // The buffer has at least 65 bytes, so the literals of useField fit even when the record is
  // short: a length of 10 gives 65 bytes, one of 200 gives 201.
  std::vector<char> buffer(static_cast<size_t>(recordLength > 64 ? recordLength : 64) + 1);
  // Both ends are included, so count + 1 numbers are tried; useField skips those without a
  // definition.
  for (int16_t number = 0; number <= count; ++number) useField(context, number, buffer);
  VORN_mkCopy(context, "FUZZ", buffer.data());
  VORN_mkClear(context, "FUZZ");
  // The record was copied out before the clear, so it can be loaded back here.
  VORN_mkCopyFromString(context, "FUZZ", buffer.data());
  VORN_mkCopyFromString(context, "FUZZ", "short");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzstan::startWithExamples("usaddr");
  records = fuzzstan::firstLines("addresses.txt", 8);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzfiles::putInput("fuzz.dct", data, size);
  // The direct load reads fuzz.dct, while the usaddr process named in fuzz.stn needs the same
  // bytes as usaddr.dct.
  fuzzfiles::putInput("usaddr.dct", data, size);
  VORN_MatchKeyContext *context = nullptr;
  if (VORN_mkInit(&context) == 0) {
    if (VORN_mkDictLoad(context, "FUZZ", "FUZZ", "fuzz.dct") == 0) walkFields(context);
    VORN_mkFree(context, "FUZZ");
    VORN_mkClose(context);
  }
  fuzzstan::compileAndRun("fuzz.stn", records, records.size());
  fuzzfiles::endRun();
  return 0;
}
