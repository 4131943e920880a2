// Compiling the pattern files of a handle: the reading of a pattern file,
// plain or scrambled, the classes of its lines, the reporting of its
// errors, and the parsers of its pattern lines and action lines.
#ifndef VORN_STANDARDIZER_COMPILER_PATTERN_FILE_H
#define VORN_STANDARDIZER_COMPILER_PATTERN_FILE_H

#include <cstdint>

#include "standardizer/compiler/pattern.h"
#include "standardizer/compiler/pattern_action.h"

namespace vorn {

struct StanHandle;
struct Condition;
struct ValueTest;

constexpr int kPatternLineSize = 254;  // 253 characters and the terminator
constexpr unsigned char kScrambledMark = 0x9B;

// One open pattern file being read line by line.
struct PatternReader {
  void *stream;
  bool scrambled;
  int32_t lineNumber;           // of the line last read, counted as the pass counts
  char line[kPatternLineSize];  // the line last read, unscrambled, its line end removed
};

// Opens the file and reads its header line.  countHeader: whether the
// header counts as line 1 (the building pass over a plain file).
bool openPatternReader(PatternReader *reader, const char *fileName);
void rewindPatternReader(PatternReader *reader, bool countHeader);
bool readPatternLine(PatternReader *reader);
void closePatternReader(PatternReader *reader);

enum PatternLineKind {
  kLineIgnored,  // blank, too short or a comment
  kLineAction,
  kLinePattern,
  kLineSubStart,   // \SUB
  kLineSubEnd,     // \END_SUB
  kLinePostStart,  // \POST_START
  kLinePostEnd,    // \POST_END
};

PatternLineKind classifyPatternLine(const char *line);
// The line from its first character that is no blank or tab.
const char *skipBlanks(const char *text);

// The pattern file being compiled, for its error messages.
struct PatternFile {
  StanHandle *stan;
  int process;
  const char *fileName;
  PatternReader reader;
  bool hasErrors;  // an error of this file was reported
  bool endsFile;   // an error has ended the file's compilation
};

// Prints message with the line, its number and the file name, and marks
// the handle's patternErrors.
void patternError(PatternFile *file, int message);
// The same with two message texts (the pairs 80 and 81, 82 and 83).
void patternErrorPair(PatternFile *file, int first, int second);
// The same for a value test: the line is shown once more as its input.
// After kMessagePrinted only the lines that follow the message are printed.
void valueTestError(PatternFile *file, int message);
// The line number and file lines after a message printed by the caller,
// and the mark of patternErrors.
void patternErrorEnd(PatternFile *file);
// Marks the file in error and ended, for errors printed by the caller.
void patternFileFailed(PatternFile *file);
// As patternError, but a warning: the line is accepted.
void patternWarning(PatternFile *file, int message);
// As patternError, and the file's compilation ends.
void patternFileError(PatternFile *file, int message);
// A message whose follow-up line is detail instead of the line.
void patternErrorWith(PatternFile *file, int message, const char *detail);

// What the counting pass found in a file.
struct PatternCounts {
  int patternLines;
  int subroutines;
  int calls;
  bool postBlock;
};

// The counting pass: checks the structure of the file and counts its
// parts; false after an error (reported), which ends the file.
bool countPatternFile(PatternFile *file, PatternCounts *counts);

// The building pass: fills the handle's patterns and action lists; false
// when the file's compilation ended early.
bool buildPatternFile(PatternFile *file, const PatternCounts &counts);

// The post-action pass over the block between "\POST_START" and
// "\POST_END"; false after an error (reported).
bool compilePostActions(PatternFile *file);

// An action line of pattern patternIndex (Part of the building pass).
struct ActionContext {
  int patternIndex;
  bool inSubroutine;
  int *callCount;  // entries of the call table filled so far
};
void compileActionLine(PatternFile *file, const ActionContext &context);

// Whether operand 0 of pattern only positions to a line.
bool onlyPositionsToLine(const Pattern *pattern);

// Parses one pattern line into pattern; false after an error (reported).
bool parsePatternLine(PatternFile *file, Pattern *pattern);

// Ranges "(a:b)": parses the range at text[*position] ('('), moving past it.
// Returns -1, or the number of the message that refuses it.
int parseRange(const char *text, int *position, Range *range);

// Value tests and conditions of an operand, parsed from text[*position]
// (just after '=', or at '['); return -1 or the message number (printed
// by the caller).  Two messages name what the line cannot: the value file
// that cannot be opened and the conditions' invalid character.  They are
// printed here, and kMessagePrinted is returned.  patternFile: the file
// being compiled, beside which its value files are looked for first.
int parseValueTest(StanHandle *stan, const char *patternFile, ValueTest *test, const char *text,
                   int *position);
constexpr int kMessagePrinted = -2;
int parseCondition(StanHandle *stan, const Pattern *pattern, int operand, Condition *condition,
                   const char *text, int *position);

// Looks up a two-character field in the dictionaries of the processes in
// order: the first process whose dictionary has it, or -1.
int findFieldProcess(StanHandle *stan, const char *field);

// The slot of user variable name, or -1 when it is not defined.
int findUserVar(const StanHandle *stan, const char *name);
// Defines user variable name; false when that would make MAX_USER_VARS.
bool defineUserVar(StanHandle *stan, const char *name);

}  // namespace vorn

#endif
