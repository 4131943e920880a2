// A rules-file line split into operands, and the reading of numbers from
// operands.
#ifndef VORN_MATCHER_OPERANDS_H
#define VORN_MATCHER_OPERANDS_H

#include <cstdint>

#include "matcher/rules.h"

namespace vorn {

constexpr int kMaxOperands = 20;
constexpr int kMaxLineLength = 254;

enum SplitProblem { kSplitOk, kTooManyOperands, kOperandTooLarge };

struct OperandLine {
  char operands[kMaxOperands][kMaxNameLength + 1];
  int count;
};

// Splits line at blanks and tabs up to a semicolon or the line end; on a
// problem, line holds the operands before the failing one.
SplitProblem splitOperands(const char *line, OperandLine *split);

// Only decimal digits and points (the empty operand too).
bool isNumericOperand(const char *operand);
// The decimal integer at the start of operand, held within -2^31 and 2^31-1.
int32_t operandInteger(const char *operand);
// The decimal fraction at the start of operand.
double operandFraction(const char *operand);

}  // namespace vorn

#endif
