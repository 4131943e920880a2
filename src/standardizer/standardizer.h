// The operations on a standardizer handle that the exported functions
// call in: compiling a handle, closing it, deriving its layout tables and
// standardizing one record.
#ifndef VORN_STANDARDIZER_STANDARDIZER_H
#define VORN_STANDARDIZER_STANDARDIZER_H

#include <cstdint>

#include "matchkey/matchkey.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {

// A new handle in *stan, compiled from specFile and its companion files;
// keyLength (may be null) grows by the length of every match key read.
// 0, or 1 with the message out; a failed compile may leave a partial
// handle in *stan for closeStandardizer.
int16_t compileStandardizer(const char *specFile, MatchKeyContext *context, int16_t *keyLength,
                            VORN_StanHandle **stan);

// Closes the handle's files and releases it with all it owns: 0, 16 when
// a token table and 23 when a dictionary cannot be released (the text of
// the failure is printed).
int32_t closeStandardizer(StanHandle *stan);

// Whether the handle holds what a record needs: a compile that failed
// hands back a handle without some of it, or with pattern errors.
bool isCompiled(const StanHandle *stan);

// Reads the next record into record and rawRecord and runs it through
// every process into keys and aux.  0 or a standardizer code.
int32_t standardizeRecord(StanHandle *stan, char *record, char *keys, char *aux, int16_t *firstCall,
                          char *rawRecord);

// The per-line layout tables, derived from the formats: 0, or 1 (with the
// message) when memory runs out.
int32_t setNewFormats(StanHandle *stan);

}  // namespace vorn

#endif
