// The check before a program runs.
#include "index/query/program_run.h"

#include "index/catalogue.h"
#include "index/insert_cache.h"

namespace vorn {

bool programSequencesOpen(const SegmentStack *stack) {
  for (int32_t item = 0; item < stack->programCount; ++item) {
    const ProgramItem &key = stack->program[item];
    // The handle is tested first because its entry may be read only while it is open. Operators
    // and 'N' items name no sequence and pass.
    if (key.type == 'K' && (!isOpenHandle(key.index) || key.index->entry != key.sequence)) return false;
  }
  return true;
}

SegmentStack *runnableProgram(Index *index) {
  SegmentStack *stack = index->segments;
  if (stack == nullptr || !stack->hasProgram || !programSequencesOpen(stack)) return nullptr;
  // The check above covers the whole program first, so a refused program flushes no cache.
  for (int32_t item = 0; item < stack->programCount; ++item)
    if (stack->program[item].type == 'K') flushInsertCache(stack->program[item].index);
  return stack;
}

}  // namespace vorn
