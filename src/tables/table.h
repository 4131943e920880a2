// Lookup tables: text table files with an optional "\FORMAT\" header line,
// loaded into a registry under a table name and read by row and column.
// Every loaded table is one string pool and one flat array of 16-bit
// offsets into it, row after row.
#ifndef VORN_TABLES_TABLE_H
#define VORN_TABLES_TABLE_H

#include <cstddef>
#include <cstdint>

namespace vorn {

// The codes of the table operations (callers translate them into their
// own family's codes).
enum TableCode : int {
  kTableOk = 0,           // also: loading a name that is already loaded
  kTableCannotOpen = 1,   // the file cannot be opened or read; tblUnload: no such table
  kTableBadFormat = 2,    // the "\FORMAT\" line is invalid
  kTableNoMemory = 3,
  kTableTooLarge = 4,     // more than 50 fields, 32767 rows or 65535 bytes of text
  kTableKeyNotFound = 5,
  kTableBadArgument = 6,  // row, column or key out of range or empty
  kTableNoResult = 7,     // no further proximity result
  kTableNoData = 8,       // no data line, no field, or a misplaced quote
};

constexpr int kTableNameMax = 99;       // characters of a table name
constexpr int kTableFileNameMax = 255;  // characters of a file name
constexpr int kTableLineSize = 254;     // a line is read 253 characters at a time
constexpr int kTableMaxFields = 50;     // fields of one data line
constexpr int kTableMaxRows = 32767;
constexpr int32_t kTablePoolMax = 65535;  // bytes of field text, each with its NUL
constexpr int kTableKeyMax = 255;       // characters of a search key
// Room for any field, or any whole row joined by backslashes, and a NUL:
// a row comes from one line read, so it holds at most 253 characters and
// 49 backslashes.
constexpr size_t kTableRowTextSize = 320;
constexpr int kProximityMax = 200;      // proximity results kept per table

// The settings of the header line, and the counts of the pre-scan.
struct TableFormat {
  int keyColumn;       // KEY, from 1
  char separator;      // SEP
  char sort;           // SORT: 'Y' sort at load, 'N' file order (scan), 'S' already sorted
  char comment;        // COMMENT
  char compare;        // COMPARE: 'O', 'I', 'U', 'C', or the caller's default
  int16_t columns;     // the most fields on any data line
  int16_t rows;        // data lines
  int32_t poolSize;    // sum over all fields of their length plus one
};

struct ProximityMemo;
struct ClassMemo;
struct ConvertMemo;

struct ProximityResult {
  float score;
  int16_t row;  // from 0
};

// The state word of the proximity results.
constexpr int16_t kResultsReady = 0;
constexpr int16_t kResultsNone = 7;

struct LookupTable {
  char name[kTableNameMax + 1];
  LookupTable *next;
  int16_t columns;
  int16_t rows;
  int16_t keyColumn;   // from 0
  int16_t sorted;      // 1: rows in ascending byte order of the key column
  char *pool;          // offset 0 is the empty string; fields from offset 1
  uint16_t *cells;     // rows * columns offsets into pool
  char caseMode;       // 'C', 'U', 'I' (also for COMPARE=O), or 0 (as 'C')
  char scoreMode;      // 'O' when COMPARE was O, otherwise 'C'
  int16_t resultState;  // kResultsReady or kResultsNone
  int16_t resultCursor;
  int16_t resultCount;
  ProximityResult *results;  // kProximityMax entries, allocated at first use
  ProximityMemo *memo;       // earlier searches and their results, allocated at first use
  int32_t *keyIndex;         // sorted tables: row + 1 by hash of the key, 0 empty (key_index.h)
  int32_t keyIndexSize;      // slots of keyIndex, a power of two
  ClassMemo *classMemo;      // the tokenizer's classes of words (tokenizer/class_memo.h), at first use
  ConvertMemo *convertMemo;  // the rows of conversions (standardizer/runtime/convert_memo.h), at first use
};

struct TableRegistry {
  LookupTable *tables;  // newest first
  const char *attributeNames[5];  // "KEY", "SEP", "SORT", "COMMENT", "COMPARE"
  char cachedName[kTableNameMax + 1];  // empty when the cache is invalid
  LookupTable *cachedTable;
  uint32_t changes;  // tables loaded and unloaded so far
};

// A table resolved once by name, which holds as long as the registry
// loads and unloads nothing: a caller keeps it beside the name.
struct KeptTable {
  LookupTable *table;  // null: none kept
  uint32_t changes;    // the registry's changes when it was kept
};

// A new empty registry: 0, or 1 when memory runs out.
int tblCreateRegistry(TableRegistry **registry);
// Releases every table and then the registry (null does nothing).
void tblFreeAll(TableRegistry *registry);

// Loads fileName (empty: tableName with ".tbl") under tableName.
// defaultCaseMode is 'I', 'U', 'C' or 0, used when the header gives no
// COMPARE.  A table of that exact name already loaded: 0, nothing changes.
int tblLoad(TableRegistry *registry, const char *tableName, const char *fileName,
            char defaultCaseMode);
// As tblLoad, but the rows stay in file order whatever SORT says; the
// table counts as sorted only when SORT is S.  For tables whose row order
// carries meaning, such as dictionaries.
int tblLoadInFileOrder(TableRegistry *registry, const char *tableName, const char *fileName,
                       char defaultCaseMode);

// The table of exactly that name (case-sensitive, as tblLoad compares), or null.
LookupTable *tblFindExact(const TableRegistry *registry, const char *tableName);

// The table of that name (case-blind), through the one-entry cache;
// loads tableName.tbl with default case mode 0 when none is loaded.
int tblResolve(TableRegistry *registry, const char *tableName, LookupTable **table);

// The kept table while the registry is as it was when it was kept, or null.
inline LookupTable *keptTable(const TableRegistry *registry, const KeptTable &kept) {
  return kept.table != nullptr && kept.changes == registry->changes ? kept.table : nullptr;
}
// Keeps the table of that name when it is loaded; never loads one.
void keepTable(TableRegistry *registry, const char *tableName, KeptTable *kept);

// Row from 1 to rows, column from 1 to columns; column 0 gives the whole
// row joined by backslashes.  The text is cut to fit outSize (which
// kTableRowTextSize always satisfies).  6 for a row or column out of range.
int tblGetField(TableRegistry *registry, const char *tableName, int row, int column, char *out,
                size_t outSize);

// Copies column (from 1; 0: the whole row joined by backslashes) of row
// (from 0) into out, cut to outSize.  The caller checks the range.
void tableRowText(const LookupTable *table, int row, int column, char *out, size_t outSize);

// Releases one table that is in no registry list (null does nothing).
void tblFreeTable(LookupTable *table);

// Removes and releases the first table of that name (case-blind) and
// empties the cache; 1 when there is none.
int tblUnload(TableRegistry *registry, const char *tableName);

// The text of a cell of a resolved table (row and column from 0).
inline const char *tableCell(const LookupTable *table, int row, int column) {
  return table->pool + table->cells[static_cast<size_t>(row) * table->columns + column];
}
inline const char *tableKey(const LookupTable *table, int row) {
  return tableCell(table, row, table->keyColumn);
}

}  // namespace vorn

#endif
