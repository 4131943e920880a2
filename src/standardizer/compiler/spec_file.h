// Reading the specification file (the first half of VORN_asStanComp): its
// commands, the field specifications of the processes and the auxiliary
// output list, and the checks at its end.
#ifndef VORN_STANDARDIZER_COMPILER_SPEC_FILE_H
#define VORN_STANDARDIZER_COMPILER_SPEC_FILE_H

#include <cstdint>

#include "standardizer/compiler/command_line.h"

namespace vorn {

struct StanHandle;

// The line being handled, cut twice: upper-cased for command words and
// keywords, and as written for names.
struct SpecLine {
  CommandLine upper;
  CommandLine asWritten;
};

// Reads the whole file into the handle.  Returns 0 when the compile goes
// on, 1 when it fails (the messages are out).
int readSpecFile(StanHandle *stan, const char *specFile);

// Reports message through the line reporter and marks the line in error.
void specLineError(StanHandle *stan, SpecLine *line, int message);

// Each command returns false when the compile must end at once.
bool commandStandardize(StanHandle *stan, SpecLine *line);
bool commandCharList(StanHandle *stan, SpecLine *line, bool separators);
bool commandMisc(StanHandle *stan, SpecLine *line, const char *code);
void commandMove(StanHandle *stan, SpecLine *line);

// Step 8: merges duplicate field specifications and computes positions.
void finishFormats(StanHandle *stan);

// name followed by a companion-file extension ("CLS", "PAT" or "DCT"),
// upper-cased when the last letter of name is upper case; null when memory
// runs out.
char *fileNameWithExtension(const char *name, const char *extension);

// A text of decimal digits only (at least one), read with saturation.
bool readDigits(const char *text, int32_t *value);
int16_t saturateToInt16(int32_t value);

}  // namespace vorn

#endif
