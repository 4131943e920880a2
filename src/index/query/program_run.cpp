// The check before a program runs.
#include "index/query/program_run.h"

#include "index/catalogue.h"
#include "index/insert_cache.h"

namespace vorn {

SegmentStack *runnableProgram(Index *index) {
  SegmentStack *stack = index->segments;
  if (stack == nullptr || !stack->hasProgram) return nullptr;
  for (int32_t item = 0; item < stack->programCount; ++item) {
    const ProgramItem &key = stack->program[item];
    if (key.type != 'K') continue;
    if (!isOpenHandle(key.index) || key.index->entry != key.sequence) return nullptr;
    flushInsertCache(key.index);
  }
  return stack;
}

}  // namespace vorn
