// Running a query program into a result set.
#include "index/query/program_run.h"
#include "index/query/queries.h"
#include "index/query/result_set.h"

namespace vorn {
namespace {

void freeStack(ResultSet *top) {
  while (top != nullptr) {
    ResultSet *below = top->below;
    freeResultSet(top);
    top = below;
  }
}

// Applies one program item to the stack of sets; false when memory runs
// out or a page cannot be read.
bool applyItem(ResultSet **top, ProgramItem *item) {
  if (item->type == 'K' || item->type == 'N') {
    ResultSet *set = newResultSet(item->type == 'K' ? item : nullptr);
    if (set == nullptr) return false;
    set->below = *top;
    *top = set;
    return true;
  }
  if (*top == nullptr) return true;
  if (item->type == '#') {
    if (!loadResultSet(*top)) return false;
    complementSet(*top);
    return true;
  }
  ResultSet *operand = *top;
  if (operand->below == nullptr) return true;
  bool combined = combineSets(operand->below, operand, item->type);
  *top = operand->below;
  freeResultSet(operand);
  return combined;
}

ResultSet *runProgram(SegmentStack *stack) {
  ResultSet *top = nullptr;
  for (int32_t at = 0; at < stack->programCount; ++at) {
    if (!applyItem(&top, &stack->program[at])) {
      freeStack(top);
      return nullptr;
    }
  }
  ResultSet *result = top != nullptr ? top : newResultSet(nullptr);
  if (result == nullptr) return nullptr;
  freeStack(result->below);
  result->below = nullptr;
  if (finishSet(result)) return result;
  freeResultSet(result);
  return nullptr;
}

}  // namespace

ResultSet *queryResult(Index *index) {
  SegmentStack *stack = runnableProgram(index);
  return stack == nullptr ? nullptr : runProgram(stack);
}

}  // namespace vorn
