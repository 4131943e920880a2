// Loading a match-key dictionary: the file is read as a lookup table, its
// rows are checked and become the field definitions, in file order, and
// the table is dropped again.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"

namespace vorn {
namespace {

// Builds a dictionary in two passes over a temporary lookup table: checkEntries validates the rows
// and adds up the record length, then buildDictionary allocates the record and fields and fills
// them. The second pass does no checking of its own and relies on the first. Only a complete
// dictionary is linked into the context, so a failed load adds none. The table must stay loaded
// until both passes are done, because each reads its cells.
constexpr int kDictionaryColumns = 4;  // name, type, length, missing-value type

// One row of the dictionary table, as read.
struct FieldEntry {
  const char *name;
  const char *type;
  const char *length;
  const char *missingType;
};

// Reads columns 0 to 3 without a test, so checkEntries must have confirmed the column count first.
FieldEntry entryOfRow(const LookupTable *table, int row) {
  return {tableCell(table, row, 0), tableCell(table, row, 1), tableCell(table, row, 2),
          tableCell(table, row, 3)};
}

// Takes exactly one character, in upper case; the empty text is ruled out first because strchr
// would match the terminator.
bool isMissingType(const char *text) {
  return text[0] != '\0' && text[1] == '\0' && std::strchr("SZNX9", text[0]) != nullptr;
}

// What makes an entry invalid: the code and, for the message, the reason.
int32_t invalidEntry(const char **problem, const char *reason) {
  *problem = reason;
  return kMkEntryInvalid;
}

// Checks one entry; adds its length to *total.  Match-key codes.
int32_t checkEntry(const FieldEntry &entry, int32_t *total, const char **problem) {
  static_assert(kFieldNameMax == 2 && kFieldLengthMax == 256 && kRecordLengthMax == 32767,
                "the reasons below name the limits");
  size_t nameLength = std::strlen(entry.name);
  size_t typeLength = std::strlen(entry.type);
  if (nameLength == 0 || nameLength > kFieldNameMax) return invalidEntry(problem, "the name needs 1 or 2 characters");
  // The length test keeps an empty type away from strchr, which would find the terminator and
  // accept it; it falls to the two comparisons and fails there.
  bool knownType = typeLength == 1 ? std::strchr("NMC", entry.type[0]) != nullptr
                                   : std::strcmp(entry.type, "NS") == 0 || std::strcmp(entry.type, "MN") == 0;
  if (!knownType) return invalidEntry(problem, "the type is not C, N, M, NS or MN");
  if (!isMissingType(entry.missingType)) return invalidEntry(problem, "the missing-value type is not S, Z, N, X or 9");
  int length = parseDecimal(entry.length, 4);
  if (length < 1 || length > kFieldLengthMax) return invalidEntry(problem, "the length is not a number from 1 to 256");
  // This case has a code of its own and sets no reason, so checkEntries returns it without
  // printing a message.
  if (std::strcmp(entry.type, "MN") == 0 && length < kNumericNameMinLength)
    return kMkNumericNameShort;
  // Tested before the length is added, so the total never passes the limit: 127 fields of 256 make
  // 32512, and one more may have at most 255. The limit lets offsets and the record length fit in
  // int16_t.
  if (*total + length > kRecordLengthMax) return invalidEntry(problem, "the record grows past 32767 characters");
  *total += length;
  return kMkOk;
}

// Stops at the first bad row, so one load reports at most one entry. Entries are numbered from 1
// in the message, counting table rows.
int32_t checkEntries(const LookupTable *table, const char *fileName, int32_t *recordLength) {
  if (table->columns < kDictionaryColumns) {
    msgPrintShort("Match key dictionary %s: every entry needs a name, a type, a length and a missing-value type\n",
                  fileName);
    return kMkEntryInvalid;
  }
  *recordLength = 0;
  for (int row = 0; row < table->rows; ++row) {
    const char *problem = nullptr;
    int32_t code = checkEntry(entryOfRow(table, row), recordLength, &problem);
    if (problem != nullptr) msgPrintShort("Match key dictionary %s, entry %d: %s\n", fileName, row + 1, problem);
    if (code != kMkOk) return code;
  }
  return kMkOk;
}

void fillField(const FieldEntry &entry, int16_t offset, MatchKeyField *field) {
  copyText(field->name, sizeof field->name, entry.name);
  field->offset = offset;
  field->length = static_cast<int16_t>(parseDecimal(entry.length, 4));
  // The two-letter types are split up here: NS becomes type N with suppressZeros, MN becomes type
  // M with numericName. The subtype holds the second letter, or '\0' for a one-letter type.
  field->type = entry.type[0] == 'C' || entry.type[0] == 'N' ? entry.type[0] : 'M';
  field->subtype = entry.type[1];
  field->suppressZeros = std::strcmp(entry.type, "NS") == 0;
  field->numericName = std::strcmp(entry.type, "MN") == 0;
  field->missingType = static_cast<char>(toUpperChar(static_cast<unsigned char>(entry.missingType[0])));
}

// The dictionary record with its blank record and its fields.
MatchKeyDictionary *buildDictionary(const char *dictName, const LookupTable *table,
                                    int32_t recordLength) {
  // Zeroed memory leaves the pointers not yet set as null, so mkFreeDictionary can be given a
  // partly built dictionary.
  MatchKeyDictionary *dictionary = allocZeroed<MatchKeyDictionary>();
  if (dictionary == nullptr) return nullptr;
  // Exactly recordLength characters, all blanks at first and with no terminator, so the record
  // must be handled by length and not as a C string.
  dictionary->record = static_cast<char *>(cbMalloc(static_cast<size_t>(recordLength)));
  dictionary->fields = allocZeroed<MatchKeyField>(static_cast<size_t>(table->rows));
  if (dictionary->record == nullptr || dictionary->fields == nullptr) {
    mkFreeDictionary(dictionary);
    return nullptr;
  }
  copyText(dictionary->name, sizeof dictionary->name, dictName);
  dictionary->fieldCount = table->rows;
  dictionary->recordLength = static_cast<int16_t>(recordLength);
  std::memset(dictionary->record, ' ', static_cast<size_t>(recordLength));
  int16_t offset = 0;
  for (int row = 0; row < table->rows; ++row) {
    fillField(entryOfRow(table, row), offset, &dictionary->fields[row]);
    // Fields lie back to back: lengths 2, 10 and 4 give the offsets 0, 2 and 12 in a record of 16.
    offset = static_cast<int16_t>(offset + dictionary->fields[row].length);
  }
  // Has to follow the loop and the setting of fieldCount, because the index is built from the
  // stored names.
  if (!mkIndexFields(dictionary)) {
    mkFreeDictionary(dictionary);
    return nullptr;
  }
  return dictionary;
}

// Translates a table code into a match-key code. A file that cannot be opened and a lack of memory
// have codes of their own and print nothing; the other failures share kMkEntryInvalid, so the
// printed reason is what tells them apart.
int32_t loadCodeOfTable(int code, const char *fileName) {
  static_assert(kTableNameMax == 99, "the reason below names the longest table name");
  if (code == kTableCannotOpen) return kMkFileNotFound;
  if (code == kTableNoMemory) return kMkNoMemory;
  const char *reason = code == kTableBadFormat     ? "its \\FORMAT\\ line is invalid"
                       : code == kTableTooLarge    ? "it is too large for a table"
                       : code == kTableBadArgument ? "the table name is longer than 99 characters"
                                                   : "it holds no entries, or a quote is misplaced";
  msgPrintShort("Match key dictionary %s cannot be read: %s\n", fileName, reason);
  return kMkEntryInvalid;
}

}  // namespace

int32_t mkDictLoad(MatchKeyContext *context, const char *dictName, const char *tableName,
                   const char *fileName) {
  if (context == nullptr || dictName == nullptr) return kMkNameInvalid;
  size_t nameLength = std::strlen(dictName);
  if (nameLength == 0 || nameLength > kDictNameMax) return kMkNameInvalid;
  MatchKeyDictionary *existing;
  // Success is the bad case here: the name already resolves, in whatever case it was written.
  if (mkResolve(context, dictName, &existing) == kMkOk) return kMkNameUsed;
  if (tableName == nullptr || tableName[0] == '\0') tableName = dictName;
  // The file is read into a table of this name that is dropped afterwards:
  // a table already loaded under it belongs to someone else.
  if (tblFindExact(context->registry, tableName) != nullptr) return kMkNameUsed;

  int code = tblLoadInFileOrder(context->registry, tableName, fileName, 'I');
  // The file the messages name: without a file name, the table's own file.
  const char *source = fileName == nullptr || fileName[0] == '\0' ? tableName : fileName;
  LookupTable *table = nullptr;
  if (code == kTableOk) code = tblResolve(context->registry, tableName, &table);
  if (code != kTableOk) return loadCodeOfTable(code, source);

  int32_t recordLength;
  int32_t result = checkEntries(table, source, &recordLength);
  if (result == kMkOk) {
    MatchKeyDictionary *dictionary = buildDictionary(dictName, table, recordLength);
    if (dictionary != nullptr) {
      dictionary->next = context->dictionaries;
      context->dictionaries = dictionary;
      // The counter makes mkResolveKept look names up afresh after this load.
      ++context->changes;
    } else {
      result = kMkNoMemory;
    }
  }
  // Reached after success and after a failed check alike, which frees the table name for a later
  // load.
  tblUnload(context->registry, tableName);
  return result;
}

}  // namespace vorn
