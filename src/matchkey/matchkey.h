// Match keys inside the library: the match-key context with its
// dictionaries and table registry, the dictionary with its field
// definitions and its one record, the codes of the family, and the
// operations on them that the exported functions and the rest of the
// library call.
#ifndef VORN_MATCHKEY_MATCHKEY_H
#define VORN_MATCHKEY_MATCHKEY_H

#include <cstdint>

#include "tables/table.h"
#include "vorn/matchkey.h"

namespace vorn {

// The codes of the match-key family under short names; numbers and texts
// are those of VORN_MK_CODES.
enum MatchKeyCode : int32_t {
  kMkOk = VORN_MK_OK,
  kMkNoMemory = VORN_MK_NO_MEMORY,
  kMkFileNotFound = VORN_MK_FILE_NOT_FOUND,
  kMkNameUsed = VORN_MK_NAME_USED,
  kMkEntryInvalid = VORN_MK_ENTRY_INVALID,
  kMkNameInvalid = VORN_MK_NAME_INVALID,
  kMkFieldNotFound = VORN_MK_FIELD_NOT_FOUND,
  kMkTooManyDigits = VORN_MK_TOO_MANY_DIGITS,
  kMkNumericNameShort = VORN_MK_NUMERIC_NAME_SHORT,
};

constexpr int kDictNameMax = 39;
constexpr int kFieldNameMax = 2;
constexpr int kFieldLengthMax = 256;
constexpr int kRecordLengthMax = 32767;
constexpr int kNumericNameMinLength = 4;  // shortest MN field

struct MatchKeyField {
  int16_t offset;        // first character in the record, from 0
  int16_t length;        // 1 to 256
  char type;             // 'C', 'N' or 'M'
  char subtype;          // 'S' for NS, 'N' for MN, otherwise 0
  char missingType;      // 'S', 'Z', 'N', 'X' or '9'
  char name[kFieldNameMax + 1];  // upper case
  int16_t suppressZeros;  // 1 for NS
  int16_t numericName;    // 1 for MN
};

struct MatchKeyDictionary {
  char name[kDictNameMax + 1];
  MatchKeyDictionary *next;
  MatchKeyField *fields;   // in file order
  char *record;            // recordLength characters, no terminator
  int16_t *fieldSlots;     // field index + 1 by hash of its name, 0 empty (context.cpp)
  uint32_t fieldSlotMask;  // slots - 1, a power of two minus one
  int16_t fieldCount;
  int16_t recordLength;
};

}  // namespace vorn

// The context a host holds (opaque in the exported header).
struct VORN_MatchKeyContext {
  vorn::MatchKeyDictionary *dictionaries;  // newest first
  char cachedName[vorn::kDictNameMax + 1];  // empty when the cache is invalid
  vorn::MatchKeyDictionary *cachedDictionary;
  vorn::TableRegistry *registry;  // every lookup table of the application
  uint32_t changes;               // dictionaries loaded and freed so far
};

namespace vorn {

using MatchKeyContext = VORN_MatchKeyContext;

// A new, empty context in *context: 0, or 1 when memory runs out.
int32_t mkInit(MatchKeyContext **context);

// Releases the context with every dictionary and table it holds.
void mkClose(MatchKeyContext *context);

// Loads a dictionary file as a table named tableName (empty fileName:
// tableName with ".tbl") and turns its rows, in file order, into field
// definitions.  Match-key codes; a failure keeps nothing.
int32_t mkDictLoad(MatchKeyContext *context, const char *dictName, const char *tableName,
                   const char *fileName);

// The loaded dictionary of that name (case-blind), through the cache:
// 0, or 5 for an empty or unknown name.
int32_t mkResolve(MatchKeyContext *context, const char *dictName,
                  MatchKeyDictionary **dictionary);

// Releases a dictionary with its record, fields and field slots.
void mkFreeDictionary(MatchKeyDictionary *dictionary);

// Hashes the dictionary's field names into its field slots: true, or
// false when memory runs out.
bool mkIndexFields(MatchKeyDictionary *dictionary);

// The first field of that name (case-blind), or null.
const MatchKeyField *mkFindField(const MatchKeyDictionary *dictionary, const char *fieldName);

// A field found once by name in a dictionary, which holds as long as the
// context loads and frees no dictionary: a caller keeps it beside the name.
struct KeptField {
  const MatchKeyDictionary *dictionary;
  const MatchKeyField *field;  // null: none kept
  uint32_t changes;            // the context's changes when it was kept
};

// mkFindField, keeping what it finds.
const MatchKeyField *mkFindAndKeepField(const MatchKeyContext *context, const MatchKeyDictionary *dictionary,
                                        const char *fieldName, KeptField *kept);

// mkFindField through what kept holds, keeping what it finds.
inline const MatchKeyField *mkFindKeptField(const MatchKeyContext *context, const MatchKeyDictionary *dictionary,
                                            const char *fieldName, KeptField *kept) {
  if (kept->field != nullptr && kept->dictionary == dictionary && kept->changes == context->changes)
    return kept->field;
  return mkFindAndKeepField(context, dictionary, fieldName, kept);
}

// A dictionary found once by name, which holds as long as its context
// loads and frees no dictionary: a caller keeps it beside the name.
struct KeptDictionary {
  const MatchKeyContext *context;
  MatchKeyDictionary *dictionary;  // null: none kept
  uint32_t changes;                // the context's changes when it was kept
};

// mkResolve through what kept holds, keeping what it finds.
int32_t mkResolveKept(MatchKeyContext *context, const char *dictName, KeptDictionary *kept,
                      MatchKeyDictionary **dictionary);

// The operations on a dictionary and its record, named by the dictionary's
// name; each returns 0 or a match-key code.
int32_t mkFree(MatchKeyContext *context, const char *dictName);
// Writes value (which may be changed in place) justified to its field.
int32_t mkSet(MatchKeyContext *context, const char *dictName, const char *fieldName, char *value);
// The field's characters and a terminator into out (field length + 1).
int32_t mkGet(MatchKeyContext *context, const char *dictName, const char *fieldName, char *out);
// mkSet and mkGet on a dictionary already resolved.
int32_t mkSetIn(MatchKeyDictionary *dictionary, const char *fieldName, char *value);
int32_t mkGetIn(const MatchKeyDictionary *dictionary, const char *fieldName, char *out);
// mkSetIn and mkGetIn on a field already found.
void mkSetField(MatchKeyDictionary *dictionary, const MatchKeyField &field, char *value);
void mkGetField(const MatchKeyDictionary *dictionary, const MatchKeyField &field, char *out);
// mkGetField and a terminator at the first zero character, without the
// blanks at its end and, unless keepLeading, at its start.
void mkGetTrimmedField(const MatchKeyDictionary *dictionary, const MatchKeyField &field, bool keepLeading,
                       char *out);
// The whole record and a terminator into out (record length + 1).
int32_t mkCopy(MatchKeyContext *context, const char *dictName, char *out);
void mkCopyRecord(const MatchKeyDictionary *dictionary, char *out);
// The record from text, cut at the record length, zeros after its end.
int32_t mkCopyFromString(MatchKeyContext *context, const char *dictName, const char *text);
// Blanks the record.
int32_t mkClear(MatchKeyContext *context, const char *dictName);
void mkClearRecord(MatchKeyDictionary *dictionary);
int32_t mkAttrib(MatchKeyContext *context, const char *dictName, const char *fieldName,
                 char typePair[2], int16_t *offset, int16_t *length, char *missingType);
int32_t mkFieldCount(MatchKeyContext *context, const char *dictName, int16_t *count);
// Field fieldNumber, from 1, in file order.
int32_t mkFieldDef(MatchKeyContext *context, const char *dictName, int16_t fieldNumber,
                   char name[3], char type[3], int16_t *offset, int16_t *length);
int32_t mkRecordLength(MatchKeyContext *context, const char *dictName, int16_t *recordLength);

// The text of a match-key code into buffer (kCodeTextSize bytes).
void mkCodeText(int32_t code, char *buffer);

}  // namespace vorn

#endif
