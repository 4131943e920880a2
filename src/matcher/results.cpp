// Match results: reading candidates back in list order, as the best, or
// in order of weight (sorted once, lazily), with their places in the list
// and what each definition gave them, and ending a match.
#include "matcher/codes.h"
#include "matcher/control.h"

namespace vorn {
namespace {

// Whether candidate a goes before candidate b in order of weight.
bool goesBefore(VORN_MatchResult *result, int16_t a, int16_t b) {
  int16_t weightA = resultEntry(result, a).weight;
  int16_t weightB = resultEntry(result, b).weight;
  // The heavier candidate goes first and equal weights fall back to the lower number. Two
  // different candidates therefore never tie, and the sort has just one outcome: weights 30, 50,
  // 30 give the order 2, 1, 3.
  return weightA != weightB ? weightA > weightB : a < b;
}

// The order slots are stored in the entries but belong to places, not to the candidate of that
// entry: place 0 uses the slot of entry 1 and holds the number of whichever candidate comes first.
int16_t &orderAt(VORN_MatchResult *result, int32_t place) { return resultEntry(result, place + 1).order; }

// Expects the subtrees below root to be heaps already and looks at no place from size on, where
// the sorted tail lies.
void siftDown(VORN_MatchResult *result, int32_t root, int32_t size) {
  for (;;) {
    int32_t child = 2 * root + 1;
    if (child >= size) return;
    // Of two children the one that goes later is taken, because a parent must go after both.
    if (child + 1 < size && goesBefore(result, orderAt(result, child), orderAt(result, child + 1))) ++child;
    if (!goesBefore(result, orderAt(result, root), orderAt(result, child))) return;
    int16_t moved = orderAt(result, root);
    orderAt(result, root) = orderAt(result, child);
    orderAt(result, child) = moved;
    root = child;
  }
}

// Heapsort of the order slots: the candidate that goes last rises to the
// top of the heap and is moved to the end.
void putInOrderOfWeight(VORN_MatchResult *result) {
  int32_t count = result->count;
  for (int32_t place = 0; place < count; ++place) orderAt(result, place) = static_cast<int16_t>(place + 1);
  // Starts at the last place that has a child; with 0 or 1 candidates there is none and the loop
  // is skipped.
  for (int32_t root = count / 2 - 1; root >= 0; --root) siftDown(result, root, count);
  for (int32_t end = count - 1; end > 0; --end) {
    int16_t last = orderAt(result, 0);
    orderAt(result, 0) = orderAt(result, end);
    orderAt(result, end) = last;
    siftDown(result, 0, end);
  }
  result->ordered = 1;
}

// The candidate number, from 1, that a candidate index names.
int32_t candidateNumber(VORN_MatchResult *result, int16_t index, int32_t *number) {
  if (result->count == 0) return kMtNoCandidates;
  int32_t place = index < 0 ? -int32_t{index} : index;
  if (place > result->count) return kMtNoSuchCandidate;
  *number = index;
  if (index == -1) *number = result->best;
  if (index < -1) {
    if (result->ordered == 0) putInOrderOfWeight(result);
    *number = orderAt(result, place - 1);
  }
  return kMtOk;
}

}  // namespace

ResultEntry &resultEntry(VORN_MatchResult *result, int32_t number) {
  // Numbers count from 1 and are not checked here: number 1 is entry 0 of block 0, number
  // kEntryBlockSize + 1 is entry 0 of block 1.
  int32_t index = number - 1;
  return result->blocks[static_cast<size_t>(index / kEntryBlockSize)]->entries[index % kEntryBlockSize];
}

int32_t readCandidate(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index, char *record,
                      int16_t *weight, char *side, float *position) {
  int32_t number = 0;
  int32_t code = candidateNumber(result, index, &number);
  if (code != kMtOk) return code;
  const char *stored = candidateRecord(control, result->list, number);
  if (stored == nullptr) return kMtNoSuchCandidate;
  const ResultEntry &entry = resultEntry(result, number);
  if (record != nullptr) std::memcpy(record, stored, static_cast<size_t>(result->list->recordLength) + 1);
  if (weight != nullptr) *weight = entry.weight;
  if (side != nullptr) *side = entry.side;
  if (position != nullptr) *position = entry.position;
  return kMtOk;
}

int32_t readListPosition(VORN_MatchResult *result, int16_t index, int16_t *position) {
  int32_t number = 0;
  int32_t code = candidateNumber(result, index, &number);
  if (code == kMtOk && position != nullptr) *position = static_cast<int16_t>(number - 1);
  return code;
}

int32_t readComparison(VORN_MatchResult *result, int16_t index, int16_t definition, int16_t *outcome,
                       int16_t *weight) {
  int32_t number = 0;
  int32_t code = candidateNumber(result, index, &number);
  if (code != kMtOk) return code;
  size_t at = static_cast<size_t>(number - 1) * static_cast<size_t>(result->definitionCount) +
              static_cast<size_t>(definition);
  const Comparison &comparison = result->comparisons[at];
  if (outcome != nullptr) *outcome = comparison.outcome;
  if (weight != nullptr) *weight = comparison.weight;
  return kMtOk;
}

void endMatch(VORN_MatchResult *result) { result->inUse = 0; }

}  // namespace vorn
