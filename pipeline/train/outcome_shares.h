// The outcomes of scored pairs, and the share of each outcome among them:
// one outcome per comparison for each pair, with the blocking keys that
// found it; shares by outcome, floored so that no outcome that a
// comparison can give has a share of 0 or 1.
#ifndef VORN_PIPELINE_TRAIN_OUTCOME_SHARES_H
#define VORN_PIPELINE_TRAIN_OUTCOME_SHARES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pipeline/train/outcome_bands.h"

namespace vorn::pipeline {

struct PairOutcomes {
  size_t comparisons = 0;
  std::vector<int8_t> outcomes;  // pair p, comparison c at p * comparisons + c
  std::vector<uint32_t> keys;    // of each pair: bit b when blocking key b found it

  size_t size() const { return keys.size(); }
  int8_t at(size_t pair, size_t comparison) const { return outcomes[pair * comparisons + comparison]; }
  void add(const std::vector<int8_t> &pair, uint32_t foundBy);
};

using OutcomeShares = std::array<double, kOutcomes>;
using OutcomeSet = std::array<bool, kOutcomes>;  // the outcomes a comparison has

// Agreement and disagreement, and every outcome some pair of either set has.
std::vector<OutcomeSet> outcomesSeen(const PairOutcomes &one, const PairOutcomes &other);

// Raises every outcome of has below half an observation's share (of
// observations) to it, and makes the shares sum to 1 again.
void floorShares(OutcomeShares &shares, const OutcomeSet &has, double observations);

// The floored share of each outcome among the pairs, by comparison; a
// missing value is left out.
std::vector<OutcomeShares> countShares(const PairOutcomes &pairs, const std::vector<OutcomeSet> &has);

// The chance that a comparison agrees, partial agreement counted as its
// band says.
double agreementChance(const OutcomeShares &shares);

}  // namespace vorn::pipeline

#endif
