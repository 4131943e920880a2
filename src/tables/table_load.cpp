// Loading a table file: a pre-scan that reads the header and counts rows,
// columns and text, then a fill pass into one string pool and one array of
// cells, and the sort of the rows by their key.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/text.h"
#include "tables/table.h"
#include "tables/table_line.h"

namespace vorn {
namespace {

void startFormat(TableFormat *format, char defaultCaseMode) {
  // The zeroed counts matter: prescanTable adds to rows and poolSize and raises columns from 0.
  std::memset(format, 0, sizeof *format);
  format->keyColumn = 1;
  format->separator = ' ';
  format->sort = 'Y';
  format->comment = ';';
  format->compare = defaultCaseMode;
}

// Reads the header and counts the data lines, their widest field count and
// their text.
int prescanTable(TableLineReader *reader, const TableRegistry *registry, TableFormat *format) {
  char *fields[kTableMaxFields];
  for (;;) {
    // The comment character is read from format again for each line, so one set by the header
    // applies from the next line on.
    switch (readTableLine(reader, format->comment)) {
      case TableLineKind::kEnd:
        return format->rows == 0 || format->columns == 0 ? kTableNoData : kTableOk;
      case TableLineKind::kReadError:
        return kTableCannotOpen;
      case TableLineKind::kHeader:
        if (applyTableHeader(reader->line, registry->attributeNames, format) != kTableOk)
          return kTableBadFormat;
        // This continues the outer loop, while the break under kData merely leaves the switch and
        // reaches the counting below.
        continue;
      case TableLineKind::kSkip:
        continue;
      case TableLineKind::kData:
        break;
    }
    // Testing before the increment keeps rows within int16_t, whose largest value is 32767.
    if (format->rows == kTableMaxRows) return kTableTooLarge;
    ++format->rows;
    int count;
    int code = splitTableLine(reader->line, format->separator, format->comment, fields, &count);
    if (code != kTableOk) return code;
    if (count > format->columns) format->columns = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
      // Fields "AB" and "C" add 3 and 2, so poolSize grows by 5.
      format->poolSize += static_cast<int32_t>(std::strlen(fields[i])) + 1;
      // With the limit of 65535 and fields starting at offset 1, the last field starts at 65535 at
      // the latest, which still fits a 16-bit cell.
      if (format->poolSize > kTablePoolMax) return kTableTooLarge;
    }
  }
}

// Stores one data line as the next row.  A line that does not fit what the
// pre-scan counted means the file changed between the passes: 8.
int fillRow(const TableFormat &format, bool upperCase, char *line, LookupTable *table, int row,
            int32_t *poolUsed) {
  char *fields[kTableMaxFields];
  int count;
  if (splitTableLine(line, format.separator, format.comment, fields, &count) != kTableOk ||
      row >= table->rows || count > table->columns)
    return kTableNoData;
  // Cells past the line's last field keep the 0 they were allocated with and so read as the empty
  // string at offset 0.
  uint16_t *cells = table->cells + static_cast<size_t>(row) * table->columns;
  for (int i = 0; i < count; ++i) {
    int32_t length = static_cast<int32_t>(std::strlen(fields[i]));
    // The extra 1 stands for the byte at offset 0. With a poolSize of 5, "AB" takes offsets 1 to 3
    // and "C" 4 to 5; the check for "C" is 4 + 1 + 1 against 6 and passes, while one more field
    // would fail.
    if (*poolUsed + length + 1 > format.poolSize + 1) return kTableNoData;
    char *text = table->pool + *poolUsed;
    std::memcpy(text, fields[i], static_cast<size_t>(length) + 1);
    // Each field is converted, not just the key, so the original case of the other columns is lost
    // as well.
    if (upperCase) strUpper(text);
    cells[i] = static_cast<uint16_t>(*poolUsed);
    *poolUsed += length + 1;
  }
  return kTableOk;
}

int fillTable(void *stream, const TableFormat &format, LookupTable *table) {
  // The pre-scan has read the stream to its end, so the second pass must go back to the start. The
  // reader is set up anew too, so that the header line is recognised again and passed over instead
  // of being stored as data.
  if (cbFseek(stream, 0, 0) != 0) return kTableCannotOpen;
  TableLineReader reader;
  startTableLines(&reader, stream);
  bool upperCase = format.compare == 'U' || format.compare == 'I';
  int32_t poolUsed = 1;
  int row = 0;
  for (;;) {
    TableLineKind kind = readTableLine(&reader, format.comment);
    // Fewer rows than counted would leave blank rows at the end of the table, so that is an error
    // as well.
    if (kind == TableLineKind::kEnd) return row == table->rows ? kTableOk : kTableNoData;
    if (kind == TableLineKind::kReadError) return kTableCannotOpen;
    if (kind != TableLineKind::kData) continue;
    int code = fillRow(format, upperCase, reader.line, table, row, &poolUsed);
    if (code != kTableOk) return code;
    ++row;
  }
}

int compareRowKeys(const LookupTable *table, int a, int b) {
  return std::strcmp(tableKey(table, a), tableKey(table, b));
}

// Swapping the offsets is enough; the texts stay where they are in the pool.
void swapRows(LookupTable *table, int a, int b) {
  uint16_t *rowA = table->cells + static_cast<size_t>(a) * table->columns;
  uint16_t *rowB = table->cells + static_cast<size_t>(b) * table->columns;
  for (int i = 0; i < table->columns; ++i) {
    uint16_t cell = rowA[i];
    rowA[i] = rowB[i];
    rowB[i] = cell;
  }
}

// Restores the heap below root, where a parent's key is no smaller than its children's. Rows from
// end on are outside the heap and stay untouched.
void siftDown(LookupTable *table, int root, int end) {
  for (;;) {
    int child = 2 * root + 1;
    if (child >= end) return;
    if (child + 1 < end && compareRowKeys(table, child, child + 1) < 0) ++child;
    if (compareRowKeys(table, root, child) >= 0) return;
    swapRows(table, root, child);
    root = child;
  }
}

// Heapsort of whole rows into ascending byte order of the key column.
void sortRows(LookupTable *table) {
  int rows = table->rows;
  // rows / 2 - 1 is the last row with a child: with 5 rows that is row 1, whose children are 3 and
  // 4. A single row gives -1 and skips the loop.
  for (int root = rows / 2 - 1; root >= 0; --root) siftDown(table, root, rows);
  // The largest key of the heap stands at row 0 and moves to the end of the shrinking range. Rows
  // with equal keys may leave their file order.
  for (int end = rows - 1; end > 0; --end) {
    swapRows(table, 0, end);
    siftDown(table, 0, end);
  }
}

// The table record with its pool and cells, set up from the pre-scan.
LookupTable *newTable(const char *tableName, const TableFormat &format) {
  // The zeroed record lets tblFreeTable take it when only one of the two allocations below
  // succeeds.
  LookupTable *table = allocZeroed<LookupTable>();
  if (table == nullptr) return nullptr;
  // The fields need poolSize bytes and the empty string at offset 0 one more; the last byte is
  // spare.
  table->pool = static_cast<char *>(cbMalloc(static_cast<size_t>(format.poolSize) + 2));
  table->cells = allocZeroed<uint16_t>(static_cast<size_t>(format.rows) * format.columns);
  if (table->pool == nullptr || table->cells == nullptr) {
    tblFreeTable(table);
    return nullptr;
  }
  table->pool[0] = '\0';
  copyText(table->name, sizeof table->name, tableName);
  table->columns = format.columns;
  table->rows = format.rows;
  table->keyColumn = static_cast<int16_t>(format.keyColumn - 1);
  // COMPARE=O is split in two: case mode 'I' and score mode 'O'. The other modes are kept as they
  // are, with score mode 'C'.
  table->caseMode = format.compare == 'O' ? 'I' : format.compare;
  table->scoreMode = format.compare == 'O' ? 'O' : 'C';
  table->resultState = kResultsNone;
  return table;
}

int readTableFile(void *stream, const TableRegistry *registry, const char *tableName,
                  char defaultCaseMode, LookupTable **loaded, TableFormat *format) {
  TableLineReader reader;
  startTableLines(&reader, stream);
  startFormat(format, defaultCaseMode);
  int code = prescanTable(&reader, registry, format);
  if (code != kTableOk) return code;
  // This has to wait for the pre-scan, which finds the widest line: KEY 3 is invalid if no line
  // has more than two fields. tableKey relies on the check when it indexes the cells.
  if (format->keyColumn < 1 || format->keyColumn > format->columns) return kTableBadFormat;
  LookupTable *table = newTable(tableName, *format);
  if (table == nullptr) return kTableNoMemory;
  code = fillTable(stream, *format, table);
  // The table is in no registry list yet, so it can be released directly.
  if (code != kTableOk) {
    tblFreeTable(table);
    return code;
  }
  *loaded = table;
  return kTableOk;
}

int loadTable(TableRegistry *registry, const char *tableName, const char *fileName,
              char defaultCaseMode, bool keepFileOrder) {
  size_t nameLength = std::strlen(tableName);
  if (nameLength == 0 || nameLength > kTableNameMax) return kTableBadArgument;
  // The file is not opened in this case, so a different fileName or case mode has no effect on the
  // loaded table.
  if (tblFindExact(registry, tableName) != nullptr) return kTableOk;
  char path[kTableFileNameMax + 1];
  if (fileName == nullptr || fileName[0] == '\0') {
    std::memcpy(path, tableName, nameLength);
    // Five bytes take the NUL along. The longest name of 99 characters makes 104 bytes, well
    // within path.
    std::memcpy(path + nameLength, ".tbl", 5);
  } else if (copyText(path, sizeof path, fileName) < std::strlen(fileName)) {
    // A shortened path could name some other file, so it is refused before opening.
    return kTableCannotOpen;
  }
  void *stream = cbFopen(path, "r");
  if (stream == nullptr) return kTableCannotOpen;
  LookupTable *table = nullptr;
  TableFormat format;
  int code = readTableFile(stream, registry, tableName, defaultCaseMode, &table, &format);
  cbFclose(stream);
  if (code != kTableOk) return code;
  // Linking comes after the last step that can fail, so a failed load leaves the list, the cache
  // and the change count as they were.
  table->next = registry->tables;
  registry->tables = table;
  // A name that differs from the cached one only in case now resolves to
  // this newer table.
  registry->cachedName[0] = '\0';
  registry->cachedTable = nullptr;
  // Kept tables lapse on a load too, as the new table may now be the one their name resolves to.
  ++registry->changes;
  // 'S' marks the rows as sorted without sorting them, 'N' as unsorted. 'Y' is sorted below,
  // unless file order is asked for, which takes the mark back.
  table->sorted = format.sort != 'N';
  if (format.sort == 'Y') {
    if (keepFileOrder)
      table->sorted = 0;
    else
      sortRows(table);
  }
  return kTableOk;
}

}  // namespace

int tblLoad(TableRegistry *registry, const char *tableName, const char *fileName,
            char defaultCaseMode) {
  return loadTable(registry, tableName, fileName, defaultCaseMode, false);
}

int tblLoadInFileOrder(TableRegistry *registry, const char *tableName, const char *fileName,
                       char defaultCaseMode) {
  return loadTable(registry, tableName, fileName, defaultCaseMode, true);
}

}  // namespace vorn
