// What the blocking keys of a run find, without scoring: for each key the
// distinct key values of each file, its largest blocks (the records that
// share one value), the candidate pairs it gives and those only it gives,
// and with a truth the true pairs it holds; then all keys together.
#ifndef VORN_PIPELINE_LINK_BLOCK_REPORT_H
#define VORN_PIPELINE_LINK_BLOCK_REPORT_H

#include <string>
#include <vector>

namespace vorn::pipeline {

// The records of one key value; pairs is what they give among themselves
// (input records times reference records, or n(n-1)/2 in a dedupe run).
struct ValueBlock {
  std::string value;  // UTF-8
  long inputRecords = 0;
  long referenceRecords = 0;
  long pairs = 0;
};

struct KeyFigures {
  std::string name;
  long inputValues = 0;      // distinct values among the input records (0 in a dedupe run)
  long referenceValues = 0;  // the same among the reference records, or the records
  std::vector<ValueBlock> largest;  // by pairs, at most kLargestBlocks
  long pairs = 0;      // candidate pairs it finds, fuzzy keys' included
  long onlyPairs = 0;  // of those, the pairs no other key finds
  long truePairs = 0;
  long recordsCut = 0;  // records whose query of this key found more than max_candidates
};

struct BlockReport {
  static constexpr size_t kLargestBlocks = 10;
  bool dedupe = false;
  long inputRecords = 0;
  long referenceRecords = 0;  // or the records of a dedupe run
  std::vector<KeyFigures> keys;
  long pairs = 0;  // all keys together, each pair once
  bool hasTruth = false;
  long truthPairs = 0;  // in the truth
  long truePairs = 0;   // true pairs that some key finds
};

}  // namespace vorn::pipeline

#endif
