// Keeping and recalling the proximity results of a table by search.
#include "tables/proximity_memo.h"

#include <cstring>

#include "frame/memory.h"
#include "tables/key_index.h"

namespace vorn {
namespace {

// The threshold loses its fraction here, so 850.2 and 850.9 with equal other settings share a
// slot. That costs nothing but a replaced entry, because sameSearch compares the exact float.
uint32_t slotOf(const char *key, float threshold, int16_t windowLength, int16_t compareType) {
  uint32_t hash = keyHash(key);
  uint32_t settings = static_cast<uint32_t>(threshold) ^ static_cast<uint32_t>(windowLength) << 12 ^
                      static_cast<uint32_t>(compareType) << 20;
  hash = (hash ^ settings) * 16777619u;
  // The shift binds before the xor and folds high bits into the low ten, which the mask keeps. The
  // mask gives 0 to 1023 because kMemoSlots is a power of two.
  return (hash ^ hash >> 15) & (kMemoSlots - 1);
}

bool sameSearch(const ProximitySearch &search, const char *key, float threshold, int16_t windowLength,
                int16_t compareType) {
  return search.threshold == threshold && search.windowLength == windowLength &&
         search.compareType == compareType && std::strcmp(search.key, key) == 0;
}

}  // namespace

bool memoRecall(LookupTable *table, const char *key, float threshold, int16_t windowLength,
                int16_t compareType) {
  if (table->memo == nullptr || table->results == nullptr) return false;
  const ProximitySearch &search = table->memo->slots[slotOf(key, threshold, windowLength, compareType)];
  // An empty stored key means a free slot, so a search for an empty key is a miss even after
  // memoKeep stored one.
  if (search.key[0] == '\0' || !sameSearch(search, key, threshold, windowLength, compareType)) return false;
  std::memcpy(table->results, search.results, static_cast<size_t>(search.resultCount) * sizeof *search.results);
  table->resultCount = search.resultCount;
  // Reading starts again at the best result, as after a fresh search.
  table->resultCursor = 0;
  table->resultState = kResultsReady;
  return true;
}

void memoKeep(LookupTable *table, const char *key, float threshold, int16_t windowLength,
              int16_t compareType) {
  // Both limits protect the fixed arrays of the slot: 31 characters and a NUL fill key, and 12
  // entries fill results.
  if (std::strlen(key) > kMemoKeyMax || table->resultCount > kMemoResultsMax) return;
  if (table->memo == nullptr) table->memo = allocZeroed<ProximityMemo>();
  if (table->memo == nullptr) return;
  ProximitySearch &search = table->memo->slots[slotOf(key, threshold, windowLength, compareType)];
  std::strcpy(search.key, key);
  search.threshold = threshold;
  search.windowLength = windowLength;
  search.compareType = compareType;
  search.resultCount = table->resultCount;
  std::memcpy(search.results, table->results, static_cast<size_t>(table->resultCount) * sizeof *search.results);
}

}  // namespace vorn
