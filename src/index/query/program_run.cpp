// The check before a program runs.
#include "index/query/program_run.h"

#include "index/catalogue.h"
#include "index/insert_cache.h"

namespace vorn {

SegmentStack *runnableProgram(Index *index) {
  SegmentStack *stack = index->segments;
  if (stack == nullptr || !stack->hasProgram) return nullptr;
  for (int32_t item = 0; item < stack->programCount; ++item) {
    Index *owner = stack->program[item].index;
    if (stack->program[item].type != 'K') continue;
    if (!isOpenHandle(owner)) return nullptr;
    flushInsertCache(owner);
  }
  return stack;
}

}  // namespace vorn
