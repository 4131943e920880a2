// A line of the specification file cut into operands: the command word
// and up to nineteen further operands.
#ifndef VORN_STANDARDIZER_COMPILER_COMMAND_LINE_H
#define VORN_STANDARDIZER_COMPILER_COMMAND_LINE_H

#include <cstdint>

namespace vorn {

constexpr int kMaxOperandsPerLine = 20;  // the command word included
constexpr int kOperandSize = 62;         // 61 characters and the terminator

// Status of a command line.
constexpr int16_t kLineGood = 0;
constexpr int16_t kLineError = 1;  // an error was reported
constexpr int16_t kLineStopReading = 2;

struct CommandLine {
  char operands[kMaxOperandsPerLine][kOperandSize];
  int16_t count;
  int16_t status;
};

// Cuts text into operands, upper-cased when upperCase is set; the status
// is left as it is.  Returns whether any word operand was found (a line of
// hyphens only has none).  *errorMessage becomes the number of the
// message the cut ended with (6: too many operands, 7: an operand too
// long), or -1; the operands cut before it stay.
bool cutCommandLine(const char *text, bool upperCase, CommandLine *line, int *errorMessage);

}  // namespace vorn

#endif
