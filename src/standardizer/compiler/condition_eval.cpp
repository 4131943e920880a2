// The evaluation of conditions, which the pattern engine runs for an
// operand: each expression compares a text or a number with the right
// side, and the logical operator decides whether the next one is needed.
#include <cstring>

#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"
#include "standardizer/compiler/value_test.h"

namespace vorn {
namespace {

// Room for the longest match-key field value and its terminator. The text buffers of
// evaluateExpression all have this size, which entityText and userVarText take for granted when
// they fill them.
constexpr int kTextSize = kFieldLengthMax + 1;
constexpr int kUndefinedVariable = 28;
constexpr int kFieldUnreadable = 20;

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

// Keeps the characters of range (1-based, or counted from the end for
// ends of 0 and below) of text.
void applyRange(char *text, Range range) {
  // A start that is unset, or that lies at or beyond kRangeC in either direction, is no plain
  // position, so the text stays whole.
  if (range.from == kUnsetRange || range.from >= kRangeC || range.from <= -kRangeC) return;
  int32_t length = static_cast<int32_t>(std::strlen(text));
  // Turns both ends into 0-based positions. For "ABCDE" the range -2 to 0 gives from 5 - 2 = 3 and
  // to 4 + 0 = 4, which keeps "DE".
  int32_t from = range.from > 0 ? range.from - 1 : length + range.from;
  int32_t to = range.to > 0 ? range.to - 1 : length + range.to;
  // Ends outside the text are pulled in. An empty text gives to = -1, so it leaves through the
  // from > to case and stays empty.
  if (from < 0) from = 0;
  if (to >= length) to = length - 1;
  if (from > to) {
    text[0] = '\0';
    return;
  }
  // Source and target overlap in the same buffer, hence memmove and not memcpy.
  std::memmove(text, text + from, static_cast<size_t>(to - from + 1));
  text[to - from + 1] = '\0';
}

// Works in place, since the write pointer never gets ahead of the read pointer. Tabs are kept.
void removeBlanks(char *text) {
  char *out = text;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p != ' ') *out++ = *p;
  }
  *out = '\0';
}

// The text of a user variable; false when it is not defined.
bool userVarText(const StanHandle *stan, const char *name, char *text) {
  int slot = findUserVar(stan, name);
  if (slot < 0) return false;
  copyText(text, kTextSize, stan->userVars.values[slot]);
  return true;
}

// The text of the left side or arithmetic operand; 0 or a result code.
int entityText(StanHandle *stan, const ConditionEntity &entity, const OperandRecord *operands,
               char *text) {
  // The sources are tried in a fixed order: operand, user variable, match-key field. They are
  // cleaned differently: an operand loses all its blanks, a field is only trimmed, and a variable
  // is taken as stored.
  if (entity.operand >= 0) {
    copyText(text, kTextSize, operands[entity.operand].value);
    removeBlanks(text);
  } else if (entity.userVar[0] != '\0') {
    if (!userVarText(stan, entity.userVar, text)) return kUndefinedVariable;
  } else {
    const char *dictionary = stan->processDictName[entity.process];
    if (mkGet(stan->mkContext, dictionary, entity.field, text) != 0) return kFieldUnreadable;
    strTrim(text);
  }
  // The range comes last, so its positions count the cleaned text: the operand "A B C" with range
  // 2 to 3 gives "BC".
  applyRange(text, entity.explicitRange);
  return 0;
}

// In a picture 'n' stands for a digit and 'c' for a letter, and the lengths must agree: "12A"
// equals "nnc", but "12" does not.
bool pictureEquals(const char *text, const char *picture) {
  if (std::strlen(text) != std::strlen(picture)) return false;
  for (size_t i = 0; picture[i] != '\0'; ++i) {
    if (picture[i] == 'n' && !isDigitChar(text[i])) return false;
    if (picture[i] == 'c' && !isAlphaChar(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// Not the plain negation of pictureEquals: it looks for a letter where 'n' stands or a digit where
// 'c' stands, and a shorter text does not differ by its length alone. The length test comes first
// because it keeps picture[i] within the picture.
bool pictureDiffers(const char *text, const char *picture) {
  if (std::strlen(text) > std::strlen(picture)) return true;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    if (picture[i] == 'n' && isAlphaChar(static_cast<unsigned char>(text[i]))) return true;
    if (picture[i] == 'c' && isDigitChar(text[i])) return true;
  }
  return false;
}

// Takes just the sign of order, so results of strcmp and of compareNumbers both fit. An operator
// that is not '=', '!' or '<' is read as '>' or '>='.
bool compareOrder(const char *relOp, int order) {
  if (relOp[0] == '=') return order == 0;
  if (relOp[0] == '!') return order != 0;
  if (relOp[0] == '<') return relOp[1] == '=' ? order <= 0 : order < 0;
  return relOp[1] == '=' ? order >= 0 : order > 0;
}

// Compares instead of subtracting, because the difference of two 32-bit values can overflow.
int compareNumbers(int32_t left, int32_t right) {
  return left < right ? -1 : (left > right ? 1 : 0);
}

// The text comparisons '=' and '!=' with the abbreviation rules.
bool compareTexts(const char *relOp, int16_t compareWith, bool leftIsOperand, const char *left,
                  const char *right, const char *abbreviation) {
  bool sameAsText = std::strcmp(left, right) == 0;
  bool sameAsAbbreviation = std::strcmp(abbreviation, right) == 0;
  // Without a forced side, '=' holds when the text or, for an operand, its abbreviation matches.
  // With text "STREET", abbreviation "ST" and right side "ST" it holds, but under kCompareText it
  // does not.
  if (relOp[0] == '=' && relOp[1] == 0) {
    if (compareWith == kCompareAbbreviation) return sameAsAbbreviation;
    if (compareWith == kCompareText) return sameAsText;
    return (leftIsOperand && sameAsAbbreviation) || sameAsText;
  }
  if (compareWith == kCompareAbbreviation) return !sameAsAbbreviation;
  if (compareWith == kCompareText) return !sameAsText;
  // The exact opposite of the '=' case: both the text and an operand's abbreviation must differ.
  return !sameAsText && (!leftIsOperand || !sameAsAbbreviation);
}

// The arithmetic of an expression; false for a division by zero.
bool applyArithmetic(char op, int32_t operand, int32_t *value) {
  // Computed in 64 bits, so no sum, product or quotient of two 32-bit values overflows before it
  // is clamped below: 2000000000 + 2000000000 becomes 2147483647.
  int64_t left = *value;
  int64_t result = 0;
  switch (op) {
    case '+':
      result = left + operand;
      break;
    case '-':
      result = left - operand;
      break;
    case '*':
      result = left * operand;
      break;
    case '/':
    case '%':
      if (operand == 0) return false;
      result = op == '/' ? left / operand : left % operand;
      break;
    default:
      return true;
  }
  if (result > INT32_MAX) result = INT32_MAX;
  if (result < INT32_MIN) result = INT32_MIN;
  *value = static_cast<int32_t>(result);
  return true;
}

// Evaluates expression e into *holds; 0 or a result code.
int evaluateExpression(StanHandle *stan, const Condition *condition, int e,
                       const OperandRecord *operands, const char *abbreviation, bool *holds) {
  const ConditionEntity &left = condition->left[e];
  const ConditionRight &right = condition->right[e];
  const char *relOp = condition->relOp[e];
  char op = condition->arithOp[e];
  bool withLen = left.attribute == kAttributeLen;
  char leftText[kTextSize] = "";
  // A left side that is a plain number has present at 0 and its value in leftNumber, so there is
  // no text to fetch.
  if (left.present) {
    int code = entityText(stan, left, operands, leftText);
    if (code != 0) return code;
  }
  int32_t leftValue = !left.present ? condition->leftNumber[e]
                      : withLen     ? static_cast<int32_t>(std::strlen(leftText))
                                    : readDecimal(leftText);
  *holds = false;
  if (op != 0) {
    int32_t operand = condition->arithNumber[e];
    if (condition->arith[e].present) {
      char arithText[kTextSize];
      int code = entityText(stan, condition->arith[e], operands, arithText);
      if (code != 0) return code;
      operand = readDecimal(arithText);
    }
    // A division by zero is no error: the expression just does not hold, and the evaluation goes
    // on.
    if (!applyArithmetic(op, operand, &leftValue)) return 0;
  }
  char rightText[kTextSize];
  copyText(rightText, sizeof rightText, right.literal);
  if (right.userVar[0] != '\0' && !userVarText(stan, right.userVar, rightText)) {
    return kUndefinedVariable;
  }
  // Pictures are settled before the numeric test, since they look at the characters of the left
  // side and not at its value. checkExpression lets just '=' and '!=' through for them.
  if (left.attribute == kAttributePict) {
    bool equal = relOp[0] == '=';
    *holds = equal ? pictureEquals(leftText, rightText) : pictureDiffers(leftText, rightText);
    return 0;
  }
  // One numeric sign is enough to compare as numbers: a number on the right, LEN, arithmetic, or a
  // number on the left. Otherwise both sides stay text.
  bool numeric = right.number != kUnsetNumber || withLen || op != 0 || !left.present;
  if (numeric) {
    int32_t rightValue = right.number != kUnsetNumber ? right.number : readDecimal(rightText);
    *holds = compareOrder(relOp, compareNumbers(leftValue, rightValue));
  } else if ((relOp[0] == '=' && relOp[1] == 0) || relOp[0] == '!') {
    *holds = compareTexts(relOp, condition->compareWith[e], left.operand >= 0, leftText, rightText,
                          abbreviation);
  } else {
    // Order by character codes, so the text "10" is less than "9" here.
    int order = std::strcmp(leftText, rightText);
    *holds = compareOrder(relOp, order);
  }
  return 0;
}

}  // namespace

// The return value is 0 or the code of a text that could not be obtained; with such a code *result
// stays kTestFailed.
int testConditions(int *result, int operand, const OperandRecord *operands,
                   const Condition *condition, StanHandle *stan, const char *abbreviation) {
  (void)operand;
  *result = kTestFailed;
  bool holds = false;
  for (int e = 0; e <= condition->lastExpression; ++e) {
    int code = evaluateExpression(stan, condition, e, operands,
                                  abbreviation != nullptr ? abbreviation : "", &holds);
    if (code != 0) return code;
    if (e == condition->lastExpression) break;
    char next = condition->logicOp[e + 1];
    // A true expression before '|' or a false one before '&' settles the whole condition. This is
    // right because checkCondition refuses mixed operators. Expressions after that point are not
    // evaluated, so an undefined variable in them goes unreported.
    if ((holds && next == '|') || (!holds && next == '&')) break;
  }
  *result = holds ? kTestPassed : kTestFailed;
  return 0;
}

}  // namespace vorn
