// Ranges "(a:b)" of pattern operands, actions and conditions: numbers,
// or the words n and c (negated with '-') for the leading and trailing
// digits and letters.
#include <cstring>

#include "standardizer/compiler/pattern_file.h"

namespace vorn {
namespace {

constexpr int kMaxRangeText = 200;

// Reads the characters of one end up to one of stops; -1 or message.
int readEnd(const char *text, int *position, const char *stops, char *out, int message) {
  int length = 0;
  while (text[*position] != '\0' && std::strchr(stops, text[*position]) == nullptr) {
    char c = text[*position];
    if (!((c >= '0' && c <= '9') || c == '-' || c == 'n' || c == 'c')) return message;
    if (length == kMaxRangeText) return 98;
    out[length++] = c;
    ++*position;
  }
  out[length] = '\0';
  return text[*position] == '\0' ? message : -1;
}

// The special words n, c, -n and -c.
bool specialValue(const char *end, int32_t *value) {
  bool negative = end[0] == '-';
  const char *word = negative ? end + 1 : end;
  if (std::strcmp(word, "n") != 0 && std::strcmp(word, "c") != 0) return false;
  *value = word[0] == 'n' ? kRangeN : kRangeC;
  if (negative) *value = -*value;
  return true;
}

// A decimal number that cannot be taken for a special value.
bool numberValue(const char *end, int32_t *value) {
  bool negative = end[0] == '-';
  const char *digits = negative ? end + 1 : end;
  if (digits[0] == '\0') return false;
  int64_t number = 0;
  for (const char *p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    number = number * 10 + (*p - '0');
    if (number >= kUnsetRange) return false;
  }
  *value = static_cast<int32_t>(negative ? -number : number);
  return true;
}

bool readValue(const char *end, int32_t *value) {
  return specialValue(end, value) || numberValue(end, value);
}

}  // namespace

int parseRange(const char *text, int *position, Range *range) {
  char start[kMaxRangeText + 1];
  char end[kMaxRangeText + 1];
  ++*position;
  int message = readEnd(text, position, ":)", start, 115);
  if (message >= 0) return message;
  if (specialValue(start, &range->from)) {
    range->to = range->from;
    while (text[*position] != ')' && text[*position] != '\0') ++*position;
    if (text[*position] == ')') ++*position;
    return -1;
  }
  if (!numberValue(start, &range->from)) return 115;
  if (text[*position] == ')') {
    range->to = range->from;
  } else {
    ++*position;
    message = readEnd(text, position, ")", end, 116);
    if (message >= 0) return message;
    if (!readValue(end, &range->to)) return 116;
  }
  ++*position;
  int32_t from = range->from;
  int32_t to = range->to;
  if (!((from <= to || (to <= 0 && from >= 0)) && (from >= 0 || to <= 0))) return 117;
  if (from == 0 || to == 0) return 118;
  return -1;
}

}  // namespace vorn
