// The query program.
#include "index/query/program.h"

#include "frame/memory.h"
#include "frame/text.h"

namespace vorn {
namespace {

constexpr int32_t kProgramGrowth = 210;

}  // namespace

void clearProgram(SegmentStack *stack) {
  // The item array and its capacity stay allocated, so the next program reuses the memory.
  stack->programCount = 0;
  stack->hasProgram = true;
}

bool appendItem(SegmentStack *stack, const ProgramItem &item) {
  if (stack->programCount == stack->programCapacity) {
    // Capacity counts items and grows in fixed steps, from 0 to 210 to 420. It is raised only once
    // the reallocation has succeeded, so a failure leaves both counters as they were.
    if (!reallocArray(stack->program, static_cast<size_t>(stack->programCapacity + kProgramGrowth))) return false;
    stack->programCapacity += kProgramGrowth;
  }
  stack->program[stack->programCount++] = item;
  return true;
}

bool appendKey(SegmentStack *stack, Index *index, const char *key, char flag) {
  ProgramItem item = {};
  item.type = 'K';
  item.flag = flag;
  item.index = index;
  item.sequence = index->entry;
  copyText(item.key, sizeof item.key, key);
  return appendItem(stack, item);
}

bool appendOperator(SegmentStack *stack, char op) {
  ProgramItem item = {};
  item.type = op;
  item.flag = ' ';
  return appendItem(stack, item);
}

}  // namespace vorn
