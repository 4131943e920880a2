// The interval comparisons: a case number against a candidate interval
// (INTERVAL_NO, INTERVAL_PAR), against two intervals (D_INT), and a case
// interval against a candidate interval (INT_TO_INT).
#include "matcher/comparisons.h"
#include "matcher/weights.h"

namespace vorn {
namespace {

// Tests numbers against ranges. Each comparison reads its ends into an Interval, returns early for
// missing or empty values, puts the ends in order and only then tests the range, since the test
// relies on low not exceeding high. compareInterval also records in the context where the case
// lies, and compareDoubleInterval runs it on the left and then the right interval to decide the
// side.
struct Interval {
  Number low;
  Number high;
  bool reversed;    // given high end first
};

bool isZero(const Number &number) { return number.numeric && number.value == 0; }

// Applies the empty-value rule of mode to an interval: false when it is empty.
bool fillEmptyEnds(int16_t mode, Interval *interval) {
  // Here zero is a real value and only blanks are empty. A single blank end takes the other end's
  // value, so blank to 120 becomes 120 to 120.
  if (mode == kZeroVal) {
    if (interval->low.blank && interval->high.blank) return false;
    if (interval->low.blank) interval->low = interval->high;
    if (interval->high.blank) interval->high = interval->low;
    return true;
  }
  // Here zero means no value, but only a zero high end is filled: 100 to 0 becomes 100 to 100,
  // while 0 to 50 stays as it is.
  if (isZero(interval->low) && isZero(interval->high)) return false;
  if (isZero(interval->high)) interval->high = interval->low;
  return true;
}

bool isEmptyNumber(int16_t mode, const Number &number) {
  return mode == kZeroVal ? number.blank : isZero(number);
}

// Must follow fillEmptyEnds, or an end that is still to be filled would be sorted by its
// placeholder value.
void putInOrder(Interval *interval) {
  interval->reversed = interval->low.value > interval->high.value;
  if (!interval->reversed) return;
  Number low = interval->low;
  interval->low = interval->high;
  interval->high = low;
}

// In 100 to 200 the value 125 lies at 25; if the interval was given as 200 to 100 it lies at 75.
// The ends must differ, or this divides by zero.
float positionIn(const Interval &interval, int64_t value) {
  double percent = 100.0 * static_cast<double>(value - interval.low.value) /
                   static_cast<double>(interval.high.value - interval.low.value);
  return static_cast<float>(interval.reversed ? 100.0 - percent : percent);
}

// Whether an interval of D_INT takes the side: a weight above M from
// present values (a missing value weighs 0 under MISSING_WEIGHT NEUTRAL,
// which may lie above M).
bool decidesSide(const Score &score, const MatchDefinition &definition) {
  return score.missing == kNoneMissing && score.weight > definition.middle;
}

}  // namespace

Score compareInterval(bool parity, const Field &caseValue, const Field &low, const Field &high,
                      const MatchDefinition &definition, CompareContext &context) {
  Number number = readNumber(caseValue);
  Interval interval{readNumber(low), readNumber(high), false};
  if (uint8_t sides = missingSides(isMissing(caseValue, number), isMissing(low, interval.low))) {
    return missingScore(definition, sides);
  }
  // With -1 a high end that is not numeric sorts below any low end from 0 up. putInOrder then
  // moves it to the low place, where the numeric test below turns the result into a disagreement.
  if (!interval.high.numeric) interval.high.value = -1;
  bool intervalEmpty = !fillEmptyEnds(definition.mode, &interval);
  if (uint8_t sides = missingSides(isEmptyNumber(definition.mode, number), intervalEmpty)) {
    return missingScore(definition, sides);
  }
  putInOrder(&interval);

  WeightSet weights = weightsOf(definition);
  int64_t value = number.value;
  if (interval.low.numeric && number.numeric && interval.low.value <= value && value <= interval.high.value) {
    // Parity follows the lower end after ordering: in 101 to 199 the value 103 agrees and 104
    // disagrees. A parity mismatch leaves the position unchanged.
    if (parity && value % 2 != interval.low.value % 2) return scored(weights.disagree);
    if (interval.low.value != interval.high.value) context.position = positionIn(interval, value);
    return scored(weights.agree);
  }
  if (value < interval.low.value) context.position = 0.0f;
  if (value > interval.high.value) context.position = 100.0f;
  return scored(weights.disagree);
}

Score compareDoubleInterval(const Field &caseValue, const Field candidate[4],
                            const MatchDefinition &definition, CompareContext &context) {
  // Clears a position left by an earlier definition. If the left interval does not decide, the
  // right one may still overwrite the position that the left one set.
  context.position = 50.0f;
  Score left = compareInterval(true, caseValue, candidate[0], candidate[1], definition, context);
  if (decidesSide(left, definition)) {
    context.side = kLeftSide;
    return left;
  }
  Score right = compareInterval(true, caseValue, candidate[2], candidate[3], definition, context);
  // When neither interval decides, side keeps its earlier value and the right score is returned.
  if (decidesSide(right, definition)) context.side = kRightSide;
  return right;
}

Score compareIntToInt(const Field caseEnds[2], const Field candidateEnds[2],
                      const MatchDefinition &definition) {
  Interval cases{readNumber(caseEnds[0]), readNumber(caseEnds[1]), false};
  Interval candidates{readNumber(candidateEnds[0]), readNumber(candidateEnds[1]), false};
  uint8_t sides = missingSides(isMissing(caseEnds[0], cases.low), isMissing(candidateEnds[0], candidates.low));
  // High ends are tested only when both low ends are present.
  if (sides == kNoneMissing) {
    sides = missingSides(isMissing(caseEnds[1], cases.high), isMissing(candidateEnds[1], candidates.high));
  }
  if (sides != kNoneMissing) return missingScore(definition, sides);
  // Zero counts as empty here whatever the definition's mode.
  bool caseEmpty = !fillEmptyEnds(kZeroNul, &cases);
  bool candidateEmpty = !fillEmptyEnds(kZeroNul, &candidates);
  if (uint8_t empty = missingSides(caseEmpty, candidateEmpty)) return missingScore(definition, empty);
  putInOrder(&cases);
  putInOrder(&candidates);

  WeightSet weights = weightsOf(definition);
  // Touching ends overlap: 100 to 150 agrees with 150 to 200 but not with 151 to 200.
  bool overlap = cases.high.value >= candidates.low.value && cases.low.value <= candidates.high.value;
  bool agree = candidates.low.numeric && cases.low.numeric && overlap;
  return scored(agree ? weights.agree : weights.disagree);
}

}  // namespace vorn
