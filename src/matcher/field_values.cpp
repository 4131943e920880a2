// Views of fields, missing values and numbers.
#include "matcher/field_values.h"

namespace vorn {
namespace {

// Trims field views, reads numbers from them and tests them for missing values, leaving the record
// itself untouched. The missing test for N needs the result of readNumber, while the other codes
// look at the characters alone.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether every character of value is one of the two given.
bool everyCharacterIs(const Field &value, char one, char other) {
  for (int32_t i = 0; i < value.length; ++i) {
    if (value.text[i] != one && value.text[i] != other) return false;
  }
  // An empty value ends here too, so it is missing under S, Z and 9.
  return true;
}

}  // namespace

Field dropLeadingBlanks(Field value) {
  while (value.length > 1 && value.text[0] == ' ') {
    ++value.text;
    --value.length;
  }
  return value;
}

Number readNumber(const Field &value) {
  int32_t i = 0;
  while (i < value.length && value.text[i] == ' ') ++i;
  Number number{0, true, i == value.length};
  bool negative = i < value.length && value.text[i] == '-';
  if (negative) ++i;
  int64_t magnitude = 0;
  for (; i < value.length && isDigit(value.text[i]); ++i) {
    int digit = value.text[i] - '0';
    // Tests before multiplying, so long digit runs stop at the limit instead of overflowing.
    magnitude = magnitude > (kNumberLimit - digit) / 10 ? kNumberLimit : magnitude * 10 + digit;
  }
  // The rest is checked but not read: 12.75 gives 12, while 12A is not numeric and keeps the value
  // 0.
  for (; i < value.length; ++i) {
    char c = value.text[i];
    if (!isDigit(c) && c != '-' && c != '.' && c != ' ') {
      number.numeric = false;
      return number;
    }
  }
  number.value = negative ? -magnitude : magnitude;
  return number;
}

bool isMissing(const Field &value) {
  switch (value.missingType) {
    case 'S': return everyCharacterIs(value, ' ', ' ');
    case 'Z': return everyCharacterIs(value, ' ', '0');
    case '9': return everyCharacterIs(value, '9', '9');
    default: return false;
  }
}

bool isMissing(const Field &value, const Number &number) {
  if (value.missingType == 'N') return number.value < 0;
  return isMissing(value);
}

}  // namespace vorn
