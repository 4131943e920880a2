// Matching a case against a candidate list: the case is copied from its
// match key, every candidate is scored under the rules into a result.
#include <cstring>

#include "frame/messages.h"
#include "matcher/codes.h"
#include "matcher/comparisons.h"
#include "matcher/control.h"
#include "matcher/field_values.h"
#include "matchkey/matchkey.h"

namespace vorn {
namespace {

// Scores one case against the candidates of a list and keeps a weight, side and position for each,
// along with the best. The match checks its handles, copies the current case into the rules, takes
// a result from the control and makes room for entries before it walks the list. The case and the
// padded candidate live in buffers of the rules, so one rules object can serve one match at a
// time.
bool isDigitsAndBlanks(const Field &value) {
  for (int32_t i = 0; i < value.length; ++i) {
    char c = value.text[i];
    if (c != ' ' && (c < '0' || c > '9')) return false;
  }
  return true;
}

// The item count a candidate gives through the count variable of an array.
void readItemCount(const MatchDefinition &definition, const char *candidate, CompareContext *context) {
  // Cleared first, so the count for one array is not carried over to the next.
  context->hasItemCount = false;
  if (definition.countVariable == kNoVariable) return;
  Field count = fieldAt(candidate, definition.countPlace.begin, definition.countPlace.length,
                        definition.countMissingType);
  Number number = readNumber(count);
  // Stricter than readNumber, which accepts signs and points: 1.5 or -3 gives no item count.
  if (!isDigitsAndBlanks(count) || isMissing(count, number)) return;
  context->hasItemCount = true;
  context->itemCount = static_cast<int16_t>(number.value < INT16_MAX ? number.value : INT16_MAX);
}

// Which weight a comparison gave: a missing value, A, D, or one between.
int16_t outcomeOf(const MatchDefinition &definition, const Score &score) {
  if (score.missing != kNoneMissing) return VORN_MT_OUTCOME_MISSING;
  if (score.weight == definition.agreement) return VORN_MT_OUTCOME_AGREEMENT;
  if (score.weight == definition.disagreement) return VORN_MT_OUTCOME_DISAGREEMENT;
  return VORN_MT_OUTCOME_PARTIAL;
}

// Applies the definitions by variable, in the order of the variables and,
// for one variable, of its definitions; what each gave goes into
// comparisons, at the definition's number.
void scoreCandidate(const VORN_MatchControl &control, const VORN_MatchRules &rules, const char *candidate,
                    ResultEntry *entry, Comparison *comparisons) {
  CompareContext context = startCandidate(control.centuryBase, control.centuryPivot);
  int32_t total = 0;
  for (int v = 0; v < rules.variableCount; ++v) {
    for (const MatchDefinition *definition = rules.variables[v].definition; definition != nullptr;
         definition = definition->next) {
      if (definition->type == kArray) readItemCount(*definition, candidate, &context);
      Score score = compareDefinition(*definition, rules.caseRecord, candidate, context);
      comparisons[definition - rules.definitions] = Comparison{score.weight, outcomeOf(*definition, score)};
      total += score.weight;
    }
  }
  if (total > INT16_MAX) total = INT16_MAX;
  if (total < INT16_MIN) total = INT16_MIN;
  entry->weight = static_cast<int16_t>(total);
  entry->side = context.side == kLeftSide ? 'L' : context.side == kRightSide ? 'R' : ' ';
  entry->position = context.position;
}

// The case record of rules: the current record of its dictionary, which
// must still have the length the rules were compiled for.
bool copyCase(const VORN_MatchControl &control, VORN_MatchRules *rules) {
  int16_t length = 0;
  if (control.context == nullptr || mkRecordLength(control.context, rules->dictName, &length) != 0 ||
      length != rules->recordLength) {
    return false;
  }
  return mkCopy(control.context, rules->dictName, rules->caseRecord) == 0;
}

int32_t takeResult(VORN_MatchControl *control, VORN_MatchResult **out) {
  for (int i = 0; i < control->resultCount; ++i) {
    if (control->results[i]->inUse == 0) {
      *out = control->results[i];
      return kMtOk;
    }
  }
  if (control->resultCount == kMaxResults) {
    msgPrintShort("All %d match results are in use, VORN_mtMatch: end one with VORN_mtEndMatch\n", kMaxResults);
    return kMtBadResult;
  }
  VORN_MatchResult *result = allocZeroed<VORN_MatchResult>();
  if (result == nullptr) return kMtNoMemory;
  control->results[control->resultCount++] = result;
  *out = result;
  return kMtOk;
}

// Room for the entries and comparisons of candidates, kept from earlier matches where it suffices.
bool growEntries(VORN_MatchResult *result, int32_t candidates, int16_t definitionCount) {
  size_t comparisons = static_cast<size_t>(candidates) * static_cast<size_t>(definitionCount);
  if (!result->comparisons.reserve(comparisons)) return false;
  result->comparisons.count = comparisons;
  size_t needed = static_cast<size_t>((candidates + kEntryBlockSize - 1) / kEntryBlockSize);
  if (!result->blocks.reserve(needed)) return false;
  while (result->blocks.count < needed) {
    EntryBlock *block = allocZeroed<EntryBlock>();
    if (block == nullptr) return false;
    result->blocks.push(block);
  }
  return true;
}

// The candidate records of list in order, read where they are stored or,
// when the rules reach beyond the record length, from a blank-padded copy.
void scoreList(const VORN_MatchControl &control, VORN_MatchRules *rules, VORN_MatchResult *result) {
  const VORN_CandidateList *list = result->list;
  size_t slot = static_cast<size_t>(list->recordLength) + 1;
  bool padded = rules->candidateExtent > list->recordLength;
  if (padded) {
    std::memset(rules->candidateRecord, ' ', static_cast<size_t>(rules->candidateExtent));
    rules->candidateRecord[rules->candidateExtent] = '\0';
  }
  int32_t number = 1;
  for (const CandidateBlock *block = &list->first; block != nullptr && number <= list->count;
       block = block->next) {
    for (int16_t s = 0; s < block->slotCount && number <= list->count; ++s, ++number) {
      const char *record = block->records + s * slot;
      if (padded) {
        std::memcpy(rules->candidateRecord, record, static_cast<size_t>(list->recordLength));
        record = rules->candidateRecord;
      }
      ResultEntry &entry = resultEntry(result, number);
      Comparison *comparisons = result->comparisons.items + (number - 1) * rules->definitionCount;
      scoreCandidate(control, *rules, record, &entry, comparisons);
      if (number == 1 || entry.weight > result->bestWeight) {
        result->best = static_cast<int16_t>(number);
        result->bestWeight = entry.weight;
      }
    }
  }
}

}  // namespace

int32_t matchCase(VORN_MatchControl *control, VORN_MatchRules *rules, VORN_CandidateList *list,
                  VORN_MatchResult **out) {
  if (!copyCase(*control, rules)) return kMtInvalidMatchKey;

  VORN_MatchResult *result = nullptr;
  int32_t code = takeResult(control, &result);
  if (code != kMtOk) return code;
  std::memcpy(result->tag, "CASE", 4);
  result->count = list->count;
  result->rules = rules;
  result->list = list;
  result->best = 0;
  result->bestWeight = 0;
  result->ordered = 0;
  result->definitionCount = rules->definitionCount;
  if (!growEntries(result, list->count, rules->definitionCount)) return kMtNoMemory;
  result->inUse = 1;
  *out = result;
  if (list->count == 0) return kMtNoCandidates;
  scoreList(*control, rules, result);
  return kMtOk;
}

}  // namespace vorn
