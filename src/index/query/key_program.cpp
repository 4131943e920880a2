// A query given as keys and operators: the items are checked and become
// the handle's postfix program as they stand, fuzzy keys expanded as the
// parser expands them.
#include <cstring>

#include "index/catalogue.h"
#include "index/insert_cache.h"
#include "index/query/fuzzy_terms.h"
#include "index/query/queries.h"

namespace vorn {
namespace {

bool isKeyFlag(char flag) { return flag != '\0' && std::strchr(" ?PS\\", flag) != nullptr; }

// How many operands an item takes: -1 for an unknown type.
int operandsOf(char type) {
  if (type == 'K') return 0;
  if (type == '#') return 1;
  return type != '\0' && std::strchr("&/$", type) != nullptr ? 2 : -1;
}

// The item's sequence, or null when it names one that is not open.
Index *sequenceOf(Index *index, const VORN_QueryItem &item) {
  if (item.index == nullptr) return index;
  return isOpenHandle(item.index) ? item.index : nullptr;
}

bool isGoodKey(Index *index, const VORN_QueryItem &item) {
  return isKeyFlag(item.flag) && item.key != nullptr && std::strlen(item.key) <= static_cast<size_t>(kMaxTermLength) &&
         sequenceOf(index, item) != nullptr;
}

// 0 when the items form a program, else the number of the first wrong one.
int16_t checkItems(Index *index, const VORN_QueryItem *items, int32_t count) {
  int32_t operands = 0;
  for (int32_t at = 0; at < count; ++at) {
    const VORN_QueryItem &item = items[at];
    int takes = operandsOf(item.type);
    bool good = takes == 0 ? isGoodKey(index, item) : takes > 0 && operands >= takes;
    if (!good) return static_cast<int16_t>(at < 32766 ? at + 1 : 32767);
    operands += 1 - takes;
  }
  if (count > 0 && operands != 1) return static_cast<int16_t>(count < 32767 ? count : 32767);
  return kProgramMade;
}

int16_t appendItems(SegmentStack *stack, Index *index, const VORN_QueryItem *items, int32_t count, float threshold,
                    VORN_FuzzyFn callback) {
  for (int32_t at = 0; at < count; ++at) {
    const VORN_QueryItem &item = items[at];
    if (item.type != 'K') {
      if (!appendOperator(stack, item.type)) return kProgramNoMemory;
      continue;
    }
    Index *sequence = sequenceOf(index, item);
    flushInsertCache(sequence);
    if (!appendKey(stack, sequence, item.key, item.flag)) return kProgramNoMemory;
    if (item.flag != ' ' && !expandFuzzyTerm(stack, threshold, callback)) return kProgramNoMemory;
  }
  return kProgramMade;
}

}  // namespace

int16_t parseKeys(Index *index, const VORN_QueryItem *items, int32_t count, float threshold, VORN_FuzzyFn callback) {
  flushInsertCache(index);
  SegmentStack *stack = startProgram(index);
  if (stack == nullptr) return kProgramNoMemory;
  if (count < 0 || (items == nullptr && count > 0)) return 1;
  int16_t code = checkItems(index, items, count);
  if (code == kProgramMade) code = appendItems(stack, index, items, count, fuzzyThreshold(threshold), callback);
  return finishProgram(stack, code);
}

}  // namespace vorn
