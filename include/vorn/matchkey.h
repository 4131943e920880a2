/* vorn match keys: dictionaries of named fixed-width fields, each with one
   match-key record, and reading and writing those fields. */
#ifndef VORN_MATCHKEY_H
#define VORN_MATCHKEY_H

#include <stddef.h>
#include <stdint.h>

#include "frame.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VORN_MatchKeyContext VORN_MatchKeyContext;

/* The codes of the family and their texts (VORN_mkQueryCodeEnum). Code 5
   also answers a null context; for code 4 the dictionary loader prints the
   entry at fault and why; no operation returns 7: a numeric name with too
   many digits is reported as a message and stored. */
#define VORN_MK_CODES(X) \
    X(VORN_MK_OK,                  0, "") \
    X(VORN_MK_NO_MEMORY,           1, "No memory for loading match key") \
    X(VORN_MK_FILE_NOT_FOUND,      2, "Match key dictionary file not found") \
    X(VORN_MK_NAME_USED,           3, "Match key name already used") \
    X(VORN_MK_ENTRY_INVALID,       4, "Match key dictionary entry invalid") \
    X(VORN_MK_NAME_INVALID,        5, " Match key name invalid or not found") \
    X(VORN_MK_FIELD_NOT_FOUND,     6, "Match key field name not found") \
    X(VORN_MK_TOO_MANY_DIGITS,     7, " VORN_mkSet found numeric name with too many digits") \
    X(VORN_MK_NUMERIC_NAME_SHORT,  8, " mkDictLoad: numeric name field too short - must be > 2")

enum { VORN_MK_CODES(VORN_CODE_ENUM) };

int32_t VORN_mkInit(VORN_MatchKeyContext **context);
void    VORN_mkClose(VORN_MatchKeyContext *context);
/* Extension: the dictionary loader, exported so that a host that only matches
   (no standardizer) can load the case dictionary. Same codes as mkDictLoad. */
int32_t VORN_mkDictLoad(VORN_MatchKeyContext *context, const char *dictName,
                        const char *tableName, const char *fileName);
int32_t VORN_mkFree(VORN_MatchKeyContext *context, const char *dictName);
int32_t VORN_mkSet(VORN_MatchKeyContext *context, const char *dictName,
                   const char *fieldName, char *value);   /* value may be changed in place */
/* The functions that answer through output arguments (mkGet, mkCopy,
   mkAttrib, mkGetNumFields, mkGetFieldDef, mkGetLen) take a NULL one as
   not wanted: nothing is stored there, and the code is as with it. */
int32_t VORN_mkGet(VORN_MatchKeyContext *context, const char *dictName,
                   const char *fieldName, char *out);     /* out: field length + 1 */
int32_t VORN_mkCopy(VORN_MatchKeyContext *context, const char *dictName, char *out); /* record length + 1 */
int32_t VORN_mkCopyFromString(VORN_MatchKeyContext *context, const char *dictName, const char *text);
int32_t VORN_mkClear(VORN_MatchKeyContext *context, const char *dictName);
int32_t VORN_mkAttrib(VORN_MatchKeyContext *context, const char *dictName, const char *fieldName,
                      char typePair[2], int16_t *offset, int16_t *length, char *missingType);
int32_t VORN_mkGetNumFields(VORN_MatchKeyContext *context, const char *dictName, int16_t *count);
int32_t VORN_mkGetFieldDef(VORN_MatchKeyContext *context, const char *dictName, int16_t fieldNumber,
                           char name[3], char type[3], int16_t *offset, int16_t *length);
int32_t VORN_mkGetLen(VORN_MatchKeyContext *context, const char *dictName, int16_t *recordLength);
void    VORN_mkQueryCodeEnum(int32_t code, char *buffer);  /* buffer >= 65 bytes */

#ifdef __cplusplus
}
#endif

#endif
