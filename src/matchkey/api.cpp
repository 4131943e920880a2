// The exported C functions of the match keys: the context, loading and
// releasing dictionaries, field access on their records, and the texts of
// the family's codes.
#include "frame/export.h"
#include "matchkey/matchkey.h"

using namespace vorn;

// Exposes the match keys to C callers: each export hands its arguments to the function in
// namespace vorn that does the work and, where there is a code, returns it unchanged. A caller
// begins with VORN_mkInit, loads dictionaries into the context, addresses them by name, and ends
// with VORN_mkClose, which also releases the dictionaries still loaded.
VORN_API int32_t VORN_mkInit(VORN_MatchKeyContext **context) {
  if (context == nullptr) return kMkNoMemory;
  return mkInit(context);
}

// The null test is made here because mkClose reads the context at once.
VORN_API void VORN_mkClose(VORN_MatchKeyContext *context) {
  if (context != nullptr) mkClose(context);
}

// A name in use gives kMkNameUsed, so reloading a dictionary takes a VORN_mkFree first. Without a
// tableName, dictName serves for the table too.
VORN_API int32_t VORN_mkDictLoad(VORN_MatchKeyContext *context, const char *dictName,
                                 const char *tableName, const char *fileName) {
  return mkDictLoad(context, dictName, tableName, fileName);
}

VORN_API int32_t VORN_mkFree(VORN_MatchKeyContext *context, const char *dictName) {
  return mkFree(context, dictName);
}

VORN_API int32_t VORN_mkSet(VORN_MatchKeyContext *context, const char *dictName,
                            const char *fieldName, char *value) {
  return mkSet(context, dictName, fieldName, value);
}

VORN_API int32_t VORN_mkGet(VORN_MatchKeyContext *context, const char *dictName,
                            const char *fieldName, char *out) {
  return mkGet(context, dictName, fieldName, out);
}

VORN_API int32_t VORN_mkCopy(VORN_MatchKeyContext *context, const char *dictName, char *out) {
  return mkCopy(context, dictName, out);
}

VORN_API int32_t VORN_mkCopyFromString(VORN_MatchKeyContext *context, const char *dictName,
                                       const char *text) {
  return mkCopyFromString(context, dictName, text);
}

VORN_API int32_t VORN_mkClear(VORN_MatchKeyContext *context, const char *dictName) {
  return mkClear(context, dictName);
}

VORN_API int32_t VORN_mkAttrib(VORN_MatchKeyContext *context, const char *dictName,
                               const char *fieldName, char typePair[2], int16_t *offset,
                               int16_t *length, char *missingType) {
  return mkAttrib(context, dictName, fieldName, typePair, offset, length, missingType);
}

VORN_API int32_t VORN_mkGetNumFields(VORN_MatchKeyContext *context, const char *dictName,
                                     int16_t *count) {
  return mkFieldCount(context, dictName, count);
}

// The bracketed sizes only tell the caller how much room to provide; the language passes plain
// pointers and checks nothing.
VORN_API int32_t VORN_mkGetFieldDef(VORN_MatchKeyContext *context, const char *dictName,
                                    int16_t fieldNumber, char name[3], char type[3],
                                    int16_t *offset, int16_t *length) {
  return mkFieldDef(context, dictName, fieldNumber, name, type, offset, length);
}

VORN_API int32_t VORN_mkGetLen(VORN_MatchKeyContext *context, const char *dictName,
                               int16_t *recordLength) {
  return mkRecordLength(context, dictName, recordLength);
}

// Needs no context, so it can also describe a failure of VORN_mkInit.
VORN_API void VORN_mkQueryCodeEnum(int32_t code, char *buffer) { mkCodeText(code, buffer); }
