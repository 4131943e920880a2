// Searching a loaded table: exact lookup by key (binary search or scan),
// and proximity lookup, which scores the rows around the key with a string
// comparator of 0 to 900 and hands back the best ones one at a time.
#ifndef VORN_TABLES_LOOKUP_H
#define VORN_TABLES_LOOKUP_H

#include <cstddef>
#include <cstdint>

#include "tables/table.h"

namespace vorn {

constexpr int kSearchScan = 2;  // search mode of tblLookup: scan from the first row

// Compare types of the proximity lookup and the comparator.
constexpr int16_t kCompareWhole = 0;
constexpr int16_t kComparePrefix = 1;  // the first len(table text) characters of the key
constexpr int16_t kCompareSuffix = 2;  // the last len(table text) characters of the key

constexpr float kDefaultProximityThreshold = 700.0f;

// Finds the row whose key equals key and copies its column (0: the whole
// row) into out, cut to outSize.  searchMode kSearchScan forces a scan;
// otherwise sorted tables use binary search.  0 found; 5 not found (out
// emptied); 6 empty key or column out of range; or a loading code.
int tblLookup(TableRegistry *registry, const char *tableName, int column, const char *key,
              char *out, size_t outSize, int searchMode);

// As tblLookup, but gives the table and the row (from 0) instead of a text.
int tblFindRow(TableRegistry *registry, const char *tableName, const char *key, int searchMode,
               LookupTable **table, int *row);

// Scores the rows of the window around key and keeps the best 200 that
// reach threshold (below 1.0: 700) in the table.  windowLength 0 scores the
// whole table; see the lookup for negative and positive windows.  In a
// table of case mode I and score mode C, key is upper-cased in place.
// 0 (also when nothing qualifies); 3 no memory; 6 empty key or unknown
// compare type; or a loading code.
int tblProximity(TableRegistry *registry, const char *tableName, char *key, float threshold,
                 int16_t windowLength, int16_t compareType);

// The key of the next proximity result and its score; 7 when there is none.
int tblNextResult(TableRegistry *registry, const char *tableName, char *out, size_t outSize,
                  float *score);

// As tblNextResult, but gives the table and the result's row (from 0).
int tblNextResultRow(TableRegistry *registry, const char *tableName, LookupTable **table, int *row,
                     float *score);

// tblFindRow, tblProximity and tblNextResultRow on a table already
// resolved, for a caller that asks one table several things.
int tableFindRow(LookupTable *table, const char *key, int searchMode, int *row);
int tableProximity(LookupTable *table, char *key, float threshold, int16_t windowLength,
                   int16_t compareType);
int tableNextResultRow(LookupTable *table, int *row, float *score);

// The comparator: 900 times the Jaro similarity of table text and search
// text (scoreMode 'O' adds partial credit for characters that optical
// recognition confuses).  Texts are cut to 255 characters.
float tblScore(const char *tableText, const char *searchText, char scoreMode, int compareType);

}  // namespace vorn

#endif
