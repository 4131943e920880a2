// A uniform random sample of record pairs, the pairs that a comparison's
// chance of agreement (u) is counted on: across two files, or within one
// file without a record paired with itself. The seed fixes the sample.
#ifndef VORN_PIPELINE_TRAIN_PAIR_SAMPLE_H
#define VORN_PIPELINE_TRAIN_PAIR_SAMPLE_H

#include <cstdint>
#include <vector>

namespace vorn::pipeline {

// Records numbered from 1.
struct RecordPair {
  uint32_t first;
  uint32_t second;
  bool operator==(const RecordPair &) const = default;
};

struct PairSample {
  std::vector<RecordPair> pairs;  // by first record, then second
  bool everyPair = false;         // there were no more pairs than wanted: all of them
};

// wanted pairs drawn with replacement from firstCount x secondCount, or
// every pair when there are no more than wanted; withinOneFile draws pairs
// of two different records of one file of firstCount records, each pair
// once in either order.
PairSample samplePairs(long firstCount, long secondCount, long wanted, uint64_t seed, bool withinOneFile);

}  // namespace vorn::pipeline

#endif
