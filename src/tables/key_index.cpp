// Building and probing the hash index of a sorted table's keys.
#include "tables/key_index.h"

#include <cstring>

#include "frame/memory.h"

namespace vorn {
namespace {

// The slot holding key, or the empty slot where it belongs.
uint32_t slotOf(const LookupTable *table, const char *key) {
  // The size is a power of two, so the mask keeps a hash inside the index.
  uint32_t mask = static_cast<uint32_t>(table->keyIndexSize - 1);
  uint32_t slot = keyHash(key) & mask;
  // Entries are row + 1, with 0 for an empty slot. The probe ends because the index is at least
  // twice as large as the row count.
  while (table->keyIndex[slot] != 0 && std::strcmp(tableKey(table, table->keyIndex[slot] - 1), key) != 0)
    slot = (slot + 1) & mask;
  return slot;
}

}  // namespace

uint32_t keyHash(const char *key) {
  uint32_t hash = 2166136261u;
  for (const char *c = key; *c != '\0'; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  // Folds the high bits into the low ones, which are all that a small mask keeps.
  return hash ^ hash >> 16;
}

bool keyIndexReady(LookupTable *table, int (*search)(const LookupTable *, const char *)) {
  if (table->keyIndex != nullptr) return true;
  // For 100 rows the size doubles from 16 to 256.
  int32_t size = 16;
  while (size < 2 * table->rows) size *= 2;
  table->keyIndex = allocZeroed<int32_t>(static_cast<size_t>(size));
  if (table->keyIndex == nullptr) return false;
  table->keyIndexSize = size;
  for (int row = 0; row < table->rows; ++row) {
    const char *key = tableKey(table, row);
    uint32_t slot = slotOf(table, key);
    // A duplicate key finds its slot filled and changes nothing.
    if (table->keyIndex[slot] == 0) table->keyIndex[slot] = search(table, key) + 1;
  }
  return true;
}

int keyIndexFind(const LookupTable *table, const char *key) {
  // An empty slot yields 0 - 1, the -1 for an absent key.
  return table->keyIndex[slotOf(table, key)] - 1;
}

}  // namespace vorn
