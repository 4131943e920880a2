// Loading a match-key dictionary: the file is read as a lookup table, its
// rows are checked and become the field definitions, in file order, and
// the table is dropped again.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/export.h"
#include "frame/memory.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"

namespace vorn {
namespace {

// Turns the rows of a table into a dictionary in two passes, so that nothing is built from a row
// that has not been checked. mkDictLoad refuses names already in use, loads the table and has
// checkEntries validate the rows and add up the record length. buildDictionary then allocates the
// record and the field array from those totals and lays the fields side by side without gaps. The
// finished dictionary goes to the head of the context's list, and the table is unloaded whether or
// not the rows passed.
constexpr int kDictionaryColumns = 4;  // name, type, length, missing-value type

// One row of the dictionary table, as read.
struct FieldEntry {
  const char *name;
  const char *type;
  const char *length;
  const char *missingType;
};

FieldEntry entryOfRow(const LookupTable *table, int row) {
  return {tableCell(table, row, 0), tableCell(table, row, 1), tableCell(table, row, 2),
          tableCell(table, row, 3)};
}

// The test for an empty text is needed because strchr also finds the terminating null of its list.
// Only one-character texts pass, and lower-case letters are refused.
bool isMissingType(const char *text) {
  return text[0] != '\0' && text[1] == '\0' && std::strchr("SZNX9", text[0]) != nullptr;
}

// Checks one entry; adds its length to *total.  Match-key codes.
int32_t checkEntry(const FieldEntry &entry, int32_t *total) {
  size_t nameLength = std::strlen(entry.name);
  size_t typeLength = std::strlen(entry.type);
  if (nameLength == 0 || nameLength > kFieldNameMax || typeLength > 2) return kMkEntryInvalid;
  // An empty type fails here too, since its first character is the terminator.
  if (entry.type[0] != 'N' && entry.type[0] != 'M' && entry.type[0] != 'C') return kMkEntryInvalid;
  if (!isMissingType(entry.missingType)) return kMkEntryInvalid;
  // With the first letter known to be N, M or C, a second letter is accepted only in NS and MN; CN
  // or NN is refused.
  if (typeLength == 2 && std::strcmp(entry.type, "NS") != 0 && std::strcmp(entry.type, "MN") != 0)
    return kMkEntryInvalid;
  int length = parseDecimal(entry.length, 4);
  if (length < 1 || length > kFieldLengthMax) return kMkEntryInvalid;
  // This follows the general range test, so an MN field of length 3 gets the code of its own,
  // while one of length 0 is reported as an invalid entry.
  if (std::strcmp(entry.type, "MN") == 0 && length < kNumericNameMinLength)
    return kMkNumericNameShort;
  // The sum is tested before it is stored, which keeps offsets and the record length within
  // int16_t. With 32600 characters used, a field of 167 still fits (32767) and one of 168 is
  // refused.
  if (*total + length > kRecordLengthMax) return kMkEntryInvalid;
  *total += length;
  return kMkOk;
}

int32_t checkEntries(const LookupTable *table, int32_t *recordLength) {
  if (table->columns < kDictionaryColumns) return kMkEntryInvalid;
  *recordLength = 0;
  for (int row = 0; row < table->rows; ++row) {
    int32_t code = checkEntry(entryOfRow(table, row), recordLength);
    if (code != kMkOk) return code;
  }
  return kMkOk;
}

void fillField(const FieldEntry &entry, int16_t offset, MatchKeyField *field) {
  copyText(field->name, sizeof field->name, entry.name);
  field->offset = offset;
  field->length = static_cast<int16_t>(parseDecimal(entry.length, 4));
  field->type = entry.type[0] == 'C' || entry.type[0] == 'N' ? entry.type[0] : 'M';
  // For a one-letter type this reads the terminator, which gives the subtype 0.
  field->subtype = entry.type[1];
  field->suppressZeros = std::strcmp(entry.type, "NS") == 0;
  field->numericName = std::strcmp(entry.type, "MN") == 0;
  field->missingType = static_cast<char>(toUpperChar(static_cast<unsigned char>(entry.missingType[0])));
}

// The dictionary record with its blank record and its fields.
MatchKeyDictionary *buildDictionary(const char *dictName, const LookupTable *table,
                                    int32_t recordLength) {
  MatchKeyDictionary *dictionary = allocZeroed<MatchKeyDictionary>();
  if (dictionary == nullptr) return nullptr;
  dictionary->record = static_cast<char *>(cbMalloc(static_cast<size_t>(recordLength)));
  dictionary->fields = allocZeroed<MatchKeyField>(static_cast<size_t>(table->rows));
  // Either allocation failing gives up the whole dictionary, so a caller gets a complete one or
  // null.
  if (dictionary->record == nullptr || dictionary->fields == nullptr) {
    cbFree(dictionary->record);
    cbFree(dictionary->fields);
    cbFree(dictionary);
    return nullptr;
  }
  copyText(dictionary->name, sizeof dictionary->name, dictName);
  dictionary->fieldCount = table->rows;
  dictionary->recordLength = static_cast<int16_t>(recordLength);
  std::memset(dictionary->record, ' ', static_cast<size_t>(recordLength));
  // Each field starts where the one before it ends: lengths 4, 10 and 2 give offsets 0, 4 and 14.
  int16_t offset = 0;
  for (int row = 0; row < table->rows; ++row) {
    fillField(entryOfRow(table, row), offset, &dictionary->fields[row]);
    offset = static_cast<int16_t>(offset + dictionary->fields[row].length);
  }
  return dictionary;
}

int32_t loadCodeOfTable(int code) {
  if (code == kTableCannotOpen) return kMkFileNotFound;
  if (code == kTableNoMemory) return kMkNoMemory;
  return kMkEntryInvalid;
}

}  // namespace

int32_t mkDictLoad(MatchKeyContext *context, const char *dictName, const char *tableName,
                   const char *fileName) {
  if (context == nullptr || dictName == nullptr) return kMkNameInvalid;
  size_t nameLength = std::strlen(dictName);
  if (nameLength == 0 || nameLength > kDictNameMax) return kMkNameInvalid;
  MatchKeyDictionary *existing;
  // Success is the bad outcome here: the name, compared without regard to case, is already loaded.
  if (mkResolve(context, dictName, &existing) == kMkOk) return kMkNameUsed;
  if (tableName == nullptr || tableName[0] == '\0') tableName = dictName;
  // The file is read into a table of this name that is dropped afterwards:
  // a table already loaded under it belongs to someone else.
  if (tblFindExact(context->registry, tableName) != nullptr) return kMkNameUsed;

  int code = tblLoadInFileOrder(context->registry, tableName, fileName, 'I');
  LookupTable *table = nullptr;
  if (code == kTableOk) code = tblResolve(context->registry, tableName, &table);
  if (code != kTableOk) return loadCodeOfTable(code);

  // Left unset when the table has too few columns, so it may be read only after checkEntries
  // returns kMkOk.
  int32_t recordLength;
  int32_t result = checkEntries(table, &recordLength);
  if (result == kMkOk) {
    MatchKeyDictionary *dictionary = buildDictionary(dictName, table, recordLength);
    if (dictionary != nullptr) {
      dictionary->next = context->dictionaries;
      context->dictionaries = dictionary;
    } else {
      result = kMkNoMemory;
    }
  }
  // Must come after buildDictionary, which still reads the cells of the table.
  tblUnload(context->registry, tableName);
  return result;
}

}  // namespace vorn

VORN_API int32_t VORN_mkDictLoad(VORN_MatchKeyContext *context, const char *dictName,
                                 const char *tableName, const char *fileName) {
  return vorn::mkDictLoad(context, dictName, tableName, fileName);
}
