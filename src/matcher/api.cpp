// The exported C functions of the matcher: the match control, rules and
// their definitions, candidate lists, matching and its results with what
// each comparison gave, and the texts of the family's codes.
#include "frame/export.h"
#include "frame/text.h"
#include "matcher/codes.h"
#include "matcher/control.h"
#include "matcher/rules.h"

namespace vorn {
namespace {

// Puts the matcher behind plain C functions that check handles and arguments, then pass the work
// on or copy values out of the rules. A control comes first; rules and candidate lists are made
// through it, a match takes all three, and its result is read by candidate index until
// VORN_mtEndMatch. Apart from the text call at the end, the functions return a code, with kMtOk
// for success. When several arguments are wrong, the first check that fails decides the code, and
// the handles are checked before the numbers.
static_assert(VORN_MT_NAME_SIZE == kMaxNameLength + 1 && VORN_MT_KEY_SIZE == kKeyNameSize,
              "the name buffers of the header hold the names of the rules");

// The definition of that number (from 0, in statement order), or null.
const MatchDefinition *definitionAt(const VORN_MatchRules *rules, int16_t number) {
  // The valid numbers run from 0 to definitionCount - 1, so with 3 definitions number 3 already
  // gives null.
  return number >= 0 && number < rules->definitionCount ? &rules->definitions[number] : nullptr;
}

// Lets a caller pass null for the values it does not need. T is deduced from both arguments, so
// the pointer and the value must have exactly the same type.
template <typename T>
void storeIfWanted(T *to, T value) {
  if (to != nullptr) *to = value;
}

// The getters call this before their checks, so that a failed call leaves an empty text and not
// the one from an earlier call.
void emptyText(char *text) {
  if (text != nullptr) text[0] = '\0';
}

}  // namespace
}  // namespace vorn

using namespace vorn;

VORN_API int32_t VORN_mtInit(VORN_MatchControl **out, VORN_MatchKeyContext *context) {
  // Only out is checked here; context goes to createControl as it is.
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
  // Cleared before the checks, so that a caller who overlooks the code does not go on with an old
  // handle. This is also why out is tested for null twice.
  if (out != nullptr) *out = nullptr;
  if (!isControl(control)) return kMtBadControl;
  if (out == nullptr) return kMtBadRules;
  return loadRules(control->context, rulesFile, dictName, messageFile, out);
}

VORN_API int32_t VORN_mtFreeRules(VORN_MatchRules **rules) {
  // Takes the address of the caller's handle, so that the handle can be cleared once the rules are
  // released. Other copies of it are not cleared and must not be used afterwards.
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
  // createList and fillSlot convert the length to size_t, where a negative one would become huge.
  if (recordLength <= 0) return kMtBadRecordSize;
  if (out == nullptr) return kMtBadList;
  return takeList(control, recordLength, out);
}

VORN_API int32_t VORN_mtNewCand(VORN_MatchControl *control, VORN_CandidateList *list, const char *record) {
  if (!isControl(control)) return kMtBadControl;
  if (!isList(list)) return kMtBadList;
  // A null record is reported with the record size code, not with one of its own.
  if (record == nullptr) return kMtBadRecordSize;
  return addCandidate(control, list, record);
}

VORN_API int32_t VORN_mtFreeCands(VORN_MatchControl *control, VORN_CandidateList **list) {
  if (!isControl(control)) return kMtBadControl;
  // The order matters: the pointer is tested, then the list itself, and only then whether it
  // belongs to this control. A list of another control is refused, since emptying it would reset
  // the wrong locator cache.
  if (list == nullptr || !isList(*list) || !isOwnList(control, *list)) return kMtBadList;
  // The list keeps its memory and stays with the control, where VORN_mtNewList can hand it out
  // again for the same record length. The caller's handle is cleared because the list may soon
  // serve someone else.
  emptyList(control, *list);
  *list = nullptr;
  return kMtOk;
}

VORN_API int32_t VORN_mtMatch(VORN_MatchControl *control, VORN_MatchRules *rules, VORN_CandidateList *list,
                              VORN_MatchResult **out) {
  // After a failed check the caller finds null here, never the result of an earlier match.
  if (out != nullptr) *out = nullptr;
  if (!isControl(control)) return kMtBadControl;
  if (!isRules(rules)) return kMtBadRules;
  if (!isList(list)) return kMtBadList;
  if (out == nullptr) return kMtBadResult;
  return matchCase(control, rules, list, out);
}

VORN_API int32_t VORN_mtEndMatch(VORN_MatchControl *control, VORN_MatchResult **result) {
  if (!isControl(control)) return kMtBadControl;
  // A result must belong to the control it is ended through, as with candidate lists.
  if (result == nullptr || !isResult(*result) || !isOwnResult(control, *result)) return kMtBadResult;
  endMatch(*result);
  *result = nullptr;
  return kMtOk;
}

VORN_API int32_t VORN_mtGetCand(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index, char *record,
                                int16_t *weight, char *side, float *position) {
  if (record != nullptr) record[0] = '\0';
  if (!isControl(control)) return kMtBadControl;
  // A result whose inUse is 0 gets the same code as something that is no result at all.
  if (!isResult(result) || result->inUse == 0) return kMtBadResult;
  // Only 0 is refused here; negative indexes go on to readCandidate, which has the final say on
  // the range.
  if (index == 0) return kMtBadRecordNumber;
  return readCandidate(control, result, index, record, weight, side, position);
}

VORN_API int32_t VORN_mtGetNumDefs(VORN_MatchRules *rules, int16_t *count) {
  if (!isRules(rules)) return kMtBadRules;
  storeIfWanted(count, rules->definitionCount);
  return kMtOk;
}

VORN_API int32_t VORN_mtGetDef(VORN_MatchRules *rules, int16_t number, char *type, char *mode, int16_t *reverse,
                               int16_t *keyCount, int16_t *variableCount) {
  emptyText(type);
  emptyText(mode);
  if (!isRules(rules)) return kMtBadRules;
  const MatchDefinition *definition = definitionAt(rules, number);
  if (definition == nullptr) return kMtNoSuchDefinition;
  if (type != nullptr) typeName(*definition, type);
  // The call takes no buffer sizes, so mode must have room for VORN_MT_NAME_SIZE characters, the
  // end mark included.
  if (mode != nullptr) copyText(mode, kMaxNameLength + 1, modeName(*definition));
  storeIfWanted(reverse, definition->reverse);
  storeIfWanted(keyCount, definition->keyCount);
  storeIfWanted(variableCount, definition->variableCount);
  return kMtOk;
}

VORN_API int32_t VORN_mtGetDefKey(VORN_MatchRules *rules, int16_t number, int16_t key, char *name, int16_t *offset,
                                  int16_t *length) {
  emptyText(name);
  if (!isRules(rules)) return kMtBadRules;
  const MatchDefinition *definition = definitionAt(rules, number);
  // Keys count from 0. This test guards the index into keyNames below.
  if (definition == nullptr || key < 0 || key >= definition->keyCount) return kMtNoSuchDefinition;
  if (name != nullptr) copyText(name, kKeyNameSize, definition->keyNames[key]);
  // Names are held in an array, but offsets and lengths in two separate pairs of fields: key 0
  // uses the first pair, and a higher key the second.
  storeIfWanted(offset, key == 0 ? definition->keyOffset : definition->keyOffset2);
  storeIfWanted(length, key == 0 ? definition->keyLength : definition->keyLength2);
  return kMtOk;
}

VORN_API int32_t VORN_mtGetDefVar(VORN_MatchRules *rules, int16_t number, int16_t variable, char *name,
                                  int16_t *begin, int16_t *length) {
  emptyText(name);
  if (!isRules(rules)) return kMtBadRules;
  const MatchDefinition *definition = definitionAt(rules, number);
  if (definition == nullptr || variable < 0 || variable >= definition->variableCount) return kMtNoSuchDefinition;
  // variable is a position within the definition. variableNumbers turns it into an index into the
  // variables of the rules, which give the name, while begin and length come from the definition's
  // own entry.
  const MatchVariable &named = rules->variables[definition->variableNumbers[variable]];
  if (name != nullptr) copyText(name, kMaxNameLength + 1, named.name);
  storeIfWanted(begin, definition->variables[variable].begin);
  storeIfWanted(length, definition->variables[variable].length);
  return kMtOk;
}

VORN_API int32_t VORN_mtGetDefParams(VORN_MatchRules *rules, int16_t number, float *m, float *u,
                                     int16_t *paramCount, float *param1, float *param2) {
  if (!isRules(rules)) return kMtBadRules;
  const MatchDefinition *definition = definitionAt(rules, number);
  if (definition == nullptr) return kMtNoSuchDefinition;
  storeIfWanted(m, definition->m);
  storeIfWanted(u, definition->u);
  // Both parameters are stored whatever this count says, so the caller must look at it to know how
  // many apply.
  storeIfWanted(paramCount, definition->paramCount);
  storeIfWanted(param1, definition->param1);
  storeIfWanted(param2, definition->param2);
  return kMtOk;
}

VORN_API int32_t VORN_mtGetDefWeights(VORN_MatchRules *rules, int16_t number, int16_t *agreement,
                                      int16_t *disagreement, int16_t *missingWeight) {
  if (!isRules(rules)) return kMtBadRules;
  const MatchDefinition *definition = definitionAt(rules, number);
  if (definition == nullptr) return kMtNoSuchDefinition;
  storeIfWanted(agreement, definition->agreement);
  storeIfWanted(disagreement, definition->disagreement);
  // This weight is worked out by missingWeightOf, unlike the two above, which are fields of the
  // definition.
  storeIfWanted(missingWeight, missingWeightOf(*definition));
  return kMtOk;
}

VORN_API int32_t VORN_mtGetCandPos(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index,
                                   int16_t *position) {
  if (!isControl(control)) return kMtBadControl;
  if (!isResult(result) || result->inUse == 0) return kMtBadResult;
  if (index == 0) return kMtBadRecordNumber;
  return readListPosition(result, index, position);
}

VORN_API int32_t VORN_mtGetCompare(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index,
                                   int16_t definition, int16_t *outcome, int16_t *weight) {
  if (!isControl(control)) return kMtBadControl;
  if (!isResult(result) || result->inUse == 0) return kMtBadResult;
  if (index == 0) return kMtBadRecordNumber;
  // No rules are passed in, so the number is checked against the count held in the result.
  if (definition < 0 || definition >= result->definitionCount) return kMtNoSuchDefinition;
  return readComparison(result, index, definition, outcome, weight);
}

// Neither returns a code nor takes a buffer size, so the caller has to provide enough room.
VORN_API void VORN_mtQueryCodeEnum(int32_t code, char *buffer) { mtCodeText(code, buffer); }
