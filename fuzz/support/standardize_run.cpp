// The standardizer runs of the fuzz targets.
#include "standardize_run.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "memory_files.h"
#include "vorn/matchkey.h"

namespace fuzzstan {

// Returns fewer lines when the file is shorter. The name must already be in the file set, because
// the lookup throws for an unknown one.
std::vector<std::string> firstLines(const std::string &name, size_t count) {
  std::istringstream in(fuzzfiles::content(name));
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < count && std::getline(in, line)) lines.push_back(line);
  return lines;
}

void standardizeRecords(VORN_StanHandle *stan, const std::vector<std::string> &records, size_t limit) {
  // The buffers are static, so they are allocated once and shared by all calls; only raw is
  // cleared for each record.
  static std::vector<char> record(VORN_AS_RECORD_SIZE), keys(VORN_AS_KEYS_SIZE),
      aux(VORN_AS_AUX_SIZE), raw(VORN_AS_RAW_SIZE);
  // Set anew for each batch and passed by address, so a handle that is used in many runs is told
  // of a first call each time.
  int16_t firstCall = 1;
  // The limit may exceed the number of records; the further calls then pass an empty string.
  for (size_t n = 0; n < limit; ++n) {
    std::memset(raw.data(), 0, raw.size());
    if (n < records.size()) {
      // Copies at most one byte less than the buffer holds. The memset has zeroed the last byte,
      // so a longer record is cut but still terminated.
      std::strncpy(raw.data(), records[n].c_str(), raw.size() - 1);
    }
    int32_t code = VORN_asProcStan(stan, record.data(), keys.data(), aux.data(), &firstCall, raw.data());
    if (fuzzfiles::verbose()) std::fprintf(stderr, "record %zu: %d %.60s\n", n, code, keys.data());
    if (code == 11) break;
  }
}

void compileAndRun(const char *specName, const std::vector<std::string> &records, size_t limit) {
  VORN_MatchKeyContext *context = nullptr;
  if (VORN_mkInit(&context) != 0) return;
  VORN_StanHandle *stan = nullptr;
  int16_t keyLength = 0;
  int16_t compiled = VORN_asStanComp(specName, &stan, context, &keyLength);
  if (fuzzfiles::verbose()) std::fprintf(stderr, "%s compiles to %d\n", specName, compiled);
  if (compiled == 0 && VORN_asSetNewFormats(stan) == 0) standardizeRecords(stan, records, limit);
  // The handle was compiled with the context, so it is closed first. This also happens when
  // compiling failed but still set a handle.
  if (stan != nullptr) VORN_asCloseStan(stan);
  VORN_mkClose(context);
}

void runWithInput(const char *inputName, const uint8_t *data, size_t size, const char *specName,
                  const std::vector<std::string> &records) {
  // The input must be in place before the specification is compiled, and endRun may check for open
  // streams only after compileAndRun has closed its handle.
  fuzzfiles::putInput(inputName, data, size);
  compileAndRun(specName, records, records.size());
  fuzzfiles::endRun();
}

std::string interactiveSpec(const char *process) {
  return std::string("STANDARDIZE ") + process + "\nINTERACTIVE\nRECORD 100\nCLEANUPINPUT\n";
}

void startWithExamples(const char *process) {
  fuzzfiles::start();
  fuzzfiles::addFolder("examples/standardize");
  fuzzfiles::put("fuzz.stn", interactiveSpec(process));
}

std::vector<std::string> exampleRecords() {
  std::vector<std::string> records = firstLines("addresses.txt", 12);
  for (const std::string &name : firstLines("names.txt", 6)) records.push_back(name);
  return records;
}

std::vector<std::string> startFuzzProcess(const std::string &patterns) {
  startWithExamples("fuzz");
  std::string names = fuzzfiles::content("usname.dct");
  // Removes the first line that starts with XT and is not the first of the text, together with its
  // own line end: "A\nXT 1\nB" becomes "A\nB". The line break before it stays.
  size_t otherWords = names.find("\nXT");
  if (otherWords != std::string::npos) names.erase(otherWords + 1, names.find('\n', otherWords + 1) - otherWords);
  fuzzfiles::put("fuzz.dct", fuzzfiles::content("usaddr.dct") + names);
  fuzzfiles::put("fuzz.cls", fuzzfiles::content("usaddr.cls"));
  // With empty patterns no fuzz.pat is stored here; such a caller supplies it as the input of each
  // run.
  if (!patterns.empty()) fuzzfiles::put("fuzz.pat", patterns);
  return exampleRecords();
}

}  // namespace fuzzstan
