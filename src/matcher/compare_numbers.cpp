// The comparisons of numbers: NUM, PRORAT, TIME, DELTA, ABS and DISTANCE.
#include <cmath>

#include "matcher/comparisons.h"
#include "matcher/weights.h"

namespace vorn {
namespace {

// Scores the difference between two numbers, or the distance between two points. Both entry points
// read case and candidate in pairs, answer with a missing score before they fetch weights, and
// give equal values full agreement. Other values become a distance that is set against a
// tolerance, which for single numbers depends on whether the case lies above or below the
// candidate. Wide carries the products that would not fit in 64 bits.
__extension__ typedef __int128 Wide;

constexpr int64_t kMinutesPerDay = 1440;
constexpr int64_t kHalfDay = 720;

// Reads both values; the sides that are missing, else those not numeric.
uint8_t readNumberPair(const Field &caseValue, const Field &candidate, Number *caseNumber,
                       Number *candidateNumber) {
  *caseNumber = readNumber(caseValue);
  *candidateNumber = readNumber(candidate);
  // Missing values are settled first, so when one side is missing a non-numeric value on the other
  // side goes unreported.
  uint8_t sides = missingSides(isMissing(caseValue, *caseNumber), isMissing(candidate, *candidateNumber));
  if (sides != kNoneMissing) return sides;
  return missingSides(!caseNumber->numeric, !candidateNumber->numeric);
}

// Numbers from readNumber stay below 10^18 in size, so the difference fits in 64 bits.
int64_t distanceOf(int64_t a, int64_t b) { return a >= b ? a - b : b - a; }

// 1430 becomes 14 * 60 + 30 = 870.
int64_t minutesOf(int64_t hhmm) { return hhmm / 100 * 60 + hhmm % 100; }

int32_t compareTimes(int64_t caseTime, int64_t candidateTime, const MatchDefinition &definition,
                     const WeightSet &weights) {
  int64_t caseMinutes = minutesOf(caseTime);
  int64_t candidateMinutes = minutesOf(candidateTime);
  // Times more than half a day apart are measured across midnight: 2350 and 0010 are 1430 and 10,
  // the 10 becomes 1450, and the distance is 20 instead of 1420.
  if (distanceOf(caseMinutes, candidateMinutes) > kHalfDay) {
    (caseMinutes < candidateMinutes ? caseMinutes : candidateMinutes) += kMinutesPerDay;
  }
  int64_t limit = tolerance(definition, caseMinutes >= candidateMinutes);
  return interpolate(weights, distanceOf(caseMinutes, candidateMinutes), limit);
}

// The difference as a percentage of the smaller value, against a tolerance in percent.
int32_t compareDelta(int64_t caseValue, int64_t candidate, const MatchDefinition &definition,
                     const WeightSet &weights) {
  int64_t smaller = caseValue < candidate ? caseValue : candidate;
  // A percentage needs a positive base.
  if (smaller <= 0) return weights.disagree;
  Wide share = Wide{distanceOf(caseValue, candidate)} * 100;
  Wide whole = Wide{smaller} * tolerance(definition, caseValue >= candidate);
  // The values differ here, so share is above zero and a whole of zero returns before the
  // division.
  if (share >= whole) return weights.disagree;
  // With weights 600 and -400, values 100 and 110 and a tolerance of 20, share is 1000, whole is
  // 2000 and the weight is 100.
  Wide weight = weights.agree + Wide{weights.disagree - weights.agree} * share / whole;
  return static_cast<int32_t>(weight);
}

// The integer square root, rounded down.
int64_t squareRoot(Wide value) {
  // The floating-point root may be off by rounding, so the loops step it to the exact integer.
  int64_t root = static_cast<int64_t>(std::sqrt(static_cast<long double>(value)));
  while (root > 0 && Wide{root} * root > value) --root;
  while (Wide{root + 1} * (root + 1) <= value) ++root;
  return root;
}

}  // namespace

Score compareNumbers(int16_t type, const Field &caseValue, const Field &candidate,
                     const MatchDefinition &definition) {
  Number caseNumber, candidateNumber;
  if (uint8_t sides = readNumberPair(caseValue, candidate, &caseNumber, &candidateNumber)) {
    return missingScore(definition, sides);
  }
  WeightSet weights = weightsOf(definition);
  int64_t a = caseNumber.value;
  int64_t b = candidateNumber.value;
  // Without this, equal values would disagree under ABS with a zero tolerance, and under DELTA
  // when they are zero or negative.
  if (a == b) return scored(weights.agree);
  switch (type) {
    case kProrat: return scored(interpolate(weights, distanceOf(a, b), tolerance(definition, a >= b)));
    case kTime: return scored(compareTimes(a, b, definition, weights));
    case kDelta: return scored(compareDelta(a, b, definition, weights));
    case kAbs:
      // A distance equal to the tolerance already disagrees.
      return scored(distanceOf(a, b) < tolerance(definition, a >= b) ? weights.agree : weights.disagree);
    default: return scored(weights.disagree);
  }
}

Score compareDistance(const Field &caseX, const Field &caseY, const Field &candidateX,
                      const Field &candidateY, const MatchDefinition &definition) {
  Number x1, y1, x2, y2;
  // The single | reads both coordinate pairs, so a side counts as missing when either of its
  // coordinates is.
  uint8_t sides = readNumberPair(caseX, candidateX, &x1, &x2) | readNumberPair(caseY, candidateY, &y1, &y2);
  if (sides != kNoneMissing) return missingScore(definition, sides);
  WeightSet weights = weightsOf(definition);
  if (x1.value == x2.value && y1.value == y2.value) return scored(weights.agree);
  Wide dx = Wide{x1.value} - x2.value;
  Wide dy = Wide{y1.value} - y2.value;
  int64_t distance = squareRoot(dx * dx + dy * dy);
  // A distance has no direction, so the same tolerance side is used throughout.
  return scored(interpolate(weights, distance, tolerance(definition, true)));
}

}  // namespace vorn
