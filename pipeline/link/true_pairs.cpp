// Reading the file of true pairs.
#include "pipeline/link/true_pairs.h"

#include <cstdio>

#include "pipeline/files/delimited_reader.h"
#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {

TruePairs readTruePairs(const std::string &path) {
  TruePairs pairs;
  LineReader reader(path);
  std::string line;
  while (reader.next(line)) {
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    long input = 0;
    long reference = 0;
    char rest = '\0';
    if (std::sscanf(line.c_str(), "%ld %ld %c", &input, &reference, &rest) != 2 || input < 1 || reference < 1)
      failInput(at(path, reader.lineNumber()) + "a true pair is two record numbers");
    pairs.insert({input, reference});
  }
  return pairs;
}

TrueIdPairs readTrueIdPairs(const std::string &path) {
  DelimitedReader reader(path);
  if (reader.columns().size() < 2)
    failInput(path + ": the true pairs need two columns, an input id and a reference id");
  TrueIdPairs pairs;
  DelimitedRecord record;
  while (reader.next(record)) pairs.insert({trim(record.fields[0]), trim(record.fields[1])});
  return pairs;
}

}  // namespace vorn::pipeline
