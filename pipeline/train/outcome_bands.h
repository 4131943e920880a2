// The outcomes that training tells apart for a comparison: agreement,
// partial agreement in three bands of the weight (for the comparison types
// that interpolate between agreement and disagreement), and disagreement.
// A missing value is no outcome: it is left out of that comparison.
#ifndef VORN_PIPELINE_TRAIN_OUTCOME_BANDS_H
#define VORN_PIPELINE_TRAIN_OUTCOME_BANDS_H

#include <cstdint>
#include <string>

#include "pipeline/match/matcher.h"

namespace vorn::pipeline {

// Outcome numbers: kAgree, then the partial bands from the one nearest
// agreement, then kDisagree.
constexpr int kPartialBands = 3;
constexpr int kAgree = 0;
constexpr int kDisagree = kPartialBands + 1;
constexpr int kOutcomes = kPartialBands + 2;
constexpr int8_t kMissing = -1;

// The outcome of what a definition gave, by its weights.
int8_t outcomeBand(const DefinitionOutcome &given, const DefinitionWeights &weights);

// How far an outcome counts as agreement: 1 for agreement, 0 for
// disagreement, the middle of its band for partial agreement.
double agreementShare(int outcome);

// "agree", "partial 0.83" (the share of agreement it counts as), "disagree".
std::string outcomeName(int outcome);

}  // namespace vorn::pipeline

#endif
