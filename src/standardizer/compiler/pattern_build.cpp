// The building pass over a pattern file: every pattern line becomes a
// Pattern record, every action line a PatternAction of the pattern before
// it, and "\SUB" ... "\END_SUB" blocks become entries of the subroutine
// table.
#include <cstring>

#include "frame/memory.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// Reads the pattern file again after the counting pass and fills the tables sized from those
// counts. Each line is classified and sent to a handler, and the handlers share one BuildState
// whose counters index the process's tables. An action line belongs to pattern patternsRead - 1,
// so the order of lines in the file decides which pattern gets it. Subroutine names are checked
// only after the last line, so a call may come before the block it names.
struct BuildState {
  int patternsRead;
  int subroutineCount;    // entries in use, main included
  int currentSubroutine;  // the open "\SUB", or 0
  int callCount;
  bool actionSetOpen;  // the last pattern has had an action
};

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '_'; }

// The class summary of a pattern: the classes it uses, and those it uses
// more than once (classes without a bit above bit 5 are left out).
void summarizeClasses(const Pattern *pattern, ClassSummary *summary) {
  for (int k = 0; k < kMaxOperands; ++k) {
    // A negated operand does not need its class in the record, so counting it would wrongly rule
    // out records that lack the class.
    if (pattern->negated[k]) continue;
    uint32_t bit = classBit(pattern->operandClass[k]);
    // This drops classes without a bit and also 'A' to 'F', which hold bits 0 to 5: 'F' gives 32
    // and is skipped, 'G' gives 64 and is kept.
    if (bit < (1u << 6)) continue;
    // Operands G, H, G leave the bits of G and H in word 0 and that of G alone in word 1.
    if ((summary->words[0] & bit) == 0) {
      summary->words[0] |= bit;
    } else {
      summary->words[1] |= bit;
    }
  }
}

// The class that the first visible token must have for the pattern to
// match, or 0: a pattern without a position or float tests its first
// operand, a plain class, against that token first and fails without it.
char leadingClass(const Pattern *pattern) {
  bool positioned = pattern->floatFlag[0] || pattern->linePosition != 0 || pattern->fixedPositionValue != 0 ||
                    pattern->floatFromRight || pattern->multiRetypeCount != 0;
  char c = pattern->operandClass[0];
  bool plainClass = c != kNoClass && c != kAnyToken && c != kUniversalClass && c != kEndOfField && c != kEndOfLine;
  return positioned || pattern->negated[0] || !plainClass ? kNoClass : c;
}

// Operand 0 is not looked at: in the '#' form that onlyPositionsToLine accepts, it is the
// end-of-line class itself.
bool hasMatchingOperand(const Pattern *pattern) {
  for (int k = 1; k < kMaxOperands; ++k) {
    char c = pattern->operandClass[k];
    if (c != kNoClass && c != kEndOfLine && c != kEndOfField) return true;
  }
  return false;
}

void buildAction(PatternFile *file, BuildState *state) {
  int p = file->process;
  int index = state->patternsRead - 1;
  Pattern *pattern = file->stan->patterns[p][index];
  if (!state->actionSetOpen) {
    state->actionSetOpen = true;
    if (onlyPositionsToLine(pattern) && !hasMatchingOperand(pattern)) {
      patternErrorWith(file, 194, pattern->lineText);
    }
    summarizeClasses(pattern, &file->stan->patternClassFlags[p][index]);
    file->stan->patternClassFlags[p][index].leadingClass = leadingClass(pattern);
  }
  ActionContext context = {index, state->currentSubroutine > 0, &state->callCount};
  compileActionLine(file, context);
}

// The name after "\SUB"; false with the message out when it is no name.
bool readSubroutineName(PatternFile *file, char *name) {
  const char *text = skipBlanks(skipBlanks(file->reader.line) + 4);
  // The scan may go one character past kSubRoutineNameMax, so a name that is too long is refused
  // instead of cut. "AB-C" is refused too, because the scan stops at '-', which is neither a blank
  // nor the end.
  int length = 0;
  if (isNameStart(text[0])) {
    while (isNameChar(text[length]) && length <= kSubRoutineNameMax) ++length;
  }
  char end = text[length];
  if (length == 0 || length > kSubRoutineNameMax || (end != '\0' && end != ' ' && end != '\t')) {
    patternError(file, 172);
    return false;
  }
  std::memcpy(name, text, static_cast<size_t>(length));
  name[length] = '\0';
  return true;
}

void startSubroutine(PatternFile *file, BuildState *state) {
  SubRoutine *table = file->stan->subRoutines[file->process];
  char name[kSubRoutineNameMax + 1];
  if (!readSubroutineName(file, name)) return;
  // The first block closes main. With three patterns read so far, main ends at index 2 and the
  // block's firstPattern is 3.
  if (state->subroutineCount == 1)
    table[0].lastPattern = static_cast<int16_t>(state->patternsRead - 1);
  SubRoutine &entry = table[state->subroutineCount];
  entry.name = dupText(name);
  if (entry.name == nullptr) {
    patternFileError(file, 173);
    return;
  }
  entry.startAddress = -1;
  entry.firstPattern = static_cast<int16_t>(state->patternsRead);
  entry.lastPattern = -1;
  state->currentSubroutine = state->subroutineCount++;
}

void endSubroutine(PatternFile *file, BuildState *state) {
  // An end line without an open block is ignored, for instance after a first "\SUB" whose name was
  // refused.
  if (state->currentSubroutine == 0) return;
  SubRoutine &entry = file->stan->subRoutines[file->process][state->currentSubroutine];
  entry.lastPattern = static_cast<int16_t>(state->patternsRead - 1);
  // A block without patterns is removed: opened after five patterns it has firstPattern 5 and
  // lastPattern 4. Its entry is the newest one, so lowering the count frees the slot for the next
  // block, and calls to its name are reported as unknown.
  if (entry.lastPattern < entry.firstPattern) {
    cbFree(entry.name);
    entry = {nullptr, -1, -1, -1};
    --state->subroutineCount;
  }
  state->currentSubroutine = 0;
}

void buildPattern(PatternFile *file, BuildState *state) {
  // The count moves on before anything can fail, so the actions that follow still find this
  // pattern at patternsRead - 1.
  Pattern *pattern = file->stan->patterns[file->process][state->patternsRead++];
  state->actionSetOpen = false;
  pattern->lineText = dupText(file->reader.line);
  if (pattern->lineText == nullptr) {
    patternFileError(file, 62);
    return;
  }
  parsePatternLine(file, pattern);
}

// The checks of the finished file: called subroutines exist, and no two
// have one name.
void checkSubroutines(PatternFile *file, const BuildState &state) {
  int p = file->process;
  const SubRoutine *table = file->stan->subRoutines[p];
  for (int c = 0; c < state.callCount; ++c) {
    const char *name = file->stan->subRoutineCalls[p][c].name;
    bool found = false;
    // The search starts at 1 because entry 0 is main, which is not a target for calls.
    for (int s = 1; s < state.subroutineCount; ++s)
      found = found || std::strcmp(table[s].name, name) == 0;
    if (!found) patternErrorWith(file, 178, name);
  }
  for (int s = 1; s < state.subroutineCount; ++s) {
    for (int t = s + 1; t < state.subroutineCount; ++t) {
      if (std::strcmp(table[s].name, table[t].name) == 0)
        patternErrorWith(file, 181, table[t].name);
    }
  }
}

}  // namespace

// True for a '#' line that starts with the end-of-line class, and for a '%n' whose value was moved
// to linePosition, which leaves fixedPositionValue at 0.
bool onlyPositionsToLine(const Pattern *pattern) {
  return (pattern->floatFromRight && pattern->operandClass[0] == kEndOfLine) ||
         (pattern->linePosition != 0 && pattern->fixedPositionValue == 0);
}

bool buildPatternFile(PatternFile *file, const PatternCounts &counts) {
  int p = file->process;
  StanHandle *stan = file->stan;
  rewindPatternReader(&file->reader, !file->reader.scrambled);
  // The subroutine count starts at 1 because allocateTables has already filled entry 0 with main.
  BuildState state = {0, 1, 0, 0, false};
  bool inPostBlock = false;
  while (!file->endsFile && readPatternLine(&file->reader)) {
    PatternLineKind kind = classifyPatternLine(file->reader.line);
    if (kind == kLinePostStart || kind == kLinePostEnd) {
      inPostBlock = kind == kLinePostStart;
      continue;
    }
    // Lines inside a post block are passed over here; compileProcessFile hands them to
    // compilePostActions afterwards.
    if (inPostBlock) continue;
    if (kind == kLinePattern && state.patternsRead < counts.patternLines)
      buildPattern(file, &state);
    if (kind == kLineAction && state.patternsRead > 0) buildAction(file, &state);
    if (kind == kLineSubStart) startSubroutine(file, &state);
    if (kind == kLineSubEnd) endSubroutine(file, &state);
  }
  // Stored before the early return, so the count fits the entries made even when the file is
  // abandoned.
  stan->subRoutineCount[p] = static_cast<int16_t>(state.subroutineCount);
  if (file->endsFile) return false;
  if (state.subroutineCount == 1) {
    stan->subRoutines[p][0].lastPattern = static_cast<int16_t>(state.patternsRead - 1);
  }
  // True is returned even when hasErrors is set; the caller tests that flag itself before it
  // generates the program.
  if (!file->hasErrors) checkSubroutines(file, state);
  return true;
}

}  // namespace vorn
