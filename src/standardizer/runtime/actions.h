// What the action instructions share: user variables by name, the match-key
// fields of the process's dictionary, and joining texts into a buffer.
#ifndef VORN_STANDARDIZER_RUNTIME_ACTIONS_H
#define VORN_STANDARDIZER_RUNTIME_ACTIONS_H

#include <cstddef>

#include "matchkey/matchkey.h"
#include "standardizer/runtime/engine.h"

namespace vorn {

constexpr size_t kFieldValueSize = kFieldLengthMax + 1;

// The value slot of the user variable of that name, or null.
char *userVariable(Engine &e, const char *name);
// Sets a user variable (cut to its slot); nothing when there is none.
void setUserVariable(Engine &e, const char *name, const char *value);

// Reads a field of the process's dictionary (found by name, or as found
// before) with blanks at both ends
// removed (only the trailing ones with keepLeading); false (with the
// match-key text printed and errorCode 20) when it cannot be read.
bool readField(Engine &e, const char *name, KeptField *found, char out[kFieldValueSize], bool keepLeading = false);
// Writes a field (value may be changed in place), marks the record as
// fired and, with DEBUG, writes "name = value" to the output file; false
// (text printed, errorCode 19) when it cannot be written.
bool writeField(Engine &e, const char *name, KeptField *found, char *value);

// out := first followed by second, cut to size; first, second and out may overlap.
void joinTexts(char *out, size_t size, const char *first, const char *second);

}  // namespace vorn

#endif
