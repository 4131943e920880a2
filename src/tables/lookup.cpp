// Exact and proximity lookups in a loaded table, and the walk over the
// proximity results.
#include "tables/lookup.h"

#include <cstring>

#include "frame/memory.h"
#include "frame/text.h"
#include "tables/key_index.h"
#include "tables/proximity_memo.h"

namespace vorn {
namespace {

// The key as the table searches it: cut to 255 characters, upper-cased
// for tables of case mode I.
struct PreparedKey {
  char text[kTableKeyMax + 1];
};

void prepareKey(const LookupTable *table, const char *key, PreparedKey *prepared) {
  copyText(prepared->text, sizeof prepared->text, key);
  if (table->caseMode == 'I') strUpper(prepared->text);
}

// Binary search of a sorted table: the row holding key, or -1; *position
// is that row or, when the key is absent, the last row probed.
int searchSorted(const LookupTable *table, const char *key, int *position) {
  int low = 0;
  int high = table->rows - 1;
  *position = 0;
  while (low <= high) {
    int probe = low + (high - low) / 2;
    *position = probe;
    int order = std::strcmp(key, tableKey(table, probe));
    if (order == 0) return probe;
    if (order < 0)
      high = probe - 1;
    else
      low = probe + 1;
  }
  return -1;
}

int searchKey(const LookupTable *table, const char *key) {
  int position;
  return searchSorted(table, key, &position);
}

// The row of key in a sorted table: from its index, or by binary search
// when the index cannot be built.
int findSorted(LookupTable *table, const char *key) {
  if (keyIndexReady(table, searchKey)) return keyIndexFind(table, key);
  return searchKey(table, key);
}

int scanRows(const LookupTable *table, const char *key) {
  for (int row = 0; row < table->rows; ++row)
    if (std::strcmp(key, tableKey(table, row)) == 0) return row;
  return -1;
}

// Whether a row's key agrees with the key in the first n characters (for
// a prefix comparison, at most the row key's length).
bool rowAgrees(const LookupTable *table, int row, const char *key, int n, int16_t compareType) {
  const char *rowKey = tableKey(table, row);
  size_t length = static_cast<size_t>(n);
  if (compareType == kComparePrefix) {
    size_t rowLength = std::strlen(rowKey);
    if (rowLength < length) length = rowLength;
  }
  return std::strncmp(rowKey, key, length) == 0;
}

struct RowWindow {
  int first;
  int last;
};

// Widens from the key's position while rows agree with the key: the two
// rows next to the start are always taken, then rows up to and including
// the first one that does not agree.
RowWindow widenWindow(const LookupTable *table, const char *key, int position, int n,
                      int16_t compareType) {
  RowWindow window;
  int counter = 0;
  for (window.first = position; window.first >= 0; --window.first, ++counter)
    if (counter > 1 && !rowAgrees(table, window.first, key, n, compareType)) break;
  if (window.first < 0) window.first = 0;
  counter = 0;
  for (window.last = position + 1; window.last < table->rows; ++window.last, ++counter)
    if (counter > 1 && !rowAgrees(table, window.last, key, n, compareType)) break;
  if (window.last >= table->rows) window.last = table->rows - 1;
  return window;
}

RowWindow chooseWindow(const LookupTable *table, const char *key, int16_t windowLength,
                       int16_t compareType) {
  if (windowLength == 0 || !table->sorted || compareType == kCompareSuffix)
    return {0, table->rows - 1};
  PreparedKey prepared;
  prepareKey(table, key, &prepared);
  int position;
  searchSorted(table, prepared.text, &position);
  if (windowLength > 0) return widenWindow(table, prepared.text, position, windowLength, compareType);
  int half = -windowLength / 2;
  RowWindow window = {position - half, position + half};
  if (window.first < 0) window.first = 0;
  if (window.last > table->rows - 1) window.last = table->rows - 1;
  return window;
}

// Inserts a result after every result of the same or a higher score; a
// full list takes it only when it beats the last one.
void keepResult(LookupTable *table, float score, int row) {
  ProximityResult *results = table->results;
  int count = table->resultCount;
  if (count == kProximityMax) {
    if (score <= results[count - 1].score) return;
    --count;
  }
  int low = 0;
  int high = count;
  while (low < high) {
    int middle = low + (high - low) / 2;
    if (results[middle].score < score)
      high = middle;
    else
      low = middle + 1;
  }
  std::memmove(results + low + 1, results + low, static_cast<size_t>(count - low) * sizeof *results);
  results[low] = {score, static_cast<int16_t>(row)};
  table->resultCount = static_cast<int16_t>(count + 1);
}

int scoreWindow(LookupTable *table, const char *key, float threshold, RowWindow window,
                int16_t compareType) {
  table->resultState = kResultsNone;
  if (table->results == nullptr) {
    table->results = allocZeroed<ProximityResult>(kProximityMax);
    if (table->results == nullptr) return kTableNoMemory;
  }
  table->resultCount = 0;
  for (int row = window.first; row <= window.last; ++row) {
    float score = tblScore(tableKey(table, row), key, table->scoreMode, compareType);
    if (score >= threshold) keepResult(table, score, row);
  }
  table->resultCursor = 0;
  table->resultState = kResultsReady;
  return kTableOk;
}

}  // namespace

int tblFindRow(TableRegistry *registry, const char *tableName, const char *key, int searchMode,
               LookupTable **table, int *row) {
  if (key == nullptr || key[0] == '\0') return kTableBadArgument;
  int code = tblResolve(registry, tableName, table);
  return code != kTableOk ? code : tableFindRow(*table, key, searchMode, row);
}

int tableFindRow(LookupTable *table, const char *key, int searchMode, int *row) {
  if (key == nullptr || key[0] == '\0') return kTableBadArgument;
  PreparedKey prepared;
  prepareKey(table, key, &prepared);
  *row = table->sorted && searchMode != kSearchScan ? findSorted(table, prepared.text)
                                                    : scanRows(table, prepared.text);
  return *row < 0 ? kTableKeyNotFound : kTableOk;
}

int tblLookup(TableRegistry *registry, const char *tableName, int column, const char *key,
              char *out, size_t outSize, int searchMode) {
  if (key == nullptr || key[0] == '\0') return kTableBadArgument;
  LookupTable *table;
  int code = tblResolve(registry, tableName, &table);
  if (code != kTableOk) return code;
  if (column < 0 || column > table->columns) return kTableBadArgument;
  int row;
  code = tableFindRow(table, key, searchMode, &row);
  if (code == kTableKeyNotFound && outSize > 0) out[0] = '\0';
  if (code != kTableOk) return code;
  tableRowText(table, row, column, out, outSize);
  return kTableOk;
}

namespace {

bool validProximityArguments(const char *key, int16_t compareType) {
  return key != nullptr && key[0] != '\0' && compareType >= kCompareWhole && compareType <= kCompareSuffix;
}

}  // namespace

int tblProximity(TableRegistry *registry, const char *tableName, char *key, float threshold,
                 int16_t windowLength, int16_t compareType) {
  if (!validProximityArguments(key, compareType)) return kTableBadArgument;
  LookupTable *table;
  int code = tblResolve(registry, tableName, &table);
  return code != kTableOk ? code : tableProximity(table, key, threshold, windowLength, compareType);
}

int tableProximity(LookupTable *table, char *key, float threshold, int16_t windowLength,
                   int16_t compareType) {
  if (!validProximityArguments(key, compareType)) return kTableBadArgument;
  if (threshold < 1.0f) threshold = kDefaultProximityThreshold;
  if (table->caseMode == 'I' && table->scoreMode == 'C') strUpper(key);
  if (memoRecall(table, key, threshold, windowLength, compareType)) return kTableOk;
  RowWindow window = chooseWindow(table, key, windowLength, compareType);
  int code = scoreWindow(table, key, threshold, window, compareType);
  if (code == kTableOk) memoKeep(table, key, threshold, windowLength, compareType);
  return code;
}

int tblNextResultRow(TableRegistry *registry, const char *tableName, LookupTable **table, int *row,
                     float *score) {
  int code = tblResolve(registry, tableName, table);
  return code != kTableOk ? code : tableNextResultRow(*table, row, score);
}

int tableNextResultRow(LookupTable *table, int *row, float *score) {
  if (table->resultState != kResultsReady || table->resultCursor >= table->resultCount) {
    table->resultState = kResultsNone;
    return kTableNoResult;
  }
  const ProximityResult &result = table->results[table->resultCursor++];
  *row = result.row;
  *score = result.score;
  return kTableOk;
}

int tblNextResult(TableRegistry *registry, const char *tableName, char *out, size_t outSize,
                  float *score) {
  LookupTable *table;
  int row;
  int code = tblNextResultRow(registry, tableName, &table, &row, score);
  if (code == kTableOk) copyText(out, outSize, tableKey(table, row));
  return code;
}

}  // namespace vorn
