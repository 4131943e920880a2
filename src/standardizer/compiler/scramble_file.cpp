// Writing the scrambled form of a whole pattern file.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/text.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/scramble.h"

namespace vorn {
namespace {

// Copies a pattern file line by line into its scrambled form and turns the outcome into a return
// code. scramblePatternFile opens both files and closes whichever were opened, while copyScrambled
// does the copying in between. The first line goes out readable behind a one-byte mark; later
// lines are scrambled.
bool writeLine(void *out, const char *text, size_t length) {
  return cbFwrite(text, 1, length, out) == length && cbFwrite("\n", 1, 1, out) == 1;
}

// Control characters other than tab could scramble to a line end.
bool hasControlCharacter(const char *line) {
  for (const char *p = line; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) < 32 && *p != '\t') return true;
  }
  return false;
}

int copyScrambled(void *in, void *out) {
  char line[kPatternLineSize + 1];
  if (cbFgets(line, kPatternLineSize, in) == nullptr) return 0;
  // Input that already starts with the mark is refused before a byte is written, so it is not
  // scrambled twice.
  if (static_cast<unsigned char>(line[0]) == kScrambledMark) return 1;
  cutLineEnd(line);
  const char mark = static_cast<char>(kScrambledMark);
  if (cbFwrite(&mark, 1, 1, out) != 1 || !writeLine(out, line, std::strlen(line))) return 2;
  while (cbFgets(line, kPatternLineSize, in) != nullptr) {
    cutLineEnd(line);
    if (hasControlCharacter(line)) return 3;
    size_t length = scramble(kScrambleShift, line, std::strlen(line));
    if (!writeLine(out, line, length)) return 2;
  }
  return 0;
}

}  // namespace

int scramblePatternFile(const char *in, const char *out) {
  void *input = cbFopen(in, "r");
  if (input == nullptr) return 1;
  void *output = cbFopen(out, "wb");
  if (output == nullptr) {
    cbFclose(input);
    return 2;
  }
  int result = copyScrambled(input, output);
  cbFclose(input);
  // A failed close counts as a write failure, but must not hide an earlier code.
  if (cbFclose(output) != 0 && result == 0) result = 2;
  return result;
}

}  // namespace vorn
