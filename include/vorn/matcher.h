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

int32_t VORN_mtInit(VORN_MatchControl **control, VORN_MatchKeyContext *context);
int32_t VORN_mtClose(VORN_MatchControl *control);             /* 0, or 11 for a bad control */
int32_t VORN_mtLoad(VORN_MatchControl *control, const char *rulesFile, const char *dictName,
                    const char *messageFile, VORN_MatchRules **rules);
int32_t VORN_mtFreeRules(VORN_MatchRules **rules);
/* Extension: the rules' CUTOFF weight (-1.0 when none), so that a host can apply it. */
int32_t VORN_mtGetCutoff(VORN_MatchRules *rules, float *cutoff);   /* 0, or 10 */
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
