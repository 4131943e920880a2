// Training a configuration by column names on its own files: each
// comparison's outcome shares among random pairs (u) from a uniform sample
// of record pairs; among true pairs (m), and the share of true pairs, by
// expectation maximisation over the blocked candidate pairs: one run for
// each blocking key over the pairs it found, with the comparisons whose
// fields it does not read (and those that every key reads), a comparison's
// estimate the mean of its runs; then the m and u of the rules, the share of
// true pairs that the trained weights give, the cutoff at the chance asked
// for, and the checks that the estimate can be trusted.
#ifndef VORN_PIPELINE_TRAIN_TRAIN_RUN_H
#define VORN_PIPELINE_TRAIN_TRAIN_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/config/column_config.h"
#include "pipeline/config/link_config.h"
#include "pipeline/host/progress_sink.h"
#include "pipeline/link/link_run.h"
#include "pipeline/train/em_estimate.h"
#include "pipeline/train/outcome_shares.h"

namespace vorn::pipeline {

struct TrainOptions {
  long pairs = 1000000;  // of the random sample
  uint64_t seed = 1808;
  bool estimateU = false;   // u by the estimate too, from the sampled values
  double probability = 0.5; // of the cutoff written
  EmLimits limits;
};

struct ComparisonEstimate {
  std::string label;
  OutcomeSet has;
  OutcomeShares m;  // among true pairs, by outcome
  OutcomeShares u;  // among random pairs (or the estimate's false pairs)
  OutcomeShares sampledU;
  double ruleM = 0;  // what the rules get: the chances of agreement
  double ruleU = 0;
  int agreement = 0;  // the trained weights
  int disagreement = 0;
  std::vector<size_t> runs;  // the estimate runs it is the mean of
  bool keysReadIt = false;  // every blocking key reads its fields
};

// One estimate over the pairs of a blocking key.
struct EstimateRun {
  std::vector<std::string> keys;
  std::vector<std::string> comparisons;  // in the model
  size_t pairs = 0;
  EmOutcome outcome;
};

struct TrainResult {
  bool dedupe = false;  // the records of one file, in referenceRecords
  long inputRecords = 0;
  long referenceRecords = 0;
  size_t blockedPairs = 0;
  size_t sampledPairs = 0;
  bool everyPair = false;
  uint64_t seed = 0;
  bool estimateU = false;
  std::vector<ComparisonEstimate> comparisons;
  std::vector<EstimateRun> runs;
  EmOutcome shareRun;
  double share = 0;  // of true pairs among the candidate pairs
  double probability = 0.5;
  int cutoff = 0;
  std::vector<std::string> problems;  // each with what to check
};

// open gives the records of each file (a host may give its own rows). A
// dedupe configuration is refused.
TrainResult trainConfig(const ColumnConfig &config, const TrainOptions &options, ProgressSink &progress,
                        const SourceOpener &open = openFileSource);

// The form by file names: its rules file's MATCH statements, over its files
// and blocking keys.
TrainResult trainRules(LinkConfig config, const TrainOptions &options, ProgressSink &progress);

}  // namespace vorn::pipeline

#endif
