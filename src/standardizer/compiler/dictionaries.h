// The output keys and the match-key dictionaries of the processes.
#ifndef VORN_STANDARDIZER_COMPILER_DICTIONARIES_H
#define VORN_STANDARDIZER_COMPILER_DICTIONARIES_H

#include <cstdint>

namespace vorn {

struct StanHandle;

// Without KEYORDER, the keys are the processes, one per dictionary file.
// 0, or 1 when memory runs out.
int defaultKeys(StanHandle *stan);

// Loads each process's dictionary (shared by processes that name the same
// file), measures it, and measures the keys that no process fills;
// keyLength (may be null) grows by every length read.  0 or 1.
int mkDictionaries(StanHandle *stan, int16_t *keyLength);

}  // namespace vorn

#endif
