// Where a failure at each address of a compiled program goes on, worked
// out once so that the pattern engine need not scan for it.
#include "frame/memory.h"
#include "standardizer/compiler/program.h"
#include "standardizer/compiler/program_gen.h"

namespace vorn {
namespace {

// The instruction's fail address, or, when it has none or the instruction
// is not known, the start of the next pattern.
int32_t failTargetAt(const CompiledPrograms *programs, int process, int32_t pc, int32_t nextBoundary) {
  const int16_t *instructions = programs->instructionArray[process];
  int32_t target = programs->failAddressArray[process][pc];
  if (instructionHas(instructions[pc], kHasFailAddress) && target > 0 &&
      target < programs->instructionCount[process]) {
    return target;
  }
  return nextBoundary;
}

}  // namespace

bool resolveFailTargets(CompiledPrograms *programs, int process) {
  cbFree(programs->failTargetArray[process]);
  int32_t length = programs->instructionCount[process];
  programs->failTargetArray[process] = allocZeroed<int32_t>(static_cast<size_t>(length) + 1);
  if (programs->failTargetArray[process] == nullptr) return false;
  const int16_t *instructions = programs->instructionArray[process];
  int32_t nextBoundary = length;
  for (int32_t pc = length - 1; pc >= 0; --pc) {
    programs->failTargetArray[process][pc] = failTargetAt(programs, process, pc, nextBoundary);
    if (instructionHas(instructions[pc], kPatternBoundary)) nextBoundary = pc;
  }
  return true;
}

}  // namespace vorn
