// The statements of the specification file that name files.  INFILE,
// OUTFILE and AUXOUTFILE take the rest of their line as the file name, so
// that a name may hold hyphens, blanks and parentheses; PROCESSFILE takes a
// process name and one or two names of companion files, each up to a
// blank, tab or parenthesis.  A ';' still starts a comment, and the blanks,
// tabs and parentheses around a name are not part of it: a name that the
// cut into operands read as one word is read as before.
#include <cstring>
#include <initializer_list>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/spec_file.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// A piece of the line as written: the characters from begin up to end.
struct LineSpan {
  const char *begin;
  const char *end;
  size_t length() const { return static_cast<size_t>(end - begin); }
};

bool aroundName(char c) { return c == ' ' || c == '\t' || c == '(' || c == ')'; }
bool endsNames(char c) { return c == '\0' || c == '\n' || c == '\r' || c == ';'; }

// The position behind the word at p, as the cut into operands ends it.
const char *skipWord(const char *p) {
  while (aroundName(*p)) ++p;
  while (!endsNames(*p) && !aroundName(*p) && *p != '-') ++p;
  return p;
}

LineSpan restOfLine(const char *p) {
  while (aroundName(*p)) ++p;
  const char *end = p;
  while (!endsNames(*end)) ++end;
  while (end > p && aroundName(end[-1])) --end;
  return {p, end};
}

// The next name of a PROCESSFILE line, from *p on; *p moves behind it.
LineSpan nextName(const char **p) {
  while (aroundName(**p)) ++*p;
  const char *begin = *p;
  while (!endsNames(**p) && !aroundName(**p)) ++*p;
  return {begin, *p};
}

}  // namespace

bool replaceFileName(char **text, const char *name, size_t length, const char *extension) {
  char *plain = dupText(name, length);
  char *fileName = plain != nullptr ? fileNameWithExtension(plain, extension) : nullptr;
  cbFree(plain);
  if (fileName == nullptr) return false;
  cbFree(*text);
  *text = fileName;
  return true;
}

bool namesFiles(const char *command) {
  for (const char *word : {"INFILE", "OUTFILE", "AUXOUTFILE", "PROCESSFILE"}) {
    if (std::strcmp(command, word) == 0) return true;
  }
  return false;
}

void setFileName(StanHandle *stan, SpecLine *line, const char *code) {
  bool aux = std::strcmp(code, "AF") == 0;
  char *target = aux                            ? stan->auxOutFileName
                 : std::strcmp(code, "OF") == 0 ? stan->outFileName
                                                : stan->inFileName;
  size_t size = aux ? kAuxFileNameSize : kFileNameSize;
  LineSpan name = restOfLine(skipWord(stan->specLineCopy));
  if (name.length() == 0) {
    specLineError(stan, line, 16);
  } else if (name.length() >= size) {
    specLineError(stan, line, kMsgFileNameTooLong);
  } else {
    std::memcpy(target, name.begin, name.length());
    target[name.length()] = '\0';
  }
}

bool setProcessFiles(StanHandle *stan, SpecLine *line) {
  const char *p = skipWord(stan->specLineCopy);
  LineSpan process = nextName(&p);
  LineSpan files = nextName(&p);
  LineSpan dictionary = nextName(&p);
  int number = processNamed(stan, process.begin, process.length());
  if (number < 0 || files.length() == 0) {
    specLineError(stan, line, 22);
    return true;
  }
  if (dictionary.length() == 0) dictionary = files;
  if (!replaceFileName(&stan->processClassFile[number], files.begin, files.length(), "CLS") ||
      !replaceFileName(&stan->processPatternFile[number], files.begin, files.length(), "PAT") ||
      !replaceFileName(&stan->processDictFile[number], dictionary.begin, dictionary.length(),
                       "DCT")) {
    printCompileMessage(157);
    return false;
  }
  return true;
}

}  // namespace vorn
