// The value test of a pattern operand, after '=': a value file, a list of
// quoted texts, a list of numbers or a numeric range, optionally compared
// with the abbreviation only (A=) or the text only (T=).
#include <cstring>

#include "frame/memory.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"
#include "standardizer/compiler/value_files.h"
#include "standardizer/compiler/value_test.h"

namespace vorn {
namespace {

constexpr int kMaxValueText = 199;
constexpr int kMaxFileName = 199;

// strchr also matches the terminator, so '\0' is ruled out first; otherwise the loop in
// parseValueFile would run past the end of the text.
bool isFileNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("_\\/:.", c) != nullptr);
}

void skip(const char *text, int *position, const char *characters) {
  while (text[*position] != '\0' && std::strchr(characters, text[*position]) != nullptr)
    ++*position;
}

char upperCased(char c, bool upperCase) {
  return upperCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns -1 when the file is held and a message number otherwise, as the other value parsers here
// do.
int parseValueFile(StanHandle *stan, const char *patternFile, ValueTest *test, const char *text,
                   int *position) {
  char name[kMaxFileName + 1];
  int length = 0;
  ++*position;
  while (isFileNameChar(text[*position])) {
    if (length == kMaxFileName) return 98;
    name[length++] = text[(*position)++];
  }
  name[length] = '\0';
  const char *found = nullptr;
  // 99 is passed in as the open message, so its return means the open failed and the name can be
  // printed with it.
  int message = useValueFile(stan, patternFile, name, 99, &test->valueFile, &found);
  if (message == 99) {
    printCompileMessage(99);
    printFollowUp(name);
    return kMessagePrinted;
  }
  return message == 0 ? -1 : message;
}

// One quoted text without its blanks.
int parseQuotedValue(StanHandle *stan, const char *text, int *position, char **value) {
  char buffer[kMaxValueText + 1];
  int length = 0;
  ++*position;
  // Blanks are dropped because testValues compares with the operand's tokens joined without
  // separators: "NEW YORK" is kept as NEWYORK.
  for (; text[*position] != '"'; ++*position) {
    char c = text[*position];
    if (c == '\0') return 103;
    if (c == ' ' || c == '\t') continue;
    if (length == kMaxValueText) return 98;
    buffer[length++] = upperCased(c, stan->upperCaseLiterals != 0);
  }
  ++*position;
  *value = dupText(buffer, static_cast<size_t>(length));
  return *value == nullptr ? 101 : -1;
}

int parseTextList(StanHandle *stan, ValueTest *test, const char *text, int *position) {
  for (int count = 0; text[*position] == '"'; ++count) {
    // A tenth value is refused, so the last slot stays free for the null that ends the list in
    // inTextList.
    if (count == kMaxListValues - 1) return 102;
    int message = parseQuotedValue(stan, text, position, &test->charValue[count]);
    if (message >= 0) return message;
    skip(text, position, " \t,");
  }
  return -1;
}

int parseNumberList(ValueTest *test, const char *text, int *position) {
  for (int count = 0; text[*position] >= '0' && text[*position] <= '9'; ++count) {
    if (count == kMaxListValues - 1) return 102;
    int64_t number = 0;
    while (text[*position] >= '0' && text[*position] <= '9') {
      number = number * 10 + (text[(*position)++] - '0');
      // Checked after each digit, so a long run of digits stops here before it can overflow the
      // 64-bit number.
      if (number >= kUnsetRange) return 103;
    }
    test->numValue[count] = static_cast<int32_t>(number);
    // Separators are optional and may be mixed: 12, 15 18 gives three numbers.
    skip(text, position, " \t,");
  }
  return -1;
}

}  // namespace

// Sets the number list, range and comparison to their unset values but not charValue or valueFile,
// which must arrive null: testValues looks at charValue first and would take a leftover pointer
// for a text list.
int parseValueTest(StanHandle *stan, const char *patternFile, ValueTest *test, const char *text,
                   int *position) {
  for (int32_t &number : test->numValue) number = kUnsetNumber;
  test->valueRange = {kUnsetRange, kUnsetRange};
  test->compareWith = kCompareEither;
  skip(text, position, " \t");
  char c = text[*position];
  // The prefix is accepted before each form, but testValues heeds it in a text list alone.
  if ((c == 'A' || c == 'T') && text[*position + 1] == '=') {
    test->compareWith = c == 'A' ? kCompareAbbreviation : kCompareText;
    *position += 2;
    skip(text, position, " \t");
    c = text[*position];
  }
  if (c == '@') return parseValueFile(stan, patternFile, test, text, position);
  if (c == '"') return parseTextList(stan, test, text, position);
  if (c >= '0' && c <= '9') return parseNumberList(test, text, position);
  // Steps over the one character before the parenthesis, so that parseRange starts on '('.
  if (c != '\0' && text[*position + 1] == '(') {
    ++*position;
    return parseRange(text, position, &test->valueRange);
  }
  return 103;
}

}  // namespace vorn
