// The counting pass over a pattern file: every pattern line must be
// followed by its action set, subroutines must be closed and called only
// from the main section, and the sizes of the tables are counted.
#include <cstring>

#include "frame/messages.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

struct CountState {
  PatternCounts counts;
  int actionSets;
  int subroutineEnds;
  bool afterAction;  // the line before was an action line
  bool inSubroutine;
  bool patternHasCall;
  bool afterCall;  // the current action set has had a CALL
};

bool startsWith(const char *text, const char *word) { return std::strncmp(text, word, 4) == 0; }

// A message of the counting pass, with the file and the line number.
bool countError(PatternFile *file, int message) {
  printCompileMessage(message);
  msgPrint("pattern file %s\n", file->fileName);
  msgPrint("line number %d\n", static_cast<int>(file->reader.lineNumber));
  patternFileFailed(file);
  return false;
}

bool countAction(PatternFile *file, CountState *state) {
  const char *word = skipBlanks(file->reader.line);
  bool opensNothing =
      startsWith(word, "SOUN") || startsWith(word, "RSOU") || startsWith(word, "ASSI");
  bool call = startsWith(word, "CALL");
  if (!call && state->afterCall && !startsWith(word, "EXIT")) return countError(file, 176);
  if (!opensNothing && !state->afterAction) {
    ++state->actionSets;
    if (state->actionSets != state->counts.patternLines) return countError(file, 51);
  }
  state->afterAction = !opensNothing || state->afterAction;
  if (call) {
    if (state->inSubroutine) return countError(file, 177);
    if (state->patternHasCall) return countError(file, 175);
    state->patternHasCall = true;
    state->afterCall = true;
    ++state->counts.calls;
  }
  return true;
}

bool countLine(PatternFile *file, CountState *state, PatternLineKind kind) {
  switch (kind) {
    case kLinePattern:
      ++state->counts.patternLines;
      state->afterAction = state->patternHasCall = state->afterCall = false;
      return true;
    case kLineAction:
      return countAction(file, state);
    case kLineSubStart:
      if (state->counts.patternLines == 0) return countError(file, 180);
      ++state->counts.subroutines;
      state->inSubroutine = true;
      state->afterAction = state->afterCall = false;
      return true;
    case kLineSubEnd:
      if (++state->subroutineEnds != state->counts.subroutines) return countError(file, 168);
      state->afterAction = state->afterCall = false;
      return true;
    default:
      return true;
  }
}

}  // namespace

bool countPatternFile(PatternFile *file, PatternCounts *counts) {
  if (!file->reader.scrambled) msgPrintShort("Loading non-encrypted pattern file.\n");
  CountState state = {};
  bool inPostBlock = false;
  while (readPatternLine(&file->reader)) {
    PatternLineKind kind = classifyPatternLine(file->reader.line);
    if (kind == kLinePostStart) {
      inPostBlock = state.counts.postBlock = true;
    } else if (kind == kLinePostEnd) {
      inPostBlock = false;
    } else if (!inPostBlock && !countLine(file, &state, kind)) {
      return false;
    }
  }
  if (state.subroutineEnds != state.counts.subroutines) return countError(file, 168);
  if (state.counts.calls > 0 && state.counts.subroutines == 0) return countError(file, 171);
  *counts = state.counts;
  return true;
}

}  // namespace vorn
