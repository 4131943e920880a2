// Cutting a specification line into operands.  Blanks, tabs and
// parentheses separate operands, a hyphen is an operand of its own, and a
// semicolon starts a comment except on a DELIMITER line, where it is an
// operand (or part of one).
#include "standardizer/compiler/command_line.h"

#include <cstring>

#include "frame/text.h"

namespace vorn {
namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '(' || c == ')'; }
bool endsText(char c) { return c == '\0' || c == '\n' || c == '\r'; }

bool isDelimiterLine(const CommandLine *line) {
  return line->count > 0 && strNCmpNoCase(line->operands[0], "DELIMITER", 9) == 0;
}

char caseOf(char c, bool upperCase) {
  return upperCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool cutCommandLine(const char *text, bool upperCase, CommandLine *line, int *errorMessage) {
  std::memset(line->operands, 0, sizeof line->operands);
  line->count = 0;
  *errorMessage = -1;
  bool wordFound = false;
  const char *p = text;
  while (!endsText(*p)) {
    if (isSeparator(*p)) {
      ++p;
      continue;
    }
    if (*p == ';' && !isDelimiterLine(line)) break;
    if (line->count == kMaxOperandsPerLine) {
      *errorMessage = 6;
      break;
    }
    char *operand = line->operands[line->count++];
    if (*p == '-' || *p == ';') {
      operand[0] = *p++;
      continue;
    }
    wordFound = true;
    int length = 0;
    while (!endsText(*p) && !isSeparator(*p) && *p != '-' && (*p != ';' || isDelimiterLine(line))) {
      if (length == kOperandSize - 1) {
        *errorMessage = 7;
        return wordFound;
      }
      operand[length++] = caseOf(*p++, upperCase);
    }
  }
  return wordFound;
}

}  // namespace vorn
