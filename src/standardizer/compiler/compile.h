// The second half of VORN_asStanComp: the companion files of the
// processes (classification tables, dictionaries, pattern files) and the
// output files.
#ifndef VORN_STANDARDIZER_COMPILER_COMPILE_H
#define VORN_STANDARDIZER_COMPILER_COMPILE_H

#include <cstdint>

namespace vorn {

struct StanHandle;

// Compiles the pattern files of all processes: 0, or 1 when any had an
// error (handle's patternErrors) or memory ran out.
int buildPatternsActions(StanHandle *stan);

// The steps after the specification file; keyLength (may be null) grows
// by the length of every match key read.  0 or 1.
int compileCompanionFiles(StanHandle *stan, int16_t *keyLength);

}  // namespace vorn

#endif
