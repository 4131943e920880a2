// Sorting what the matcher gave into the outcomes of training.
#include "pipeline/train/outcome_bands.h"

#include <cstdio>

namespace vorn::pipeline {

// Turns a matcher's outcome into a small outcome number, and that number into a share of agreement
// and a name. A partial outcome is placed by where its weight lies between the disagreement and
// agreement weights.
int8_t outcomeBand(const DefinitionOutcome &given, const DefinitionWeights &weights) {
  switch (given.outcome) {
    case VORN_MT_OUTCOME_MISSING: return kMissing;
    case VORN_MT_OUTCOME_AGREEMENT: return kAgree;
    case VORN_MT_OUTCOME_DISAGREEMENT: return kDisagree;
    default: break;
  }
  int span = weights.agreement - weights.disagreement;
  if (span == 0) return kAgree;
  double towardAgreement = static_cast<double>(given.weight - weights.disagreement) / span;
  // At 0.9 of the way to agreement this is 3 - 2 = band 1, at 0.5 band 2, at 0.1 band 3. The
  // clamps keep a partial weight at or beyond either end from becoming kAgree or kDisagree.
  int band = kPartialBands - static_cast<int>(towardAgreement * kPartialBands);
  if (band < 1) band = 1;
  if (band > kPartialBands) band = kPartialBands;
  return static_cast<int8_t>(band);
}

double agreementShare(int outcome) {
  if (outcome == kAgree) return 1;
  if (outcome == kDisagree) return 0;
  return (kPartialBands - outcome + 0.5) / kPartialBands;
}

std::string outcomeName(int outcome) {
  if (outcome == kAgree) return "agree";
  if (outcome == kDisagree) return "disagree";
  char name[24];
  std::snprintf(name, sizeof name, "partial %.2f", agreementShare(outcome));
  return name;
}

}  // namespace vorn::pipeline
