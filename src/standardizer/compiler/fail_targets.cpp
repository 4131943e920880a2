// Where a failure at each address of a compiled program goes on, and the
// program's decoded form with its runs of instructions, worked out once so
// that the pattern engine need not scan for them.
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

// The run that begins at pc, or the instruction there; 0 for a number
// that is no instruction, a run's number included.
int16_t decodedAt(const int16_t *instructions, int32_t length, int32_t pc) {
  int16_t first = instructions[pc];
  if (instructionProperties(first) == 0) return 0;
  int16_t second = pc + 1 < length ? instructions[pc + 1] : 0;
  int16_t third = pc + 2 < length ? instructions[pc + 2] : 0;
  if (first == kInsFloating && second == kInsFloatingRetry) return kRunFloatingStart;
  if (first != kInsNextOperand || second != kInsAdvance) return first;
  switch (third) {
    case kInsClass: return kRunOperandClass;
    case kInsFloatClass: return kRunOperandFloatClass;
    case kInsUnknownWords: return kRunOperandUnknownWords;
    default: return first;
  }
}

bool decodeProgram(CompiledPrograms *programs, int process) {
  cbFree(programs->decodedArray[process]);
  int32_t length = programs->instructionCount[process];
  programs->decodedArray[process] = allocZeroed<int16_t>(static_cast<size_t>(length) + 1);
  if (programs->decodedArray[process] == nullptr) return false;
  for (int32_t pc = 0; pc < length; ++pc) {
    programs->decodedArray[process][pc] = decodedAt(programs->instructionArray[process], length, pc);
  }
  return true;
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
  return decodeProgram(programs, process);
}

}  // namespace vorn
