// The compile messages of the standardizer: one text per number, printed
// either through the line reporter of the specification file or plainly.
#ifndef VORN_STANDARDIZER_COMPILER_COMPILE_MESSAGES_H
#define VORN_STANDARDIZER_COMPILER_COMPILE_MESSAGES_H

namespace vorn {

struct StanHandle;

// Messages 0 to 198 are the standardizer's numbered messages; the numbers
// from 199 on are messages of cases that have no number of their own.
enum CompileMessage {
  kMsgSeplistBeforeProcess = 199,
  kMsgStriplistBeforeProcess,
  kMsgDelimiterCharacter,
  kMsgProcessNameMissing,
  kMsgOutputFileNotOpened,
  kMsgNoMatchKeyContext,
  kMsgFileNameTooLong,
  kCompileMessageCount
};

const char *compileMessage(int number);

// Prints the message plainly.
void printCompileMessage(int number);
// Prints the follow-up line " %s\n" of a message with text, its own line
// end left out.
void printFollowUp(const char *text);
// Prints the message through the line reporter, with the number and the
// text of the specification line being read.
void reportAtSpecLine(const StanHandle *stan, int number);

}  // namespace vorn

#endif
