// Value tests ('=' on a pattern operand) and conditions ('[...]'), as the
// compiler builds them and the pattern engine evaluates them, and the
// operand records that the engine binds tokens to.
#ifndef VORN_STANDARDIZER_COMPILER_VALUE_TEST_H
#define VORN_STANDARDIZER_COMPILER_VALUE_TEST_H

#include <cstdint>

#include "standardizer/compiler/pattern.h"

namespace vorn {

struct StanHandle;

constexpr int kMaxListValues = 10;   // slots of a value list; 9 values can be given
constexpr int kMaxExpressions = 10;  // expressions of one condition
constexpr int kConditionLiteralSize = 30;
constexpr int kConditionVarNameSize = 20;

// What a text comparison looks at (A=, T= or neither).
constexpr int16_t kCompareAbbreviation = 1;
constexpr int16_t kCompareText = 2;
constexpr int16_t kCompareEither = 3;

struct ValueTest {
  int32_t numValue[kMaxListValues];  // kUnsetNumber ends the list
  char *charValue[kMaxListValues];   // null ends the list
  void *valueFile;                   // shared through the handle's valueFiles
  int16_t compareWith;
  Range valueRange;  // kUnsetRange: none
};

// Attributes of a condition's left side.
constexpr int16_t kAttributeNone = 0;
constexpr int16_t kAttributeLen = 1;
constexpr int16_t kAttributePict = 2;

// The left side or the arithmetic operand of an expression: the current
// pattern operand, a user variable or a match-key field.
struct ConditionEntity {
  int16_t operand;  // the current operand, 0-based; -1 for none
  int16_t attribute;
  Range operandRange;   // the operand's rangeValue, when the entity is the operand
  Range explicitRange;  // (a:b) written after the entity; kUnsetRange: none
  int16_t present;      // 1 when the entity was written (0 for a plain number)
  char userVar[kConditionVarNameSize];
  char field[3];
  int16_t process;  // process whose dictionary holds field
};

struct ConditionRight {
  int32_t number;  // kUnsetNumber when the right side is no number
  int16_t present;
  char literal[kConditionLiteralSize];
  char userVar[kConditionVarNameSize];
};

struct Condition {
  int32_t leftNumber[kMaxExpressions];
  int32_t arithNumber[kMaxExpressions];
  int16_t lastExpression;
  int16_t compareWith[kMaxExpressions];
  ConditionEntity left[kMaxExpressions];
  ConditionEntity arith[kMaxExpressions];
  ConditionRight right[kMaxExpressions];
  char arithOp[kMaxExpressions];   // '%', '+', '-', '*', '/' or 0
  char relOp[kMaxExpressions][2];  // "=", "!=", "<", "<=", ">", ">=" (not terminated)
  char logicOp[kMaxExpressions];   // before expression i, from 1: '&' or '|'
};

constexpr int kOperandTextSize = 200;
constexpr int kAbbreviationSize = 26;

// The tokens the engine has bound to one operand of the current pattern.
struct OperandRecord {
  char value[kOperandTextSize];        // token values joined without separators
  char spacedValue[kOperandTextSize];  // the same joined by single blanks
  int16_t tokenNumbers[kMaxTokens];
  int16_t start;  // first and last index into tokenNumbers
  int16_t end;
  int16_t count;
  char abbreviation[kAbbreviationSize];  // its token's abbreviation when it holds one token
};

// Evaluation results (the out result of testValues and testConditions).
constexpr int kTestPassed = 0;
constexpr int kTestFailed = 1;

// The leading decimal number of text (blanks and a sign may come first),
// 0 when there is none; saturated to 32 bits.
int32_t readDecimal(const char *text);

// Tests operand `operand` of pattern against its value test: *result is
// kTestPassed or kTestFailed.  Returns 0, or 1 when a value file line is
// malformed (a message says which).
int testValues(int *result, int operand, const OperandRecord *operands, const Pattern *pattern,
               const char *abbreviation);

// Evaluates condition for operand `operand`: *result is kTestPassed when it
// holds.  Returns 0, 28 when it reads a user variable that is not defined,
// or 20 when a match-key field cannot be read.
int testConditions(int *result, int operand, const OperandRecord *operands,
                   const Condition *condition, StanHandle *stan, const char *abbreviation);

}  // namespace vorn

#endif
