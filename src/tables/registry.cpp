// The table registry: creating and releasing it, resolving a table name
// through the one-entry cache, reading fields and unloading tables.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/text.h"
#include "tables/table.h"

namespace vorn {
namespace {

const char *const kAttributeNames[5] = {"KEY", "SEP", "SORT", "COMMENT", "COMPARE"};

// tblResolve tests cachedName before it uses cachedTable, so the empty name alone turns the cache
// off.
void forgetCache(TableRegistry *registry) {
  registry->cachedName[0] = '\0';
  registry->cachedTable = nullptr;
}

// Newest tables come first, so when "Names" and then "NAMES" are loaded, either spelling finds
// "NAMES".
LookupTable *findTable(const TableRegistry *registry, const char *tableName) {
  for (LookupTable *table = registry->tables; table != nullptr; table = table->next)
    if (strCmpNoCase(table->name, tableName) == 0) return table;
  return nullptr;
}

// Appends text to out, never past outSize - 1 characters.
void appendCut(char *out, size_t outSize, size_t *used, const char *text) {
  *used += copyText(out + *used, outSize - *used, text);
}

}  // namespace

int tblCreateRegistry(TableRegistry **registry) {
  TableRegistry *created = allocZeroed<TableRegistry>();
  if (created == nullptr) return 1;
  for (int i = 0; i < 5; ++i) created->attributeNames[i] = kAttributeNames[i];
  *registry = created;
  return 0;
}

// For column 0, the cells "A", "B" and an empty third one give "A\B\": a row with fewer fields
// than the table has columns still gets its separators.
void tableRowText(const LookupTable *table, int row, int column, char *out, size_t outSize) {
  if (column > 0) {
    copyText(out, outSize, tableCell(table, row, column - 1));
    return;
  }
  size_t used = 0;
  out[0] = '\0';
  for (int i = 0; i < table->columns; ++i) {
    if (i > 0) appendCut(out, outSize, &used, "\\");
    appendCut(out, outSize, &used, tableCell(table, row, i));
  }
}

// Members may still be null: newTable calls this for a half-built table, and the results and memos
// are allocated at first use. The table must be unlinked first, since its list neighbours are not
// touched.
void tblFreeTable(LookupTable *table) {
  if (table == nullptr) return;
  cbFree(table->results);
  cbFree(table->memo);
  cbFree(table->classMemo);
  cbFree(table->convertMemo);
  cbFree(table->keyIndex);
  cbFree(table->pool);
  cbFree(table->cells);
  cbFree(table);
}

void tblFreeAll(TableRegistry *registry) {
  if (registry == nullptr) return;
  while (LookupTable *table = registry->tables) {
    // The head moves on before the table is released, because next lies inside the released
    // memory.
    registry->tables = table->next;
    tblFreeTable(table);
  }
  cbFree(registry);
}

LookupTable *tblFindExact(const TableRegistry *registry, const char *tableName) {
  for (LookupTable *table = registry->tables; table != nullptr; table = table->next)
    if (std::strcmp(table->name, tableName) == 0) return table;
  return nullptr;
}

int tblResolve(TableRegistry *registry, const char *tableName, LookupTable **table) {
  if (registry->cachedName[0] != '\0' && strCmpNoCase(registry->cachedName, tableName) == 0) {
    *table = registry->cachedTable;
    return kTableOk;
  }
  LookupTable *found = findTable(registry, tableName);
  if (found == nullptr) {
    // A successful load puts the new table at the head of the list, which is where found is then
    // taken from. tblLoad's early success for a name already loaded cannot occur here, since
    // findTable has just ruled out that name in any case.
    int code = tblLoad(registry, tableName, "", 0);
    if (code != kTableOk) return code;
    found = registry->tables;
  }
  // The cache is filled after the load, because loading a table empties it.
  copyText(registry->cachedName, sizeof registry->cachedName, tableName);
  registry->cachedTable = found;
  *table = found;
  return kTableOk;
}

void keepTable(TableRegistry *registry, const char *tableName, KeptTable *kept) {
  // When no such table is loaded, found is null and keptTable gives null for it.
  LookupTable *found = findTable(registry, tableName);
  *kept = {found, registry->changes};
}

int tblGetField(TableRegistry *registry, const char *tableName, int row, int column, char *out,
                size_t outSize) {
  LookupTable *table;
  int code = tblResolve(registry, tableName, &table);
  if (code != kTableOk) return code;
  // Rows count from 1 here and from 0 in tableRowText, so row 1 is passed on as 0. Column 0 is let
  // through because it asks for the whole row.
  if (row < 1 || row > table->rows || column < 0 || column > table->columns)
    return kTableBadArgument;
  tableRowText(table, row - 1, column, out, outSize);
  return kTableOk;
}

int tblUnload(TableRegistry *registry, const char *tableName) {
  // link points at the pointer that leads to the table, be it the list head or a next field, so
  // removing the first table needs no case of its own.
  for (LookupTable **link = &registry->tables; *link != nullptr; link = &(*link)->next) {
    LookupTable *table = *link;
    if (strCmpNoCase(table->name, tableName) != 0) continue;
    *link = table->next;
    tblFreeTable(table);
    // The cache goes whichever table it held; otherwise cachedTable could point at released
    // memory. The raised change count does the same for each KeptTable, which keptTable then
    // refuses.
    forgetCache(registry);
    ++registry->changes;
    return kTableOk;
  }
  return kTableCannotOpen;
}

}  // namespace vorn
