// The post actions of a process: the SOUNDEX and RSOUNDEX lines between
// "\POST_START" and "\POST_END", which run after the pattern program.
#include <cstring>

#include "frame/memory.h"
#include "standardizer/compiler/actions.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// Compares from the first column without skipping blanks, so an indented action, an empty line or
// a ';' line between the markers is refused with message 96.
bool isPostAction(const char *line) {
  return std::strncmp(line, "SOUNDEX", 7) == 0 || std::strncmp(line, "RSOUNDEX", 8) == 0;
}

bool findPostStart(PatternFile *file) {
  while (readPatternLine(&file->reader)) {
    if (classifyPatternLine(file->reader.line) == kLinePostStart) return true;
  }
  return false;
}

}  // namespace

bool compilePostActions(PatternFile *file) {
  StanHandle *stan = file->stan;
  int p = file->process;
  // The handle holds the list head from here on, also when a later step fails.
  stan->postActions[p] = allocZeroed<PostAction>();
  if (stan->postActions[p] == nullptr) {
    patternErrorWith(file, 60, file->fileName);
    return false;
  }
  rewindPatternReader(&file->reader, !file->reader.scrambled);
  // A file without the start marker fails here with no message, whereas a missing end marker
  // reports 97 below.
  if (!findPostStart(file)) return false;
  while (readPatternLine(&file->reader)) {
    char *line = file->reader.line;
    if (classifyPatternLine(line) == kLinePostEnd) return true;
    if (!isPostAction(line)) {
      patternError(file, 96);
      return false;
    }
    PatternAction *action = newAction(file, &stan->postActions[p], 95);
    if (action == nullptr) return false;
    ActionParser parser = {file, nullptr, action, line, 0, stan->processDictName[p]};
    if (!getActArgs(&parser)) return false;
  }
  patternErrorWith(file, 97, file->fileName);
  return false;
}

}  // namespace vorn
