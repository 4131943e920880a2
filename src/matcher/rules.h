// The compiled match rules: candidate variables, match definitions and the
// rules handle that holds them, with the limits of a rules file.
#ifndef VORN_MATCHER_RULES_H
#define VORN_MATCHER_RULES_H

#include <cstdint>
#include <cstring>

#include "vorn/matcher.h"

namespace vorn {

constexpr int kMaxVariables = 24;
constexpr int kMaxDefinitions = 64;
constexpr int kMaxItems = 25;
constexpr int kMaxNameLength = 32;
constexpr int kMaxDictNameLength = 39;
constexpr int16_t kNoVariable = -1;
constexpr int16_t kNotPlaced = -1;    // an array item that no ARRAY_ITEM placed

// Comparison type codes, as the rules file names them.
enum ComparisonType : int16_t {
  kChar = 1,
  kLrChar = 2,
  kUncert = 3,
  kLrUncert = 4,
  kDate8 = 5,
  kDate6 = 6,
  kNum = 7,
  kProrat = 8,
  kTime = 9,
  kDelta = 10,
  kAbs = 11,
  kIntervalNo = 12,
  kIntervalPar = 13,
  kDoubleInterval = 14,
  kArray = 15,
  kCnt = 16,
  kDistance = 17,
  kPrefix = 18,
  kIntToInt = 19,
};

// The weight of a comparison that finds a value missing (MISSING_WEIGHT).
enum MissingWeight : int16_t {
  kMissingHalf = 0,      // the middle weight (A + D) / 2
  kMissingNeutral = 1,   // 0
};

enum MatchMode : int16_t {
  kModeNone = 0,
  kZeroVal = 1,
  kZeroNul = 2,
  kBasedPrev = 3,
  kEither = 4,
};

// Where the items of an array variable lie in the candidate record (from
// ARRAY_ITEM or ARRAY_ADJ).
struct ItemTable {
  int16_t candidateBegin[kMaxItems];
  int16_t candidateLength[kMaxItems];
};

struct MatchDefinition;

struct MatchVariable {
  char name[kMaxNameLength + 1];
  MatchDefinition *definition;   // the first MATCH whose variable 1 this is, or null
  ItemTable *items;              // array variables only
  int16_t begin;                 // from 0
  int16_t length;                // for ARRAY_ADJ the length of one item
  char missingType;
  int16_t isArray;
  int16_t countVariable;         // kNoVariable when none
  int16_t itemCount;             // declared items of an array, 0 for VAR
  int16_t arrayNumber;           // -1 for VAR
};

// A candidate field named by a definition.
struct FieldPlace {
  int16_t begin;
  int16_t length;
};

constexpr int kKeyNameSize = 3;     // a match-key field name and its terminator

struct MatchDefinition {
  MatchDefinition *next;     // the next definition of the same variable 1, or null
  int32_t line;              // of its statement in the rules file
  int16_t type;       // ComparisonType
  int16_t mode;       // MatchMode
  int16_t reverse;    // 1 for RMATCH
  int16_t keyOffset;  // the match-key field
  int16_t keyLength;
  int16_t keyOffset2;  // the second match-key field (DISTANCE, INT_TO_INT)
  int16_t keyLength2;
  char keyMissingType;
  int16_t keyCount;          // match-key fields the type compares: 1 or 2
  char keyNames[2][kKeyNameSize];
  int16_t variableCount;     // candidate variables the type compares: 1 to 4
  int16_t variableNumbers[4];
  FieldPlace variables[4];   // candidate fields of variables 1 to 4
  char variableMissingType;  // of variable 1
  int16_t agreement;         // weights
  int16_t disagreement;
  int16_t middle;  // (agreement + disagreement) / 2
  int16_t missingWeight;     // MissingWeight
  float m;         // the m and u probabilities as written
  float u;
  float param1;  // PARAM values, 0 when absent
  float param2;
  int16_t paramCount;
  char frequency;         // 'Y', or 'N' where frequencies do not apply
  int16_t elementType;    // ARRAY: the comparison of the items
  int16_t arrayNumber;    // ARRAY: the variable's array number
  int16_t keyItemCount;   // ARRAY: items in the match key
  int16_t keyItemLength;  // ARRAY: each, one after the other from the match-key field's offset
  int16_t countVariable;  // ARRAY: the variable holding the item count, or kNoVariable
  FieldPlace countPlace;
  char countMissingType;
  int16_t candidateItemCount;  // ARRAY: declared items in the candidate
  const ItemTable *items;
};

}  // namespace vorn

struct VORN_MatchRules {
  char tag[4];                   // "RULE"
  int16_t variableCount;
  int16_t definitionCount;
  float cutoff;                  // -1.0 without CUTOFF
  int16_t missingWeight;         // MissingWeight, for every definition
  vorn::MatchVariable variables[vorn::kMaxVariables];
  vorn::MatchDefinition definitions[vorn::kMaxDefinitions];   // in the order of their statements
  vorn::ItemTable itemTables[vorn::kMaxVariables];
  int16_t arrayCount;
  char dictName[vorn::kMaxDictNameLength + 1];
  int16_t recordLength;          // of the dictionary's record
  char *caseRecord;              // recordLength + 1, filled when matching
  int32_t candidateExtent;       // columns of a candidate that the variables reach
  char *candidateRecord;         // candidateExtent + 1, for candidates shorter than that
  void *messageFile;
};

namespace vorn {

inline bool hasTag(const char *tag, const char *expected) { return std::memcmp(tag, expected, 4) == 0; }

inline bool isRules(const VORN_MatchRules *rules) { return rules != nullptr && hasTag(rules->tag, "RULE"); }

// Loads the rules file for the case dictionary dictName of context into a
// new rules handle in *out, writing the problems of its lines to
// messageFile (none when empty).  0 or a matcher code; a failure keeps
// nothing.
int32_t loadRules(VORN_MatchKeyContext *context, const char *rulesFile, const char *dictName,
                  const char *messageFile, VORN_MatchRules **out);

// Closes the message file and releases the rules handle.
void releaseRules(VORN_MatchRules *rules);

// The weight of a comparison that finds a value missing.
inline int16_t missingWeightOf(const MatchDefinition &definition) {
  return definition.missingWeight == kMissingNeutral ? 0 : definition.middle;
}

// The type of a definition as a rules file names it, "ARRAY " and the
// element type for an array, into type (kMaxNameLength + 1 characters).
void typeName(const MatchDefinition &definition, char *type);

// The mode word of a definition, or an empty text.
const char *modeName(const MatchDefinition &definition);

}  // namespace vorn

#endif
