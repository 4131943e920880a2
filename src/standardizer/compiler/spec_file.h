// Reading the specification file (the first half of VORN_asStanComp): its
// commands, the field specifications of the processes and the auxiliary
// output list, and the checks at its end.
#ifndef VORN_STANDARDIZER_COMPILER_SPEC_FILE_H
#define VORN_STANDARDIZER_COMPILER_SPEC_FILE_H

#include <cstddef>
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

// The statements that name files (spec_file_names.cpp).  namesFiles: whether
// the upper-cased command word is one of them; its line is not held to the
// limits of the cut into operands.
bool namesFiles(const char *command);
// INFILE, OUTFILE, AUXOUTFILE (code FL, OF, AF): the rest of the line is
// the file name.
void setFileName(StanHandle *stan, SpecLine *line, const char *code);
bool setProcessFiles(StanHandle *stan, SpecLine *line);

// The process whose name is the length characters of name exactly, or -1.
int processNamed(const StanHandle *stan, const char *name, size_t length);
// Replaces *text by the length characters of name with the extension;
// false when memory runs out.
bool replaceFileName(char **text, const char *name, size_t length, const char *extension);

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
