// The ARRAY comparison: the items of the case field are paired with the
// candidate's items by the best weight of the element type, and the weights
// of the pairs are averaged.
#include "matcher/comparisons.h"
#include "matcher/weights.h"

namespace vorn {
namespace {

// Scores two lists of items against each other. Both sides are read into an ItemSide and tested
// for missing items, then pairItems walks the side with fewer present items and gives each the
// best partner still free on the other side. compareArray divides the sum of the pair weights by
// an item count, not by the number of pairs, so items without a partner lower the result.
constexpr int32_t kNoWeightYet = -9999;

// One shape for both sides, so that either can be the outer one in pairItems. count must not
// exceed kMaxItems. presentCount is fixed by testItems and does not follow the present flags that
// pairItems clears later.
struct ItemSide {
  Field items[kMaxItems];
  bool present[kMaxItems];
  int32_t count;
  int32_t presentCount;
  uint8_t missingFlag;     // how a comparison reports this side missing
};

void testItems(int16_t elementType, ItemSide *side) {
  side->presentCount = 0;
  for (int32_t i = 0; i < side->count; ++i) {
    side->present[i] = !valueMissing(elementType, side->items[i]);
    if (side->present[i]) ++side->presentCount;
  }
}

// Case items lie back to back: with offset 10 and item length 3 they begin at 10, 13 and 16.
// Candidate items each have their own begin in the table but share the length of the first
// variable.
void readItems(const MatchDefinition &definition, const char *caseRecord, const char *candidateRecord,
               int32_t candidateCount, ItemSide *cases, ItemSide *candidates) {
  const ItemTable &table = *definition.items;
  cases->count = definition.keyItemCount;
  cases->missingFlag = kCaseMissing;
  for (int32_t i = 0; i < cases->count; ++i) {
    cases->items[i] = fieldAt(caseRecord, definition.keyOffset + i * definition.keyItemLength,
                              definition.keyItemLength, definition.keyMissingType);
  }
  candidates->count = candidateCount;
  candidates->missingFlag = kCandidateMissing;
  for (int32_t i = 0; i < candidates->count; ++i) {
    candidates->items[i] = fieldAt(candidateRecord, table.candidateBegin[i], definition.variables[0].length,
                                   definition.variableMissingType);
  }
}

// compareValues takes the case value first, so the two items are swapped back when the candidate
// is the outer side.
Score compareItems(const MatchDefinition &definition, const ItemSide &outer, int32_t o, const ItemSide &inner,
                   int32_t i, const CompareContext &context) {
  bool outerIsCase = outer.missingFlag == kCaseMissing;
  const Field &caseItem = outerIsCase ? outer.items[o] : inner.items[i];
  const Field &candidateItem = outerIsCase ? inner.items[i] : outer.items[o];
  return compareValues(definition.elementType, caseItem, candidateItem, definition, context);
}

// Pairs each present outer item with the inner item of the best weight
// above M; gives the sum of those weights and the number of pairs.
int32_t pairItems(const MatchDefinition &definition, ItemSide *outer, ItemSide *inner,
                  const CompareContext &context, int32_t *pairs) {
  bool paired[kMaxItems] = {};
  bool firstOuter = true;
  int32_t total = 0;
  for (int32_t o = 0; o < outer->count; ++o) {
    if (!outer->present[o]) continue;
    int32_t best = kNoWeightYet;
    int32_t bestInner = -1;
    for (int32_t i = 0; i < inner->count; ++i) {
      // An inner item serves one pair only. An earlier outer item keeps its choice even if a later
      // one would have scored higher with it.
      if (!inner->present[i] || paired[i]) continue;
      Score score = compareItems(definition, *outer, o, *inner, i, context);
      if (score.missing & outer->missingFlag) {
        outer->present[o] = false;
        break;
      }
      if (score.missing & inner->missingFlag) {
        // An inner item is struck out for good only during the pass of the first present outer
        // item; in later passes it is just skipped.
        if (firstOuter) inner->present[i] = false;
        continue;
      }
      // On equal weights the earlier inner item stays the choice.
      if (score.weight > best) {
        best = score.weight;
        bestInner = i;
      }
    }
    firstOuter = false;
    if (bestInner >= 0 && best > definition.middle) {
      paired[bestInner] = true;
      total += best;
      ++*pairs;
    }
  }
  return total;
}

}  // namespace

Score compareArray(const MatchDefinition &definition, const char *caseRecord, const char *candidateRecord,
                   const CompareContext &context) {
  // A count above the number of items in the rules is ignored and all items are read, which keeps
  // the reads within the item table. A count of 0 is accepted and makes the candidate side
  // missing.
  bool countGiven = context.hasItemCount && context.itemCount <= definition.candidateItemCount;
  int32_t candidateCount = countGiven ? context.itemCount : definition.candidateItemCount;
  if (uint8_t sides = missingSides(definition.keyItemCount <= 0, candidateCount <= 0)) {
    return missingScore(definition, sides);
  }

  ItemSide cases, candidates;
  readItems(definition, caseRecord, candidateRecord, candidateCount, &cases, &candidates);
  testItems(definition.elementType, &cases);
  testItems(definition.elementType, &candidates);
  if (uint8_t sides = missingSides(cases.presentCount == 0, candidates.presentCount == 0)) {
    return missingScore(definition, sides);
  }

  // The divisor is the smaller item count, where a count given by the candidate stands in for its
  // present items. With 3 present case items, 2 present candidate items and two pairs of 700, the
  // result is 1400 / 2 = 700; if the candidate gives a count of 4, it is 1400 / 3 = 466.
  int32_t divisor = cases.presentCount;
  int32_t candidatePresent = countGiven ? candidateCount : candidates.presentCount;
  if (candidatePresent < divisor) divisor = candidatePresent;

  bool caseOuter = cases.presentCount <= candidates.presentCount;
  int32_t pairs = 0;
  int32_t total = caseOuter ? pairItems(definition, &cases, &candidates, context, &pairs)
                            : pairItems(definition, &candidates, &cases, context, &pairs);
  if (pairs == 0 || divisor == 0) return scored(definition.disagreement);
  return scored(total / divisor);
}

}  // namespace vorn
