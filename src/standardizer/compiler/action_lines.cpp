// The action lines of the building pass: which action a line holds, and
// EXIT, RETURN and CALL, which take no entity arguments.
#include <cstring>

#include "frame/memory.h"
#include "standardizer/compiler/actions.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// The words of actions with arguments, each followed by a blank (or tab).
const char *const kArgumentWords[] = {"MOVE",      "COPY",      "COPY_A",   "COPY_C",
                                      "COPY_S",    "CONCAT",    "CONCAT_A", "CONVERT",
                                      "CONVERT_P", "CONVERT_S", "PREFIX",   "PREFIX_A"};

// A semicolon ends a word too, so "EXIT;done" still counts as EXIT.
bool isWordEnd(char c) { return c == '\0' || c == ' ' || c == '\t' || c == ';'; }

// Equal first characters prove that text is at least as long as word, so text[length] is at worst
// the terminator. "EXITS" fails on the character after the word.
bool isWord(const char *text, const char *word) {
  size_t length = std::strlen(word);
  return std::strncmp(text, word, length) == 0 && isWordEnd(text[length]);
}

// Here a blank or tab must follow, so a bare "MOVE" is not taken, and "COPY_A [1]" matches its own
// entry rather than COPY.
bool takesArguments(const char *text) {
  for (const char *word : kArgumentWords) {
    size_t length = std::strlen(word);
    if (std::strncmp(text, word, length) == 0 && (text[length] == ' ' || text[length] == '\t')) {
      return true;
    }
  }
  return false;
}

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void compileCall(PatternFile *file, const ActionContext &context, PatternAction *action,
                 const char *text) {
  action->command = kActionCall;
  // Steps over the four letters of CALL, which the caller has already matched.
  const char *name = skipBlanks(text + 4);
  int length = 0;
  // The name must start with a letter. The loop may read one character more than the limit, which
  // is how the test after it notices a name that is too long.
  bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
  while (letter && isNameChar(name[length]) && length <= kSubRoutineNameMax) ++length;
  if (!letter || length > kSubRoutineNameMax || !isWordEnd(name[length])) {
    patternError(file, 172);
    return;
  }
  StanHandle *stan = file->stan;
  int p = file->process;
  // callCount runs through the calls of this process across action lines. Once it reaches
  // subRoutineCallCount the action keeps its command, but no further slot is written.
  if (*context.callCount >= stan->subRoutineCallCount[p]) return;
  SubRoutineCall &call = stan->subRoutineCalls[p][(*context.callCount)++];
  call.name = dupText(name, static_cast<size_t>(length));
  if (call.name == nullptr) patternFileError(file, 174);
  call.followedByExit = 0;
}

// EXIT straight after CALL in the same pattern marks that call. callCount has already moved past
// its slot, hence the index one lower.
void compileExit(PatternFile *file, const ActionContext &context, PatternAction *action) {
  action->command = kActionExit;
  if (action->previous != nullptr && action->previous->command == kActionCall &&
      *context.callCount > 0) {
    file->stan->subRoutineCalls[file->process][*context.callCount - 1].followedByExit = 1;
  }
}

}  // namespace

void compileActionLine(PatternFile *file, const ActionContext &context) {
  StanHandle *stan = file->stan;
  int p = file->process;
  char *line = file->reader.line;
  char *text = const_cast<char *>(skipBlanks(line));
  bool arguments = takesArguments(text);
  // Matched by prefix alone, so "RETYPE[1]" without a blank is accepted as well.
  bool retype = std::strncmp(text, "RETYPE", 6) == 0;
  bool exit = isWord(text, "EXIT");
  bool ret = isWord(text, "RETURN");
  bool call = isWord(text, "CALL");
  // Decided before newAction, so an unknown line adds no record to the pattern's list.
  if (!arguments && !retype && !exit && !ret && !call) {
    patternFileError(file, 94);
    return;
  }
  PatternAction *action = newAction(file, &stan->patternActions[p][context.patternIndex], 93);
  if (action == nullptr) return;
  // The parser gets the whole line and the index of the action word in it, not a pointer to the
  // word, and moves that index as it reads.
  ActionParser parser = {file, stan->patterns[p][context.patternIndex], action,
                         line, static_cast<int>(text - line),           stan->processDictName[p]};
  if (arguments) {
    // The result can be dropped, because a failing parser has already marked the file as ended.
    getActArgs(&parser);
  } else if (retype) {
    getRetypeArgs(&parser);
  } else if (exit) {
    compileExit(file, context, action);
  } else if (ret) {
    action->command = kActionReturn;
    if (!context.inSubroutine) patternError(file, 179);
  } else {
    compileCall(file, context, action, text);
  }
}

}  // namespace vorn
