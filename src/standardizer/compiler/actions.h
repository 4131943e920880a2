// The parsing of action arguments, shared by the action lines of patterns
// and the post actions, and the convert tables that CONVERT names.
#ifndef VORN_STANDARDIZER_COMPILER_ACTIONS_H
#define VORN_STANDARDIZER_COMPILER_ACTIONS_H

#include "standardizer/compiler/pattern.h"
#include "standardizer/compiler/pattern_action.h"

namespace vorn {

struct PatternFile;

struct ActionParser {
  PatternFile *file;
  const Pattern *pattern;  // null for a post action
  PatternAction *action;
  char *text;              // the line (RETYPE cuts its comment off)
  int position;            // at the command word
  const char *dictionary;  // the process's dictionary name
};

// The arguments of MOVE, COPY ... CONVERT_S, SOUNDEX and RSOUNDEX; false
// after an error, which ends the file.
bool getActArgs(ActionParser *parser);
// RETYPE [n] class [value [abbreviation]].
bool getRetypeArgs(ActionParser *parser);
// A new record at the end of the action list *list (which ends with an
// empty record); null, with message noMemory out, when memory runs out.
PatternAction *newAction(PatternFile *file, PatternAction **list, int noMemory);

// Loads the convert table `name` into the context's registry and checks
// its rows; false with the messages out.
bool loadConvertTable(PatternFile *file, const char *name);

}  // namespace vorn

#endif
