// Weights, tolerance and interpolation shared by the comparisons.
#include "matcher/weights.h"

namespace vorn {
namespace {

// Parameters beyond this accept every distance that a field can hold.
constexpr float kParameterLimit = 1099511627776.0f;   // 2 to the 40th

}  // namespace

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

}  // namespace vorn
