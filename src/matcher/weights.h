// The weights a comparison chooses from, the tolerance of a definition and
// the interpolation between agreement and disagreement.
#ifndef VORN_MATCHER_WEIGHTS_H
#define VORN_MATCHER_WEIGHTS_H

#include <cstdint>

#include "matcher/comparisons.h"
#include "matcher/rules.h"

namespace vorn {

struct WeightSet {
  int32_t agree;
  int32_t disagree;
  int32_t middle;
};

// A, D and M of a definition, A and D exchanged for a reverse definition.
inline WeightSet weightsOf(const MatchDefinition &definition) {
  if (definition.reverse != 0) return {definition.disagreement, definition.agreement, definition.middle};
  return {definition.agreement, definition.disagreement, definition.middle};
}

// T: the accepted distance plus one, from parameter 2 when the definition
// has two and the case value is not below the candidate value.
int64_t tolerance(const MatchDefinition &definition, bool caseNotBelow);

// W(x) = A + (D - A) * x / T for x below T, else D.
int32_t interpolate(const WeightSet &weights, int64_t distance, int64_t tolerance);

// Whether weight lies at D or past it on the way from A.
bool atOrBeyondDisagreement(const WeightSet &weights, int64_t weight);

inline Score scored(int32_t weight) {
  if (weight > INT16_MAX) weight = INT16_MAX;
  if (weight < INT16_MIN) weight = INT16_MIN;
  return Score{static_cast<int16_t>(weight), kNoneMissing};
}

// The missing weight, for a comparison that found values missing.
inline Score missingScore(const MatchDefinition &definition, uint8_t sides) {
  return Score{missingWeightOf(definition), sides};
}

inline uint8_t missingSides(bool caseMissing, bool candidateMissing) {
  return static_cast<uint8_t>((caseMissing ? kCaseMissing : 0) | (candidateMissing ? kCandidateMissing : 0));
}

}  // namespace vorn

#endif
