// The evaluation of value tests, which the pattern engine runs on the
// text of a bound operand: against a list of texts or numbers, a numeric
// range, or the lines of a value file.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "standardizer/compiler/value_test.h"

namespace vorn {
namespace {

constexpr int kValueFileLineSize = 128;

bool inTextList(const ValueTest *test, const char *text, const char *abbreviation) {
  bool withAbbreviation = test->compareWith != kCompareText && abbreviation[0] != '\0';
  bool withText = test->compareWith != kCompareAbbreviation;
  for (int i = 0; i < kMaxListValues && test->charValue[i] != nullptr; ++i) {
    const char *value = test->charValue[i];
    if (withAbbreviation && std::strcmp(abbreviation, value) == 0) return true;
    if (withText && std::strcmp(text, value) == 0) return true;
  }
  return false;
}

bool inNumberList(const ValueTest *test, int32_t number) {
  for (int i = 0; i < kMaxListValues && test->numValue[i] != kUnsetNumber; ++i) {
    if (test->numValue[i] == number) return true;
  }
  return false;
}

// The value of a value-file line, blanks and tabs dropped; false for a
// quote that is not closed (the message is out).
bool valueOfLine(const char *line, char *value) {
  const char *p = line;
  while (*p == ' ' || *p == '\t') ++p;
  bool quoted = *p == '"';
  if (quoted) ++p;
  size_t length = 0;
  for (; *p != '\0' && *p != '\n' && *p != '\r'; ++p) {
    if (quoted && *p == '"') break;
    if (quoted && static_cast<unsigned char>(*p) < 32 && *p != '\t') break;
    if (*p != ' ' && *p != '\t') value[length++] = *p;
  }
  value[length] = '\0';
  if (quoted && *p != '"') {
    msgPrint("Error: unmatched quotes in value file:  %s\n", line);
    return false;
  }
  return true;
}

// Whether some line of the file begins with text; -1 for a bad line.
int inValueFile(void *file, const char *text) {
  char line[kValueFileLineSize];
  char value[kValueFileLineSize];
  size_t length = std::strlen(text);
  cbRewind(file);
  while (cbFgets(line, sizeof line, file) != nullptr) {
    if (!valueOfLine(line, value)) return -1;
    if (std::strncmp(value, text, length) == 0) return 1;
  }
  return 0;
}

}  // namespace

int32_t readDecimal(const char *text) {
  const char *p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

int testValues(int *result, int operand, const OperandRecord *operands, const Pattern *pattern,
               const char *abbreviation) {
  *result = kTestFailed;
  const ValueTest *test = pattern->pValue[operand];
  if (test == nullptr) {
    *result = kTestPassed;
    return 0;
  }
  char text[kOperandTextSize];
  copyText(text, sizeof text, operands[operand].value);
  strTrim(text);
  bool passed = false;
  if (test->charValue[0] != nullptr) {
    passed = inTextList(test, text, abbreviation != nullptr ? abbreviation : "");
  } else if (test->numValue[0] != kUnsetNumber) {
    passed = inNumberList(test, readDecimal(text));
  } else if (test->valueRange.from != kUnsetRange) {
    int32_t number = readDecimal(text);
    passed = number >= test->valueRange.from && number <= test->valueRange.to;
  } else if (test->valueFile != nullptr) {
    int found = inValueFile(test->valueFile, text);
    if (found < 0) return 1;
    passed = found == 1;
  }
  if (passed) *result = kTestPassed;
  return 0;
}

}  // namespace vorn
