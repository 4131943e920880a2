// Views of fields, missing values and numbers.
#include "matcher/field_values.h"

namespace vorn {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool everyCharacterIn(const Field &value, const char *allowed) {
  for (int32_t i = 0; i < value.length; ++i) {
    bool found = false;
    for (const char *a = allowed; *a != '\0' && !found; ++a) found = value.text[i] == *a;
    if (!found) return false;
  }
  return true;
}

}  // namespace

Field fieldAt(const char *record, int32_t begin, int32_t length, char missingType) {
  if (begin < 0 || length < 0) length = 0;
  if (length > kMaxValueLength) length = kMaxValueLength;
  return Field{length > 0 ? record + begin : record, length, missingType};
}

Field firstCharacters(Field value, int32_t count) {
  if (value.length > count) value.length = count;
  return value;
}

Field dropTrailingBlanks(Field value) {
  while (value.length > 1 && value.text[value.length - 1] == ' ') --value.length;
  return value;
}

Field dropLeadingBlanks(Field value) {
  while (value.length > 1 && value.text[0] == ' ') {
    ++value.text;
    --value.length;
  }
  return value;
}

Number readNumber(const Field &value) {
  Number number{0, true, true};
  for (int32_t i = 0; i < value.length; ++i) {
    char c = value.text[i];
    if (c != ' ') number.blank = false;
    if (!isDigit(c) && c != '-' && c != '.' && c != ' ') number.numeric = false;
  }
  if (!number.numeric) return number;
  int32_t i = 0;
  while (i < value.length && value.text[i] == ' ') ++i;
  bool negative = i < value.length && value.text[i] == '-';
  if (negative) ++i;
  int64_t magnitude = 0;
  for (; i < value.length && isDigit(value.text[i]); ++i) {
    int digit = value.text[i] - '0';
    magnitude = magnitude > (kNumberLimit - digit) / 10 ? kNumberLimit : magnitude * 10 + digit;
  }
  number.value = negative ? -magnitude : magnitude;
  return number;
}

bool isMissing(const Field &value) {
  switch (value.missingType) {
    case 'S': return everyCharacterIn(value, " ");
    case 'Z': return everyCharacterIn(value, " 0");
    case '9': return everyCharacterIn(value, "9");
    default: return false;
  }
}

bool isMissing(const Field &value, const Number &number) {
  if (value.missingType == 'N') return number.value < 0;
  return isMissing(value);
}

}  // namespace vorn
