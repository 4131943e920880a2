// A whole standardizer run for the fuzz targets: compile a specification
// in a fresh match-key context, lay out its formats, standardize some
// records and release everything.
#ifndef VORN_FUZZ_SUPPORT_STANDARDIZE_RUN_H
#define VORN_FUZZ_SUPPORT_STANDARDIZE_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/standardizer.h"

namespace fuzzstan {

// The first count lines of a file of the in-memory set.
std::vector<std::string> firstLines(const std::string &name, size_t count);

// Standardizes at most limit records: the records given (to an interactive
// handle) or those of the specification's INFILE.
void standardizeRecords(VORN_StanHandle *stan, const std::vector<std::string> &records, size_t limit);

// Compiles specName and, when that succeeds, standardizes the records.
void compileAndRun(const char *specName, const std::vector<std::string> &records, size_t limit);

// One run of a target: the fuzz input is the file inputName while specName
// is compiled and the records are standardized; then the run ends.
void runWithInput(const char *inputName, const uint8_t *data, size_t size, const char *specName,
                  const std::vector<std::string> &records);

// An interactive specification of the one process given, records of up to
// 100 characters, control characters cleaned up.
std::string interactiveSpec(const char *process);

// Starts the file set with the example standardizers' files and an
// interactive specification fuzz.stn of one of them.
void startWithExamples(const char *process);

// Some address and name lines of the examples.
std::vector<std::string> exampleRecords();

// Starts the file set with the examples and the process "fuzz" that
// fuzz.stn runs: the fields of both example dictionaries (fuzz.dct), the
// address classes (fuzz.cls) and the pattern text given (fuzz.pat, unless
// empty).  Returns the example records.
std::vector<std::string> startFuzzProcess(const std::string &patterns);

}  // namespace fuzzstan

#endif
