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
   operations return 0 to 3, 5 to 11, 13 to 16, 28 and 29; the other codes
   belong to the family's vocabulary and are never returned. 14 is a bad
   result handle, or a control that has all its results in use. 29 came
   with the functions that describe definitions and comparisons. */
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
    X(VORN_MT_LIST_FULL,              28, "The maximum number of candidates in a list has been exceeded") \
    X(VORN_MT_NO_SUCH_DEFINITION,     29, "The match definition or its field could not be found")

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
/* record, weight, side and position may each be NULL when not wanted; a
   host that reads weights only passes NULL for record and copies nothing. */
int32_t VORN_mtGetCand(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index,
                       char *record, int16_t *weight, char *side, float *position);
void    VORN_mtQueryCodeEnum(int32_t code, char *buffer);

/* Extension: what the rules compare and what each comparison gave, so that
   a host can explain a score.

   The rules file.  Besides the statements of the first release it takes
   MISSING_WEIGHT HALF or MISSING_WEIGHT NEUTRAL, at most once, anywhere in
   the file: the weight of a comparison that finds a value missing is the
   middle weight (A + D) / 2 under HALF, the default, and 0 under NEUTRAL.
   A comparison finds a value missing where it gives the middle weight for
   it: by the missing-value type of the field (S blank, Z blank or zeros,
   9 nines, N negative for the types that read numbers, X never), and for
   the types that read numbers, dates or intervals, a value they cannot
   read or an empty interval; an ARRAY finds its items missing when every
   item of a side is.  An LR comparison in mode BASED_PREV for which no
   D_INT decided a side keeps the middle weight under both settings.
   A variable may be variable 1 of more than one MATCH or RMATCH, so that
   one field is compared with several others (first name against first
   name and against last name, for swapped names); a match-key field and a
   variable 1 are compared by one statement at most, and a second one for
   the same pair is an error.  A rules file holds at most 64 definitions.

   Definitions.  Each MATCH or RMATCH statement is a definition, numbered
   from 0 in the order of the statements; a candidate's weight is the sum
   of their weights, applied in the order of their variables 1 (and of the
   statements, for one variable).  VORN_mtGetDef gives the type as the
   rules file names it ("CHAR", "D_INT" also for DOUBLE, "ARRAY " and the
   element type for an array), the mode word ("" for none), 1 for an
   RMATCH, and how many match-key fields (1 or 2) and variables (1 to 4)
   the type compares; VORN_mtGetDefKey and VORN_mtGetDefVar give those by
   number from 0, with their places (offset or begin column from 0, and
   length; an array variable's place is that of its first item).
   VORN_mtGetDefParams gives m, u and the parameters as the statement
   wrote them, VORN_mtGetDefWeights the agreement weight A, the
   disagreement weight D and the weight of a missing value (hundredths of
   a bit).

   Comparisons.  For a candidate of a result, by the index of
   VORN_mtGetCand (k from 1 in list order, -1 the best, -k the k-th in
   order of weight), VORN_mtGetCandPos gives its place in the candidate
   list, from 0 (the order of the VORN_mtNewCand calls), and
   VORN_mtGetCompare the outcome and the weight of one definition.  The
   outcome names the weight given: the agreement weight, the disagreement
   weight (which an RMATCH gives to equal values), a missing value's
   weight, or any other (a shade between, or the middle weight of an
   undecided BASED_PREV); where A equals D it is AGREEMENT.

   Codes: VORN_MT_BAD_RULES, VORN_MT_BAD_CONTROL and VORN_MT_BAD_RESULT for
   bad handles, VORN_MT_NO_SUCH_DEFINITION for a definition, match-key
   field or variable number out of range, and for candidates those of
   VORN_mtGetCand.  A null output argument is not wanted: nothing is
   stored there, and the code is as with it; a text output is emptied
   first. */
enum {
    VORN_MT_OUTCOME_AGREEMENT    = 1,
    VORN_MT_OUTCOME_PARTIAL      = 2,
    VORN_MT_OUTCOME_DISAGREEMENT = 3,
    VORN_MT_OUTCOME_MISSING      = 4
};

#define VORN_MT_NAME_SIZE 33   /* a variable name, type or mode word with its terminator */
#define VORN_MT_KEY_SIZE   3   /* a match-key field name with its terminator */

int32_t VORN_mtGetNumDefs(VORN_MatchRules *rules, int16_t *count);
int32_t VORN_mtGetDef(VORN_MatchRules *rules, int16_t definition, char type[VORN_MT_NAME_SIZE],
                      char mode[VORN_MT_NAME_SIZE], int16_t *reverse, int16_t *keyCount,
                      int16_t *variableCount);
int32_t VORN_mtGetDefKey(VORN_MatchRules *rules, int16_t definition, int16_t key,
                         char name[VORN_MT_KEY_SIZE], int16_t *offset, int16_t *length);
int32_t VORN_mtGetDefVar(VORN_MatchRules *rules, int16_t definition, int16_t variable,
                         char name[VORN_MT_NAME_SIZE], int16_t *begin, int16_t *length);
int32_t VORN_mtGetDefParams(VORN_MatchRules *rules, int16_t definition, float *m, float *u,
                            int16_t *paramCount, float *param1, float *param2);
int32_t VORN_mtGetDefWeights(VORN_MatchRules *rules, int16_t definition, int16_t *agreement,
                             int16_t *disagreement, int16_t *missingWeight);
int32_t VORN_mtGetCandPos(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index,
                          int16_t *position);
int32_t VORN_mtGetCompare(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index,
                          int16_t definition, int16_t *outcome, int16_t *weight);

#ifdef __cplusplus
}
#endif

#endif
