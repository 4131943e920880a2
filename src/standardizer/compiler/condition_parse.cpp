// Conditions "[...]" of pattern operands: up to ten expressions joined by
// one kind of logical operator, each a left side (the operand, a user
// variable, a match-key field or a number, with LEN or PICT), an optional
// arithmetic operation, a relational operator and a right side.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "frame/messages.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"
#include "standardizer/compiler/value_test.h"

namespace vorn {
namespace {

// The nineteenth character of a name ends the parse with message 109.
constexpr int kMaxConditionName = 18;

// What an expression has been given so far (numbers leave no trace of
// their own in the record).
struct ExpressionParts {
  bool left;
  bool arith;
  bool right;
};

// The state shared by the parse functions. position points at the caller's own index, so every
// step forward moves the caller too; expression is the index of the expression being filled. The
// functions return -1 to go on, a message number from 0 up, or -2 for a character that does not
// fit.
struct ConditionParser {
  StanHandle *stan;
  const Pattern *pattern;
  int operand;
  Condition *condition;
  const char *text;
  int *position;
  int expression;
  ExpressionParts parts[kMaxExpressions];
};

// An offset of 1 is used only once the current character is known not to be the terminator, so the
// read stays within the text.
char at(const ConditionParser &parser, int offset = 0) {
  return parser.text[*parser.position + offset];
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Sets the fields whose "not given" value is not zero. Others, such as relOp, arithOp and present,
// are later tested against zero, so the condition must arrive zeroed.
void initialize(Condition *condition) {
  for (int i = 0; i < kMaxExpressions; ++i) {
    for (ConditionEntity *entity : {&condition->left[i], &condition->arith[i]}) {
      entity->operand = -1;
      entity->explicitRange = {kUnsetRange, kUnsetRange};
    }
    condition->right[i].number = kUnsetNumber;
    condition->compareWith[i] = kCompareEither;
  }
}

// The current operand as the left side; -1 or a message.
int currentOperand(ConditionParser *parser) {
  const Pattern *pattern = parser->pattern;
  int k = parser->operand;
  // An operand without a class can be tested only if it is the first one of a pattern with
  // fixedPosition or floatFromRight; otherwise message 167 results.
  bool positioned = k == 0 && (pattern->fixedPosition || pattern->floatFromRight);
  if (pattern->operandClass[k] == kNoClass && !positioned) return 167;
  ConditionEntity &left = parser->condition->left[parser->expression];
  left.operand = static_cast<int16_t>(k);
  left.operandRange = pattern->rangeValue[k];
  left.present = 1;
  return -1;
}

int newLeftSide(ConditionParser *parser) {
  return parser->parts[parser->expression].left ? 107 : -1;
}

// "{}" or "{XY}".
int parseBraces(ConditionParser *parser) {
  int message = newLeftSide(parser);
  if (message >= 0) return message;
  ++*parser->position;
  if (at(*parser) == '}') {
    ++*parser->position;
    parser->parts[parser->expression].left = true;
    return currentOperand(parser);
  }
  // Takes at most two characters and leaves the rest zero, so the name is terminated. "{ABC}"
  // stops at 'C' and gives message 108.
  char field[3] = {};
  for (int i = 0; i < 2 && at(*parser) != '}' && at(*parser) != '\0'; ++i) {
    field[i] = at(*parser);
    ++*parser->position;
  }
  if (at(*parser) != '}') return 108;
  ++*parser->position;
  // The process is looked up now and kept, because entityText needs it to choose the dictionary
  // when the condition is evaluated.
  int process = findFieldProcess(parser->stan, field);
  if (process < 0) return 72;
  ConditionEntity &left = parser->condition->left[parser->expression];
  std::memcpy(left.field, field, sizeof field);
  left.process = static_cast<int16_t>(process);
  left.present = 1;
  parser->parts[parser->expression].left = true;
  return -1;
}

int parseRangeElement(ConditionParser *parser) {
  Range range = {};
  int message = parseRange(parser->text, parser->position, &range);
  if (message >= 0) return message;
  int e = parser->expression;
  ExpressionParts &parts = parser->parts[e];
  Condition *condition = parser->condition;
  // A range with no left side before it stands for the current operand, so it supplies the left
  // side itself.
  if (!parts.left) {
    message = currentOperand(parser);
    if (message >= 0) return message;
    parts.left = true;
    condition->left[e].explicitRange = range;
  } else if (condition->arithOp[e] != 0 && parts.arith) {
    condition->arith[e].explicitRange = range;
  } else if (!parts.right) {
    condition->left[e].explicitRange = range;
  } else {
    return 107;
  }
  return -1;
}

// A name: the attribute LEN or PICT, or a defined user variable.
int parseName(ConditionParser *parser) {
  char name[kConditionVarNameSize];
  int length = 0;
  while (isLetter(at(*parser)) || isDigit(at(*parser)) || at(*parser) == '_') {
    if (length == kMaxConditionName) return 109;
    name[length++] = at(*parser);
    ++*parser->position;
  }
  name[length] = '\0';
  int e = parser->expression;
  Condition *condition = parser->condition;
  // The attribute goes to the left side wherever the word stands, and does not count as a left
  // side itself. These two words are tested before the variables, so a variable of that name
  // cannot be reached.
  if (std::strcmp(name, "LEN") == 0 || std::strcmp(name, "PICT") == 0) {
    condition->left[e].attribute = name[0] == 'L' ? kAttributeLen : kAttributePict;
    return -1;
  }
  if (findUserVar(parser->stan, name) < 0) return 193;
  ExpressionParts &parts = parser->parts[e];
  char *target = nullptr;
  // A variable fills the first free place in the order left side, arithmetic operand, right side.
  // In "A + B = C" the operator '+' is what sends B to the arithmetic operand; without it B would
  // become the right side.
  if (!parts.left) {
    target = condition->left[e].userVar;
    condition->left[e].present = 1;
    parts.left = true;
  } else if (condition->arithOp[e] != 0 && !parts.arith) {
    target = condition->arith[e].userVar;
    condition->arith[e].present = 1;
    parts.arith = true;
  } else if (!parts.right) {
    target = condition->right[e].userVar;
    condition->right[e].present = 1;
    parts.right = true;
  } else {
    return 107;
  }
  std::memcpy(target, name, static_cast<size_t>(length) + 1);
  return -1;
}

int parseNumber(ConditionParser *parser) {
  int64_t number = 0;
  while (isDigit(at(*parser))) {
    number = number * 10 + (at(*parser) - '0');
    // Tested at each digit, so a long row of digits is refused before the sum can overflow.
    if (number >= kUnsetRange) return 111;
    ++*parser->position;
  }
  int e = parser->expression;
  ExpressionParts &parts = parser->parts[e];
  Condition *condition = parser->condition;
  int32_t value = static_cast<int32_t>(number);
  // present stays 0 for a number on the left; evaluateExpression takes that as the sign to use
  // leftNumber.
  if (!parts.left) {
    condition->leftNumber[e] = value;
    parts.left = true;
  } else if (condition->relOp[e][0] != 0) {
    if (parts.right) return 107;
    condition->right[e].number = value;
    condition->right[e].present = 1;
    parts.right = true;
  } else if (!parts.arith) {
    condition->arithNumber[e] = value;
    parts.arith = true;
  } else {
    return 107;
  }
  return -1;
}

int parseLiteral(ConditionParser *parser) {
  int e = parser->expression;
  Condition *condition = parser->condition;
  // Arithmetic makes the comparison numeric, so a quoted text is refused with message 106.
  if (condition->arithOp[e] != 0) return 106;
  if (parser->parts[e].right) return 107;
  // Pictures are written with small 'n' and 'c', so after an attribute the case is kept. Other
  // literals are raised to capitals: "main" is stored as "MAIN". The attribute must therefore
  // stand before the literal.
  bool keepCase = condition->left[e].attribute != kAttributeNone;
  char *literal = condition->right[e].literal;
  int length = 0;
  for (++*parser->position; at(*parser) != '"'; ++*parser->position) {
    char c = at(*parser);
    if (c == '\0') return 111;
    // The last byte is kept for the terminator.
    if (length == kConditionLiteralSize - 1) return 98;
    literal[length++] = !keepCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  ++*parser->position;
  literal[length] = '\0';
  condition->right[e].present = 1;
  parser->parts[e].right = true;
  return -1;
}

// A relational operator: "=", "!=", "<", "<=", ">", ">=".
int parseRelation(ConditionParser *parser) {
  int e = parser->expression;
  char *relOp = parser->condition->relOp[e];
  char c = at(*parser);
  if (c == '!' && at(*parser, 1) != '=') return 104;
  // A second relational operator in one expression is reported as an invalid character. "==" ends
  // here too, because the first '=' does not take the second one with it.
  if (relOp[0] != 0) return -2;
  relOp[0] = c;
  ++*parser->position;
  if (c != '=' && at(*parser) == '=') {
    relOp[1] = '=';
    ++*parser->position;
  }
  if (c == '=') {
    while (at(*parser) == ' ' || at(*parser) == '\t') ++*parser->position;
    // "=A=" and "=T=" limit the comparison to the abbreviation or the text. The second '=' must
    // follow the letter directly, so a variable such as ABC after '=' is left for parseName.
    if ((at(*parser) == 'A' || at(*parser) == 'T') && at(*parser, 1) == '=') {
      parser->condition->compareWith[e] = at(*parser) == 'A' ? kCompareAbbreviation : kCompareText;
      *parser->position += 2;
    }
  }
  return -1;
}

int parseLogical(ConditionParser *parser) {
  char c = at(*parser);
  // "&&" and "||" are refused; the operators are single characters.
  if (at(*parser, 1) == c) return 198;
  if (parser->expression + 1 == kMaxExpressions) return 105;
  ++parser->expression;
  // The operator is stored with the expression that follows it, so logicOp[0] stays unused and
  // testConditions looks at e + 1. Whether an expression really follows is found out later: a
  // trailing '&' leaves an empty one, which checkExpression refuses with message 111.
  parser->condition->logicOp[parser->expression] = c;
  ++*parser->position;
  return -1;
}

bool isPicture(const char *text) {
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p != 'n' && *p != 'c') return false;
  }
  return true;
}

// Runs after the closing bracket, because the parse functions accept the parts of an expression
// without knowing whether the others will come. The order of the tests decides which message is
// given when several things are wrong.
int checkExpression(const ConditionParser &parser, int e) {
  const Condition *condition = parser.condition;
  const ExpressionParts &parts = parser.parts[e];
  const ConditionEntity &left = condition->left[e];
  if (parts.arith && condition->arithOp[e] == 0) return 185;
  if (condition->arithOp[e] != 0 && (!parts.arith || !parts.left)) return 186;
  // Numbers do not set present, so LEN or PICT beside a plain number is refused like one with no
  // left side.
  if (left.attribute != kAttributeNone && !left.present) return 110;
  if (!parts.left) return 111;
  if (!parts.right) return 112;
  if (condition->relOp[e][0] == 0) return 113;
  if (left.attribute == kAttributePict) {
    const char *relOp = condition->relOp[e];
    bool equalOrNot = (relOp[0] == '=' || relOp[0] == '!') && (relOp[0] == '!' || relOp[1] == 0);
    if (!equalOrNot) return 161;
    const ConditionRight &right = condition->right[e];
    // The picture must be a literal, since its characters are checked here, before there are
    // values to evaluate.
    if (right.userVar[0] != '\0' || right.number != kUnsetNumber) return 183;
    if (!isPicture(right.literal)) return 184;
  }
  return -1;
}

int checkCondition(const ConditionParser &parser) {
  for (int e = 0; e <= parser.expression; ++e) {
    int message = checkExpression(parser, e);
    if (message >= 0) return message;
  }
  // All operators must equal the first one. testConditions stops at the first expression that
  // settles the result, and in a mix such as "a & b | c" a false a would wrongly skip c.
  for (int e = 2; e <= parser.expression; ++e) {
    if (parser.condition->logicOp[e] != parser.condition->logicOp[1]) return 114;
  }
  return -1;
}

int parseElement(ConditionParser *parser) {
  char c = at(*parser);
  if (c == '{') return parseBraces(parser);
  if (c == '(') return parseRangeElement(parser);
  if (isLetter(c)) return parseName(parser);
  if (isDigit(c)) return parseNumber(parser);
  if (c == '"') return parseLiteral(parser);
  if (c == '=' || c == '!' || c == '<' || c == '>') return parseRelation(parser);
  if (c == '&' || c == '|') return parseLogical(parser);
  // strchr also finds the terminator, so this relies on parseCondition having stopped at the end
  // of the text. An expression has room for one arithmetic operator; a second one falls through to
  // -2.
  if (std::strchr("%+-*/", c) != nullptr && parser->condition->arithOp[parser->expression] == 0) {
    parser->condition->arithOp[parser->expression] = c;
    ++*parser->position;
    return -1;
  }
  return -2;
}

}  // namespace

// On entry *position is at the '['; on success it is just behind the ']'.
int parseCondition(StanHandle *stan, const Pattern *pattern, int operand, Condition *condition,
                   const char *text, int *position) {
  ConditionParser parser = {stan, pattern, operand, condition, text, position, 0, {}};
  initialize(condition);
  ++*position;
  for (;;) {
    while (at(parser) == ' ' || at(parser) == '\t') ++*position;
    char c = at(parser);
    if (c == ']') break;
    // The end of the text or a line end before ']' means the condition is not closed, which gives
    // message 92.
    if (c == '\0' || (static_cast<unsigned char>(c) < 14 && c != '\t')) return 92;
    int message = parseElement(&parser);
    // This message needs the character and the text, so it is printed here, and kMessagePrinted
    // tells the caller that it is out.
    if (message == -2) {
      msgPrint("Error: invalid char  %c  in condition: %s\n", c, text);
      return kMessagePrinted;
    }
    if (message >= 0) return message;
  }
  ++*position;
  // An index and not a count: a single expression gives 0, and the loop of testConditions includes
  // it.
  condition->lastExpression = static_cast<int16_t>(parser.expression);
  return checkCondition(parser);
}

}  // namespace vorn
