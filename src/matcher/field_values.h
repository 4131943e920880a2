// Field values as the comparisons see them: views of a record, the
// missing-value tests and the reading of numbers.
#ifndef VORN_MATCHER_FIELD_VALUES_H
#define VORN_MATCHER_FIELD_VALUES_H

#include <cstdint>

namespace vorn {

// Values are compared over at most this many characters.
constexpr int32_t kMaxValueLength = 1024;
// Numbers read from fields are held within plus and minus this bound.
constexpr int64_t kNumberLimit = 999999999999999999;

struct Field {
  const char *text;
  int32_t length;
  char missingType;
};

struct Number {
  int64_t value;   // 0 when the field is not numeric
  bool numeric;    // only digits, minus signs, points and blanks
  bool blank;      // only blanks
};

// The field at begin (from 0) of record; a negative begin or length gives
// an empty value.
inline Field fieldAt(const char *record, int32_t begin, int32_t length, char missingType) {
  if (begin < 0 || length < 0) length = 0;
  if (length > kMaxValueLength) length = kMaxValueLength;
  return Field{length > 0 ? record + begin : record, length, missingType};
}

inline Field firstCharacters(Field value, int32_t count) {
  if (value.length > count) value.length = count;
  return value;
}

// Each keeps at least one character of a value that has one.
inline Field dropTrailingBlanks(Field value) {
  while (value.length > 1 && value.text[value.length - 1] == ' ') --value.length;
  return value;
}

Field dropLeadingBlanks(Field value);

Number readNumber(const Field &value);

// The missing test of the types that do not read numbers (N never misses).
bool isMissing(const Field &value);
// The missing test of the types that read numbers: N misses below zero.
bool isMissing(const Field &value, const Number &number);

}  // namespace vorn

#endif
