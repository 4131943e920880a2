// What a record leaves behind: each process's output line in the output
// file, the key string in KEYORDER order, and the auxiliary output.
#ifndef VORN_STANDARDIZER_RUNTIME_OUTPUT_H
#define VORN_STANDARDIZER_RUNTIME_OUTPUT_H

#include <cstddef>
#include <cstdint>

#include "standardizer/compiler/stan_handle.h"
#include "vorn/standardizer.h"

namespace vorn {

constexpr size_t kKeysSize = VORN_AS_KEYS_SIZE;
constexpr size_t kAuxSize = VORN_AS_AUX_SIZE;

// Writes the process's match key followed by the formatted record as one
// line (padded to OUTRECORD) when the output file is open.
void writeOutputLine(StanHandle *stan, int process, const char *record);

// keys (kKeysSize bytes) := the match keys of the KEYORDER keys, blanks for
// a key that names no process; the keys' processes are found at the first
// call and kept in the handle.
void buildKeyString(StanHandle *stan, char *keys);

// aux (kAuxSize bytes) := the parts of the MOVE list.  0, or 22 when a
// match-key field cannot be read (its text is printed).
int32_t buildAuxOutput(StanHandle *stan, char *aux, const char *rawRecord);

}  // namespace vorn

#endif
