/* vorn record matcher: match rules, candidate lists, and the scoring of
   candidates against a case record by Fellegi-Sunter weights. */
#ifndef VORN_MATCHER_H
#define VORN_MATCHER_H

#include <stddef.h>
#include <stdint.h>

#include "matchkey.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VORN_MatchControl  VORN_MatchControl;
typedef struct VORN_MatchRules    VORN_MatchRules;
typedef struct VORN_CandidateList VORN_CandidateList;
typedef struct VORN_MatchResult   VORN_MatchResult;

/* The codes of the family and their texts (VORN_mtQueryCodeEnum). The
   operations return 0 to 3, 5 to 11, 13 to 16 and 28; the other codes
   belong to the family's vocabulary and are never returned. 14 is a bad
   result handle, or a control that has all its results in use. */
#define VORN_MT_CODES(X) \
    X(VORN_MT_OK,                      0, "") \
    X(VORN_MT_NO_MEMORY,               1, "No memory Available") \
    X(VORN_MT_NO_RULES_FILE,           2, "Unable to find rules file") \
    X(VORN_MT_SYNTAX_ERRORS,           3, "Critical syntax errors have occurred") \
    X(VORN_MT_WARNINGS_WRITTEN,        4, "Warning errors have been written to the message file") \
    X(VORN_MT_MESSAGE_FILE,            5, "Message file could not be opened or no space to write it") \
    X(VORN_MT_INVALID_MATCH_KEY,       6, "Invalid match key") \
    X(VORN_MT_BAD_RECORD_SIZE,         7, "Record size is invalid") \
    X(VORN_MT_TOO_MANY_HANDLES,        8, "The maximum number of handles has been exceeded") \
    X(VORN_MT_BAD_LIST,                9, "The handle to the candidate list is invalid") \
    X(VORN_MT_BAD_RULES,              10, "The handle to the rules is invalid") \
    X(VORN_MT_BAD_CONTROL,            11, "The handle to the match control block is invalid") \
    X(VORN_MT_MULTIPLE_BEST,          12, "Multiple best candidates found") \
    X(VORN_MT_NO_CANDIDATES,          13, "No records in candidate list") \
    X(VORN_MT_BAD_RESULT,             14, "Invalid handle or maximum number of cases exceeded") \
    X(VORN_MT_BAD_RECORD_NUMBER,      15, "Record number invalid") \
    X(VORN_MT_NO_SUCH_CANDIDATE,      16, "The candidate record could not be found") \
    X(VORN_MT_UNDEFINED_FIELD,        17, "A field in the field list is undefined") \
    X(VORN_MT_BAD_FIELD_LIST,         18, "The field list is invalid") \
    X(VORN_MT_BAD_VALUE_LIST,         19, "The value list is invalid") \
    X(VORN_MT_BAD_WEIGHT_RANGES,      20, "The weight ranges are invalid") \
    X(VORN_MT_NO_CUTOFF,              21, "No CUTOFF statement specified by application") \
    X(VORN_MT_BTREE_OPEN,             22, "Btree open failure") \
    X(VORN_MT_BTREE_FIRST_VALUE,      23, "Unable to get first Btree value") \
    X(VORN_MT_NO_MATCH_VARIABLES,     24, "No match variables found") \
    X(VORN_MT_FREQUENCY_FILE_OPEN,    25, "Frequency file open failure") \
    X(VORN_MT_FREQUENCY_FILE_READ,    26, "Frequency file read failure") \
    X(VORN_MT_RECORD_COUNT_FILE_OPEN, 27, "Record count file open failure") \
    X(VORN_MT_LIST_FULL,              28, "The maximum number of candidates in a list has been exceeded")

enum { VORN_MT_CODES(VORN_CODE_ENUM) };

int32_t VORN_mtInit(VORN_MatchControl **control, VORN_MatchKeyContext *context);
int32_t VORN_mtClose(VORN_MatchControl *control);             /* VORN_MT_OK or VORN_MT_BAD_CONTROL */
int32_t VORN_mtLoad(VORN_MatchControl *control, const char *rulesFile, const char *dictName,
                    const char *messageFile, VORN_MatchRules **rules);
int32_t VORN_mtFreeRules(VORN_MatchRules **rules);
/* Extension: the rules' CUTOFF weight (-1.0 when none), so that a host can apply it. */
int32_t VORN_mtGetCutoff(VORN_MatchRules *rules, float *cutoff);   /* VORN_MT_OK or VORN_MT_BAD_RULES */
int32_t VORN_mtNewList(VORN_MatchControl *control, int16_t recordLength, VORN_CandidateList **list);
int32_t VORN_mtNewCand(VORN_MatchControl *control, VORN_CandidateList *list, const char *record);
int32_t VORN_mtFreeCands(VORN_MatchControl *control, VORN_CandidateList **list);
int32_t VORN_mtMatch(VORN_MatchControl *control, VORN_MatchRules *rules,
                     VORN_CandidateList *list, VORN_MatchResult **result);
int32_t VORN_mtEndMatch(VORN_MatchControl *control, VORN_MatchResult **result);
int32_t VORN_mtGetCand(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index,
                       char *record, int16_t *weight, char *side, float *position);
void    VORN_mtQueryCodeEnum(int32_t code, char *buffer);

#ifdef __cplusplus
}
#endif

#endif
