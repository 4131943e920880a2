// The compiled pattern program of a process: one instruction value and one
// fail address per address, the sentinels of fail addresses not yet known,
// and the subroutine tables.
#ifndef VORN_STANDARDIZER_COMPILER_PROGRAM_H
#define VORN_STANDARDIZER_COMPILER_PROGRAM_H

#include <cstdint>

#include "standardizer/compiler/instructions.h"

namespace vorn {

constexpr int kMaxProcesses = 3;

// Fail addresses that stand for a target not yet known while the program
// is generated; none is left in a finished program.
constexpr int32_t kFailToEndOfMain = 999999999;    // kInsEndOfMain after the main section
constexpr int32_t kFailToNextPattern = 999999998;  // the next pattern's start
constexpr int32_t kFailToReturn = 999999997;       // kInsReturn after a subroutine
constexpr int32_t kFailToActions = 999999996;      // the pattern's own kInsActions

// Room beyond the emitted instructions; those entries stay 0.
constexpr int32_t kProgramSlack = 100;

struct PatternFilter;

// The programs of the three processes.
struct CompiledPrograms {
  int16_t *instructionArray[kMaxProcesses];
  int32_t *failAddressArray[kMaxProcesses];
  int32_t *failTargetArray[kMaxProcesses];  // where a failure at each address goes on
  int16_t *decodedArray[kMaxProcesses];     // the instructions with their runs
  int32_t instructionCount[kMaxProcesses];  // addresses 0 .. count-1 hold the program
  PatternFilter *patternFilter[kMaxProcesses];  // null when the patterns have no class summaries
};

// Entry 0 is the main section, named "main"; a subroutine dropped for
// having no pattern has start address -1.
struct SubRoutine {
  char *name;
  int32_t startAddress;  // first instruction of its first pattern; 0 for main
  int16_t firstPattern;  // pattern numbers count all patterns of the file from 0
  int16_t lastPattern;
};

struct SubRoutineCall {
  char *name;
  int32_t jumpFromPC;  // address of the CALL instruction
  int32_t targetPC;    // startAddress of the called subroutine
  int16_t followedByExit;
  int16_t callingPattern;
  int16_t targetFirstPattern;
};

constexpr int kSubRoutineNameMax = 19;

}  // namespace vorn

#endif
