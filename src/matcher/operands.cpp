// Splitting rules-file lines and reading numbers from operands.
#include "matcher/operands.h"

#include <cstring>

namespace vorn {
namespace {

// Cuts a rules-file line into NUL-terminated operands in the caller's OperandLine and turns single
// operands into numbers. The two number readers stop at the first character that does not fit and
// report nothing, so callers test an operand with isNumericOperand beforehand.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == ' ' || c == '\t'; }
bool endsLine(char c) { return c == '\0' || c == ';' || c == '\r' || c == '\n'; }

}  // namespace

SplitProblem splitOperands(const char *line, OperandLine *split) {
  split->count = 0;
  const char *p = line;
  for (;;) {
    while (isSeparator(*p)) ++p;
    if (endsLine(*p)) return kSplitOk;
    const char *start = p;
    while (!isSeparator(*p) && !endsLine(*p)) ++p;
    size_t length = static_cast<size_t>(p - start);
    // Both limits are tested before the copy: a 21st operand has no row, and a 33rd character
    // would take the terminator's place.
    if (split->count == kMaxOperands) return kTooManyOperands;
    if (length > kMaxNameLength) return kOperandTooLarge;
    std::memcpy(split->operands[split->count], start, length);
    split->operands[split->count][length] = '\0';
    ++split->count;
  }
}

bool isNumericOperand(const char *operand) {
  for (const char *p = operand; *p != '\0'; ++p) {
    if (!isDigit(*p) && *p != '.') return false;
  }
  return true;
}

int32_t operandInteger(const char *operand) {
  const char *p = operand;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  for (; isDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // Held at the limit after each digit, so the next multiplication by ten still fits in 64 bits.
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

double operandFraction(const char *operand) {
  const char *p = operand;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  double digits = 0.0;
  double scale = 1.0;
  for (; isDigit(*p); ++p) digits = digits * 10.0 + (*p - '0');
  if (*p == '.') {
    for (++p; isDigit(*p); ++p) {
      // Digits after the point join the same number and scale counts them: "12.5" becomes 125 /
      // 10.
      digits = digits * 10.0 + (*p - '0');
      scale *= 10.0;
    }
  }
  return (negative ? -digits : digits) / scale;
}

}  // namespace vorn
