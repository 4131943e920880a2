// The exported C functions of the matcher: the match control, rules,
// candidate lists, matching and its results, and the texts of the
// family's codes.
#include "frame/export.h"
#include "matcher/codes.h"
#include "matcher/control.h"
#include "matcher/rules.h"

using namespace vorn;

VORN_API int32_t VORN_mtInit(VORN_MatchControl **out, VORN_MatchKeyContext *context) {
  if (out == nullptr) return kMtBadControl;
  return createControl(context, out);
}

VORN_API int32_t VORN_mtClose(VORN_MatchControl *control) {
  if (!isControl(control)) return kMtBadControl;
  closeControl(control);
  return kMtOk;
}

VORN_API int32_t VORN_mtLoad(VORN_MatchControl *control, const char *rulesFile, const char *dictName,
                             const char *messageFile, VORN_MatchRules **out) {
  if (out != nullptr) *out = nullptr;
  if (!isControl(control)) return kMtBadControl;
  if (out == nullptr) return kMtBadRules;
  return loadRules(control->context, rulesFile, dictName, messageFile, out);
}

VORN_API int32_t VORN_mtFreeRules(VORN_MatchRules **rules) {
  if (rules == nullptr || !isRules(*rules)) return kMtBadRules;
  releaseRules(*rules);
  *rules = nullptr;
  return kMtOk;
}

VORN_API int32_t VORN_mtGetCutoff(VORN_MatchRules *rules, float *cutoff) {
  if (!isRules(rules)) return kMtBadRules;
  if (cutoff != nullptr) *cutoff = rules->cutoff;
  return kMtOk;
}

VORN_API int32_t VORN_mtNewList(VORN_MatchControl *control, int16_t recordLength, VORN_CandidateList **out) {
  if (out != nullptr) *out = nullptr;
  if (!isControl(control)) return kMtBadControl;
  if (recordLength <= 0) return kMtBadRecordSize;
  if (out == nullptr) return kMtBadList;
  return takeList(control, recordLength, out);
}

VORN_API int32_t VORN_mtNewCand(VORN_MatchControl *control, VORN_CandidateList *list, const char *record) {
  if (!isControl(control)) return kMtBadControl;
  if (!isList(list)) return kMtBadList;
  if (record == nullptr) return kMtBadRecordSize;
  return addCandidate(control, list, record);
}

VORN_API int32_t VORN_mtFreeCands(VORN_MatchControl *control, VORN_CandidateList **list) {
  if (!isControl(control)) return kMtBadControl;
  if (list == nullptr || !isList(*list) || !isOwnList(control, *list)) return kMtBadList;
  emptyList(control, *list);
  *list = nullptr;
  return kMtOk;
}

VORN_API int32_t VORN_mtMatch(VORN_MatchControl *control, VORN_MatchRules *rules, VORN_CandidateList *list,
                              VORN_MatchResult **out) {
  if (out != nullptr) *out = nullptr;
  if (!isControl(control)) return kMtBadControl;
  if (!isRules(rules)) return kMtBadRules;
  if (!isList(list)) return kMtBadList;
  if (out == nullptr) return kMtBadResult;
  return matchCase(control, rules, list, out);
}

VORN_API int32_t VORN_mtEndMatch(VORN_MatchControl *control, VORN_MatchResult **result) {
  if (!isControl(control)) return kMtBadControl;
  if (result == nullptr || !isResult(*result) || !isOwnResult(control, *result)) return kMtBadResult;
  endMatch(*result);
  *result = nullptr;
  return kMtOk;
}

VORN_API int32_t VORN_mtGetCand(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index, char *record,
                                int16_t *weight, char *side, float *position) {
  if (record != nullptr) record[0] = '\0';
  if (!isControl(control)) return kMtBadControl;
  if (!isResult(result) || result->inUse == 0) return kMtBadResult;
  if (index == 0) return kMtBadRecordNumber;
  return readCandidate(control, result, index, record, weight, side, position);
}

VORN_API void VORN_mtQueryCodeEnum(int32_t code, char *buffer) { mtCodeText(code, buffer); }
