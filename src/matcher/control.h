// The match control and the handles it keeps: candidate lists stored in
// blocks, and match results with one entry per candidate; and the
// operations on them.
#ifndef VORN_MATCHER_CONTROL_H
#define VORN_MATCHER_CONTROL_H

#include <cstdint>

#include "frame/memory.h"
#include "matcher/rules.h"
#include "vorn/matcher.h"

namespace vorn {

constexpr int kMaxLists = 10;
constexpr int kMaxResults = 10;
constexpr int16_t kFirstBlockSlots = 50;
constexpr int16_t kMoreBlockSlots = 20;
constexpr int32_t kEntryBlockSize = 50;
constexpr int32_t kMaxCandidates = 32767;
constexpr int16_t kCenturyBase = 1900;
constexpr int16_t kCenturyPivot = 93;

// A run of candidate slots, each of record length characters and a terminator.
struct CandidateBlock {
  CandidateBlock *next;
  int32_t firstNumber;
  int16_t slotCount;
  int16_t freeSlots;
  char *records;
};

struct ResultEntry {
  int16_t weight;
  char side;              // L, R or blank
  float position;
  int16_t order;          // the candidate at this place in order of weight
};

struct EntryBlock {
  ResultEntry entries[kEntryBlockSize];
};

// What one definition gave one candidate.
struct Comparison {
  int16_t weight;
  int16_t outcome;        // VORN_MT_OUTCOME_AGREEMENT ...
};

}  // namespace vorn

struct VORN_CandidateList {
  char tag[4];                   // "CAND"
  int16_t count;
  int16_t recordLength;
  int16_t inUse;
  vorn::CandidateBlock first;    // its slots follow the list in one allocation
};

struct VORN_MatchResult {
  char tag[4];                   // "CASE"
  int16_t count;
  const VORN_MatchRules *rules;
  VORN_CandidateList *list;
  int16_t best;
  int16_t bestWeight;
  int16_t ordered;
  int16_t inUse;
  vorn::PlainArray<vorn::EntryBlock *> blocks;
  int16_t definitionCount;       // of the rules
  vorn::PlainArray<vorn::Comparison> comparisons;   // definitionCount a candidate, in list order
};

struct VORN_MatchControl {
  char tag[4];                   // "INST"
  VORN_CandidateList *lists[vorn::kMaxLists];
  int16_t listCount;
  VORN_CandidateList *cachedList;      // where a candidate was appended or read last
  vorn::CandidateBlock *cachedBlock;
  VORN_MatchResult *results[vorn::kMaxResults];
  int16_t resultCount;
  VORN_MatchKeyContext *context;
  int16_t centuryBase;
  int16_t centuryPivot;
};

namespace vorn {

inline bool isControl(const VORN_MatchControl *control) {
  return control != nullptr && hasTag(control->tag, "INST");
}
inline bool isList(const VORN_CandidateList *list) { return list != nullptr && hasTag(list->tag, "CAND"); }
inline bool isResult(const VORN_MatchResult *result) {
  return result != nullptr && hasTag(result->tag, "CASE");
}

// Whether list (result) is one that control handed out.
inline bool isOwnList(const VORN_MatchControl *control, const VORN_CandidateList *list) {
  for (int i = 0; i < control->listCount; ++i) {
    if (control->lists[i] == list) return true;
  }
  return false;
}
inline bool isOwnResult(const VORN_MatchControl *control, const VORN_MatchResult *result) {
  for (int i = 0; i < control->resultCount; ++i) {
    if (control->results[i] == result) return true;
  }
  return false;
}

// A new control over the match-key context in *out (null when memory runs
// out): 0 or kMtNoMemory.
int32_t createControl(VORN_MatchKeyContext *context, VORN_MatchControl **out);

// Releases the control with every list and result it holds.
void closeControl(VORN_MatchControl *control);

// An empty list for records of recordLength (greater than 0) in *out: one
// of control's that is not in use, or a new one.  0 or a matcher code.
int32_t takeList(VORN_MatchControl *control, int16_t recordLength, VORN_CandidateList **out);

// Appends record, cut or blank-padded to the list's record length.  0 or a
// matcher code.
int32_t addCandidate(VORN_MatchControl *control, VORN_CandidateList *list, const char *record);

// Empties the list and gives it back to control.
void emptyList(VORN_MatchControl *control, VORN_CandidateList *list);

// Scores every candidate of list against the case, the current record of
// the rules' dictionary, into a result of control's in *out.  0 or a
// matcher code.
int32_t matchCase(VORN_MatchControl *control, VORN_MatchRules *rules, VORN_CandidateList *list,
                  VORN_MatchResult **out);

// Candidate index (not 0) of a result in use: from 1 in list order, -1 the
// best, -n the n-th in order of weight; each output may be null.  0 or a
// matcher code.
int32_t readCandidate(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index, char *record,
                      int16_t *weight, char *side, float *position);

// The place in its list, from 0, of the candidate that index (as for
// readCandidate) names.  0 or a matcher code.
int32_t readListPosition(VORN_MatchResult *result, int16_t index, int16_t *position);

// What definition (from 0, below the result's definition count) gave the
// candidate that index names; each output may be null.  0 or a matcher code.
int32_t readComparison(VORN_MatchResult *result, int16_t index, int16_t definition, int16_t *outcome,
                       int16_t *weight);

// Gives the result back to its control.
void endMatch(VORN_MatchResult *result);

// The record of candidate number (from 1) of list, or null beyond its end.
const char *candidateRecord(VORN_MatchControl *control, VORN_CandidateList *list, int32_t number);

ResultEntry &resultEntry(VORN_MatchResult *result, int32_t number);

}  // namespace vorn

#endif
