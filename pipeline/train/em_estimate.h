// Estimating by expectation maximisation, over the outcomes of candidate
// pairs, the share of true pairs and each comparison's outcome shares among
// true pairs (m), and among false pairs (u) when asked; comparisons are
// taken as independent given the pair's truth. It stops when the mean
// log-likelihood of a pair changes by less than the tolerance, or at the
// iteration limit.
#ifndef VORN_PIPELINE_TRAIN_EM_ESTIMATE_H
#define VORN_PIPELINE_TRAIN_EM_ESTIMATE_H

#include <vector>

#include "pipeline/train/outcome_shares.h"

namespace vorn::pipeline {

struct EmLimits {
  int maxIterations = 500;
  double tolerance = 1e-7;
};

struct EmModel {
  std::vector<size_t> pairs;        // of the pair outcomes
  std::vector<size_t> comparisons;  // those in the model
  std::vector<OutcomeShares> m;     // by comparison, all of them; start values, then the estimate
  std::vector<OutcomeShares> u;
  std::vector<OutcomeSet> has;
  double share = 0.1;  // of true pairs
  bool estimateU = false;
};

struct EmOutcome {
  int iterations = 0;
  bool converged = false;
  double logLikelihood = 0;  // the mean of a pair, in nats
};

EmOutcome estimateByEm(const PairOutcomes &outcomes, EmModel &model, const EmLimits &limits);

// The share of true pairs alone, from each pair's log2 likelihood ratio
// (a weight / 100), starting from share.
EmOutcome estimateShare(const std::vector<double> &log2Ratios, double &share, const EmLimits &limits);

}  // namespace vorn::pipeline

#endif
