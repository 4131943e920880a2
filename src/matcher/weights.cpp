// Weights, tolerance and interpolation shared by the comparisons.
#include "matcher/weights.h"

namespace vorn {
namespace {

// Parameters beyond this accept every distance that a field can hold.
constexpr float kParameterLimit = 1099511627776.0f;   // 2 to the 40th

}  // namespace

WeightSet weightsOf(const MatchDefinition &definition) {
  if (definition.reverse != 0) return {definition.disagreement, definition.agreement, definition.middle};
  return {definition.agreement, definition.disagreement, definition.middle};
}

int64_t tolerance(const MatchDefinition &definition, bool caseNotBelow) {
  float parameter = definition.paramCount == 2 && caseNotBelow ? definition.param2 : definition.param1;
  if (!(parameter > 0.0f)) return 1;
  if (parameter > kParameterLimit) parameter = kParameterLimit;
  return static_cast<int64_t>(parameter) + 1;
}

int32_t interpolate(const WeightSet &weights, int64_t distance, int64_t tolerance) {
  if (distance >= tolerance) return weights.disagree;
  int64_t span = weights.disagree - weights.agree;
  return static_cast<int32_t>(weights.agree + span * distance / tolerance);
}

bool atOrBeyondDisagreement(const WeightSet &weights, int64_t weight) {
  return weights.agree >= weights.disagree ? weight <= weights.disagree : weight >= weights.disagree;
}

Score scored(int32_t weight) {
  if (weight > INT16_MAX) weight = INT16_MAX;
  if (weight < INT16_MIN) weight = INT16_MIN;
  return Score{static_cast<int16_t>(weight), kNoneMissing};
}

Score missingScore(const MatchDefinition &definition, uint8_t sides) {
  return Score{definition.middle, sides};
}

uint8_t missingSides(bool caseMissing, bool candidateMissing) {
  return static_cast<uint8_t>((caseMissing ? kCaseMissing : 0) | (candidateMissing ? kCandidateMissing : 0));
}

}  // namespace vorn
