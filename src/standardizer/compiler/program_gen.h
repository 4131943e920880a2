// The generation of a process's compiled pattern program from its
// Pattern records and action lists.
#ifndef VORN_STANDARDIZER_COMPILER_PROGRAM_GEN_H
#define VORN_STANDARDIZER_COMPILER_PROGRAM_GEN_H

namespace vorn {

struct PatternFile;

// Fills the process's instructionArray and failAddressArray, the start
// addresses of its subroutines and its call table; false when memory runs
// out (the message is out).
bool generateProgram(PatternFile *file);

struct CompiledPrograms;

// Fills the process's failTargetArray and decodedArray from its
// instructions and fail addresses (again after a change to them); false
// when memory runs out.
bool resolveFailTargets(CompiledPrograms *programs, int process);

}  // namespace vorn

#endif
