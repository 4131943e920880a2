// The query program.
#include "index/query/program.h"

#include "frame/memory.h"
#include "frame/text.h"

namespace vorn {
namespace {

// Items are added one at a time, so the array grows in steps: capacity goes 0, 210, 420 and so on.
constexpr int32_t kProgramGrowth = 210;
constexpr float kDefaultThreshold = 700.0f;

}  // namespace

void clearProgram(SegmentStack *stack) {
  stack->programCount = 0;
  stack->hasProgram = true;
}

SegmentStack *startProgram(Index *index) {
  SegmentStack *stack = segmentStackOf(index);
  if (stack == nullptr) return nullptr;
  clearProgram(stack);
  // clearProgram marks the program as present, so the mark is taken back here. A parse that
  // returns early, without finishProgram, then leaves no program.
  stack->hasProgram = false;
  index->query.ended = 1;
  return stack;
}

int16_t finishProgram(SegmentStack *stack, int16_t code) {
  stack->hasProgram = code == kProgramMade;
  // Items may have been appended before the failure; dropping the count discards them, while the
  // array keeps its capacity for the next program.
  if (code != kProgramMade) stack->programCount = 0;
  return code;
}

float fuzzyThreshold(float threshold) { return threshold < 1.0f ? kDefaultThreshold : threshold; }

bool appendItem(SegmentStack *stack, const ProgramItem &item) {
  // The capacity is raised after the array has grown, so a failed growth leaves count and capacity
  // as they were.
  if (stack->programCount == stack->programCapacity) {
    if (!reallocArray(stack->program, static_cast<size_t>(stack->programCapacity + kProgramGrowth))) return false;
    stack->programCapacity += kProgramGrowth;
  }
  stack->program[stack->programCount++] = item;
  return true;
}

bool appendKey(SegmentStack *stack, Index *index, const char *key, char flag) {
  // Zeroing the item starts the segment-wise fields done, nextSegment and state from zero.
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
