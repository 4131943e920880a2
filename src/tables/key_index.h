// A hash index over the keys of a sorted table: the row that the binary
// search finds for a key, without the search.  Built at a table's first
// exact lookup; with duplicate keys it holds the row the search would give.
#ifndef VORN_TABLES_KEY_INDEX_H
#define VORN_TABLES_KEY_INDEX_H

#include <cstdint>

#include "tables/table.h"

namespace vorn {

// Builds the table's index when it has none; false when memory runs out
// (the caller searches as before).
bool keyIndexReady(LookupTable *table, int (*search)(const LookupTable *, const char *));

// The hash of a key text, for the index and for the proximity memo.
uint32_t keyHash(const char *key);

// The row whose key equals key (as prepared for the table), or -1.
int keyIndexFind(const LookupTable *table, const char *key);

}  // namespace vorn

#endif
