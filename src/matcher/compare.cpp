// The choice of comparison by type, and the reading of a definition's
// fields from the case and candidate records.
#include "matcher/comparisons.h"
#include "matcher/weights.h"

namespace vorn {
namespace {

// Cuts the fields that a definition names out of the case and candidate records and passes them to
// the comparison for its type. compareDefinition is the way in: types that need several fields are
// sent to their own comparison, and the rest go through compareValues, which the array comparison
// also calls for single items. One context from startCandidate has to serve all definitions of a
// candidate in turn, because a side decided by D_INT is read by later LR definitions.
Field keyField(const MatchDefinition &definition, const char *caseRecord) {
  return fieldAt(caseRecord, definition.keyOffset, definition.keyLength, definition.keyMissingType);
}

// which runs from 0 to 3. A place with a negative begin or length gives an empty field, so no
// characters are read for it.
Field variableField(const MatchDefinition &definition, const char *candidateRecord, int which) {
  const FieldPlace &place = definition.variables[which];
  return fieldAt(candidateRecord, place.begin, place.length, definition.variableMissingType);
}

// LR_CHAR and LR_UNCERT: the left variable, the right one, or the better
// of both; M when no side was decided for BASED_PREV.
Score compareLeftRight(const MatchDefinition &definition, const Field &caseValue, const Field &left,
                       const Field &right, const CompareContext &context) {
  int16_t type = definition.type == kLrChar ? kChar : kUncert;
  if (definition.mode == kBasedPrev) {
    if (context.side == kLeftSide) return compareValues(type, caseValue, left, definition, context);
    if (context.side == kRightSide) return compareValues(type, caseValue, right, definition, context);
    return Score{definition.middle, kNoneMissing};
  }
  Score leftScore = compareValues(type, caseValue, left, definition, context);
  Score rightScore = compareValues(type, caseValue, right, definition, context);
  // On equal weights the left score is kept, with its own missing flags.
  return rightScore.weight > leftScore.weight ? rightScore : leftScore;
}

}  // namespace

// Position 50 and no side are what the candidate ends with when no interval comparison changes
// them.
CompareContext startCandidate(int16_t centuryBase, int16_t centuryPivot) {
  return CompareContext{centuryBase, centuryPivot, kNoSide, 50.0f, false, 0};
}

Score compareValues(int16_t type, const Field &caseValue, const Field &candidate,
                    const MatchDefinition &definition, const CompareContext &context) {
  switch (type) {
    case kChar: return compareChar(caseValue, candidate, definition);
    case kUncert: return compareUncert(caseValue, candidate, definition);
    case kPrefix: return comparePrefix(caseValue, candidate, definition);
    case kCnt: return compareCnt(caseValue, candidate, definition);
    case kDate8:
    case kDate6: return compareDate(type, caseValue, candidate, definition, context);
    case kNum:
    case kProrat:
    case kTime:
    case kDelta:
    case kAbs: return compareNumbers(type, caseValue, candidate, definition);
    // A type that cannot be compared by single values adds 0 to the candidate's total and reports
    // nothing missing.
    default: return Score{0, kNoneMissing};
  }
}

// compareArray uses this to leave out missing items before pairing. Character types are tested
// without trailing blanks, but one character stays, so an all-blank value is tested as a single
// blank and not as an empty one.
bool valueMissing(int16_t type, const Field &value) {
  switch (type) {
    case kChar:
    case kUncert:
    case kPrefix: return isMissing(dropTrailingBlanks(value));
    case kCnt: return isMissing(value);
    case kDate8:
    case kDate6: return isMissing(datePart(type, value));
    case kNum:
    case kProrat:
    case kTime:
    case kDelta:
    case kAbs: return isMissing(value, readNumber(value));
    default: return false;
  }
}

Score compareDefinition(const MatchDefinition &definition, const char *caseRecord, const char *candidateRecord,
                        CompareContext &context) {
  Field caseValue = keyField(definition, caseRecord);
  Field candidate[4];
  for (int which = 0; which < 4; ++which) candidate[which] = variableField(definition, candidateRecord, which);
  switch (definition.type) {
    case kLrChar:
    case kLrUncert: return compareLeftRight(definition, caseValue, candidate[0], candidate[1], context);
    case kIntervalNo:
    case kIntervalPar:
      return compareInterval(definition.type == kIntervalPar, caseValue, candidate[0], candidate[1], definition,
                             context);
    case kDoubleInterval: return compareDoubleInterval(caseValue, candidate, definition, context);
    case kArray: return compareArray(definition, caseRecord, candidateRecord, context);
    case kDistance:
    case kIntToInt: {
      // The second key is a further field of the case record: the Y value for a distance, the high
      // end for an interval.
      Field secondKey =
          fieldAt(caseRecord, definition.keyOffset2, definition.keyLength2, definition.keyMissingType);
      if (definition.type == kDistance) {
        return compareDistance(caseValue, secondKey, candidate[0], candidate[1], definition);
      }
      Field caseEnds[2] = {caseValue, secondKey};
      return compareIntToInt(caseEnds, candidate, definition);
    }
    default: return compareValues(definition.type, caseValue, candidate[0], definition, context);
  }
}

}  // namespace vorn
