// The comparison of a case record with a candidate record under one match
// definition, and the state that the comparisons of one candidate share.
#ifndef VORN_MATCHER_COMPARISONS_H
#define VORN_MATCHER_COMPARISONS_H

#include <cstdint>

#include "matcher/field_values.h"
#include "matcher/rules.h"

namespace vorn {

enum Side : int16_t { kNoSide = 0, kLeftSide = 1, kRightSide = 2 };

struct CompareContext {
  int16_t centuryBase;
  int16_t centuryPivot;
  int16_t side;            // set by D_INT, read by LR types in mode BASED_PREV
  float position;          // where the case lies in the matching interval, 0 to 100
  bool hasItemCount;       // the candidate gives the item count of the array compared
  int16_t itemCount;
};

// Which values a comparison found missing (or not numeric where it reads numbers).
enum MissingSides : uint8_t { kNoneMissing = 0, kCaseMissing = 1, kCandidateMissing = 2 };

struct Score {
  int16_t weight;
  uint8_t missing;
};

// Sets up the context for the comparisons of one candidate.
CompareContext startCandidate(int16_t centuryBase, int16_t centuryPivot);

// The weight of definition for a candidate, and the values it found
// missing: the case record holds the match key, the candidate record
// reaches every column the rules name.
Score compareDefinition(const MatchDefinition &definition, const char *caseRecord,
                        const char *candidateRecord, CompareContext &context);

// A comparison of one case value with one candidate value by type, which
// is one of the types an array element can have.
Score compareValues(int16_t type, const Field &caseValue, const Field &candidate,
                    const MatchDefinition &definition, const CompareContext &context);

// The characters of a DATE8 or DATE6 value that hold the date.
Field datePart(int16_t type, const Field &value);

// Whether a value is missing by the opening of the comparison of type.
bool valueMissing(int16_t type, const Field &value);

// The single comparisons, one per type.
Score compareChar(Field caseValue, Field candidate, const MatchDefinition &definition);
Score compareUncert(Field caseValue, Field candidate, const MatchDefinition &definition);
Score comparePrefix(Field caseValue, Field candidate, const MatchDefinition &definition);
Score compareCnt(const Field &caseValue, const Field &candidate, const MatchDefinition &definition);
Score compareDate(int16_t type, const Field &caseValue, const Field &candidate,
                  const MatchDefinition &definition, const CompareContext &context);
Score compareNumbers(int16_t type, const Field &caseValue, const Field &candidate,
                     const MatchDefinition &definition);
Score compareDistance(const Field &caseX, const Field &caseY, const Field &candidateX,
                      const Field &candidateY, const MatchDefinition &definition);
Score compareInterval(bool parity, const Field &caseValue, const Field &low, const Field &high,
                      const MatchDefinition &definition, CompareContext &context);
Score compareDoubleInterval(const Field &caseValue, const Field candidate[4],
                            const MatchDefinition &definition, CompareContext &context);
Score compareIntToInt(const Field caseEnds[2], const Field candidateEnds[2],
                      const MatchDefinition &definition);
Score compareArray(const MatchDefinition &definition, const char *caseRecord, const char *candidateRecord,
                   const CompareContext &context);

}  // namespace vorn

#endif
