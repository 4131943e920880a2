// The comparisons of text values: CHAR, UNCERT with its string comparator,
// PREFIX and CNT.
#include <cmath>
#include <cstring>

#include "matcher/comparisons.h"
#include "matcher/weights.h"

namespace vorn {
namespace {

// Scores text by equality, similarity, common beginning or count of differing positions. Apart
// from the counting comparison, the entry points trim trailing blanks and test for missing values
// through openText before they look at the weights. The similarity has three parts of up to 300
// each, which add up to the full score here.
constexpr int32_t kFullScore = 900;

// The lengths are compared first, so memcmp stays within both values.
bool sameText(const Field &a, const Field &b) {
  return a.length == b.length && std::memcmp(a.text, b.text, static_cast<size_t>(a.length)) == 0;
}

// The similarity of two values from 0 to 900: matching characters within
// a window, and the transpositions among them.
int32_t similarity(const Field &a, const Field &b) {
  // The marks have room for kMaxValueLength characters, the cap that fieldAt puts on a length.
  bool matchedA[kMaxValueLength];
  bool matchedB[kMaxValueLength];
  std::memset(matchedA, 0, static_cast<size_t>(a.length));
  std::memset(matchedB, 0, static_cast<size_t>(b.length));
  int32_t longer = a.length > b.length ? a.length : b.length;
  // The window grows with the longer value: 10 characters give 4, and 6 or fewer give 2.
  int32_t window = longer / 2 - 1;
  if (window < 2) window = 2;

  int32_t matches = 0;
  for (int32_t i = 0; i < a.length; ++i) {
    int32_t from = i - window < 0 ? 0 : i - window;
    int32_t to = i + window < b.length ? i + window : b.length;
    for (int32_t j = from; j < to; ++j) {
      // A character of b can be matched once, so repeated letters in a need as many partners in b.
      if (matchedB[j] || a.text[i] != b.text[j]) continue;
      matchedA[i] = matchedB[j] = true;
      ++matches;
      break;
    }
  }
  // Leaving here also keeps the divisions below from zero, since an empty value has no matches.
  if (matches == 0) return -1;

  int32_t unequalPairs = 0;
  // Pairs the matched characters of both values in order. Both sides carry the same number of
  // marks, so j finds a partner before b ends.
  for (int32_t i = 0, j = 0; i < a.length; ++i) {
    if (!matchedA[i]) continue;
    while (!matchedB[j]) ++j;
    if (a.text[i] != b.text[j]) ++unequalPairs;
    ++j;
  }
  int32_t transpositions = unequalPairs / 2;
  // MARTHA and MARHTA have 6 matches and 2 unequal pairs, thus 1 transposition: 300 + 300 + 250 =
  // 850.
  return 300 * matches / a.length + 300 * matches / b.length + 300 * (matches - transpositions) / matches;
}

// The opening of the text types: trailing blanks dropped, then the missing test.
uint8_t openText(Field *caseValue, Field *candidate) {
  *caseValue = dropTrailingBlanks(*caseValue);
  *candidate = dropTrailingBlanks(*candidate);
  // Trimming leaves one blank of an all-blank value, which still tests as missing under S.
  return missingSides(isMissing(*caseValue), isMissing(*candidate));
}

}  // namespace

Score compareChar(Field caseValue, Field candidate, const MatchDefinition &definition) {
  if (uint8_t sides = openText(&caseValue, &candidate)) return missingScore(definition, sides);
  WeightSet weights = weightsOf(definition);
  return scored(sameText(caseValue, candidate) ? weights.agree : weights.disagree);
}

Score compareUncert(Field caseValue, Field candidate, const MatchDefinition &definition) {
  if (uint8_t sides = openText(&caseValue, &candidate)) return missingScore(definition, sides);
  WeightSet weights = weightsOf(definition);
  caseValue = dropLeadingBlanks(caseValue);
  candidate = dropLeadingBlanks(candidate);
  if (sameText(caseValue, candidate)) return scored(weights.agree);

  int32_t score = similarity(caseValue, candidate);
  if (score < 0) return scored(weights.disagree);
  double parameter = definition.param1;
  // With parameter 700, score 850 and weights 600 and -400, above is 150, range is 200 and the
  // weight is -400 + 1000 * 150 / 200 = 350.
  int64_t above = static_cast<int64_t>(std::trunc(score - parameter));
  int64_t range = static_cast<int64_t>(std::trunc(kFullScore - parameter));
  // The score is at most 900, so a positive above means a positive range and the division cannot
  // meet zero.
  if (above <= 0) return scored(weights.disagree);
  int64_t weight = weights.disagree + (int64_t{weights.agree} - weights.disagree) * above / range;
  return scored(atOrBeyondDisagreement(weights, weight) ? weights.disagree : static_cast<int32_t>(weight));
}

Score comparePrefix(Field caseValue, Field candidate, const MatchDefinition &definition) {
  if (uint8_t sides = openText(&caseValue, &candidate)) return missingScore(definition, sides);
  WeightSet weights = weightsOf(definition);
  // Either side may be the prefix: ANN agrees with ANNABEL both ways round.
  int32_t shorter = caseValue.length < candidate.length ? caseValue.length : candidate.length;
  bool agree = std::memcmp(caseValue.text, candidate.text, static_cast<size_t>(shorter)) == 0;
  return scored(agree ? weights.agree : weights.disagree);
}

Score compareCnt(const Field &caseValue, const Field &candidate, const MatchDefinition &definition) {
  // Blanks are not trimmed here, as they hold positions that count.
  if (uint8_t sides = missingSides(isMissing(caseValue), isMissing(candidate))) {
    return missingScore(definition, sides);
  }
  WeightSet weights = weightsOf(definition);
  int32_t longer = caseValue.length > candidate.length ? caseValue.length : candidate.length;
  int64_t differing = 0;
  for (int32_t i = 0; i < longer; ++i) {
    // Positions past the end of the shorter value differ: 123 against 12345 counts 2.
    if (i >= caseValue.length || i >= candidate.length || caseValue.text[i] != candidate.text[i]) ++differing;
  }
  return scored(interpolate(weights, differing, tolerance(definition, true)));
}

}  // namespace vorn
