// The proximity results a table has already worked out, by search key and
// lookup settings: a table never changes once loaded, so a key searched
// again gets the very results of its first search without scoring a row.
#ifndef VORN_TABLES_PROXIMITY_MEMO_H
#define VORN_TABLES_PROXIMITY_MEMO_H

#include <cstdint>

#include "tables/table.h"

namespace vorn {

constexpr int kMemoSlots = 1024;     // a power of two; a new search takes its slot's place
constexpr int kMemoKeyMax = 31;      // longer keys are searched every time
constexpr int kMemoResultsMax = 12;  // searches with more results are not kept

// One search: its key exactly as the caller gave it, its settings, and
// what it found, best first.
struct ProximitySearch {
  char key[kMemoKeyMax + 1];  // empty: the slot is free
  float threshold;
  int16_t windowLength;
  int16_t compareType;
  int16_t resultCount;
  ProximityResult results[kMemoResultsMax];
};

struct ProximityMemo {
  ProximitySearch slots[kMemoSlots];
};

// Puts the results of an earlier identical search into the table's result
// list; false when there is none (or no memo).
bool memoRecall(LookupTable *table, const char *key, float threshold, int16_t windowLength,
                int16_t compareType);

// Keeps the table's current results as those of this search; does nothing
// when the key or the results are too long, or memory runs out.
void memoKeep(LookupTable *table, const char *key, float threshold, int16_t windowLength,
              int16_t compareType);

}  // namespace vorn

#endif
