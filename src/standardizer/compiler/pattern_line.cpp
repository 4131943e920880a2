// The pattern-line language: fields separated by '|', each an operand with
// at most one class and its qualifiers ('!', '*', "**", '#', '%n'), range,
// match-key field, value test and condition, or a MultiRetype pattern.
#include <cstdint>
#include <cstring>

#include "frame/memory.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"
#include "standardizer/compiler/value_test.h"

namespace vorn {
namespace {

// What the element before the current one was.
enum Previous {
  kAtStart,         // the start of the line or of a field
  kAfterFloat,      // '*' (or the '*' of a MultiRetype count)
  kAfterFromRight,  // '#'
  kAfterPosition,   // '%n'
  kAfterNegation,   // '!'
  kAfterClass,
  kAfterUniversal,     // "**", or its range
  kAfterLinePosition,  // "%n" or '#' followed by the end-of-line class
  kAfterOther,         // a range, a match-key field, a value test or a condition
};

// The state of one line's parse. Each element's parser checks previous, writes into the current
// operand, moves position past its text and sets previous for the next element.
struct LineParser {
  PatternFile *file;
  Pattern *pattern;
  const char *text;
  int position;
  // Index of the current field, raised by parseBar and kept below kMaxOperands.
  int operand;
  Previous previous;
  bool lineStarted;       // any element seen on the line
  bool provisionalClass;  // operand 0 holds the class code 1 that '%n' gave it
  bool afterEndOfField;   // '$' seen: only conditions may follow
  bool multiRetype;
  bool failed;
};

char current(const LineParser &parser) { return parser.text[parser.position]; }

// The cast keeps bytes from 128 up from counting as negative, and so as line ends, where char is
// signed.
bool endsLine(char c) {
  return c == '\0' || c == ';' || (static_cast<unsigned char>(c) < 14 && c != '\t');
}

void skipLineBlanks(LineParser *parser) {
  while (current(*parser) == ' ' || current(*parser) == '\t') ++parser->position;
}

// The next character that is no blank, from position on.
char lookAhead(const LineParser &parser, int position) {
  // Every kind of line end comes back as '\0', so callers test for one value only. The parser's
  // own position stays where it is.
  const char *text = skipBlanks(parser.text + position);
  return endsLine(*text) ? '\0' : *text;
}

// Returns false so that a caller can report and leave in one statement. It does not set endsFile:
// only callers whose error must end the whole file do that themselves, before the call.
bool fail(LineParser *parser, int message) {
  patternError(parser->file, message);
  parser->failed = true;
  return false;
}

bool failPair(LineParser *parser, int first, int second) {
  patternErrorPair(parser->file, first, second);
  parser->failed = true;
  return false;
}

bool fieldIsUniversal(const LineParser &parser) {
  return parser.pattern->operandClass[parser.operand] == kUniversalClass;
}

// Next to a "**" field, another "**", a '*' or a closing '$' is refused.
bool operandBeforeIsUniversal(const LineParser &parser) {
  return parser.operand > 0 && parser.pattern->operandClass[parser.operand - 1] == kUniversalClass;
}

bool canPrecedeClass(Previous previous) {
  return previous == kAtStart || previous == kAfterFloat || previous == kAfterFromRight ||
         previous == kAfterPosition || previous == kAfterNegation;
}

// Stores class c in the current operand under the rules for classes.
bool setClass(LineParser *parser, char c) {
  Pattern *pattern = parser->pattern;
  int k = parser->operand;
  // In "%2 D" the '%2' has already put kAnyToken into operand 0. That class is only a placeholder,
  // so 'D' may replace it, where any other second class is message 67.
  bool replacesProvisional = parser->provisionalClass && k == 0;
  if (pattern->operandClass[k] != kNoClass && !replacesProvisional) return fail(parser, 67);
  // Catches a class after an element that stored none, such as a match-key field or a condition.
  if (!canPrecedeClass(parser->previous)) return fail(parser, 92);
  parser->provisionalClass = false;
  pattern->operandClass[k] = c;
  parser->previous = kAfterClass;
  return true;
}

// The end-of-line class 'n'.
bool parseEndOfLine(LineParser *parser) {
  Pattern *pattern = parser->pattern;
  // The end-of-line class cannot open a line; something must stand before it.
  if (!parser->lineStarted) return fail(parser, 187);
  if (parser->previous == kAfterNegation || parser->previous == kAfterFloat)
    return fail(parser, 189);
  ++parser->position;
  if (parser->operand == 0 && parser->previous == kAfterPosition) {
    pattern->linePosition = pattern->fixedPositionValue;
    pattern->fixedPositionValue = 0;
    pattern->operandClass[0] = kNoClass;
    parser->provisionalClass = false;
    parser->previous = kAfterLinePosition;
    return true;
  }
  // "#n" keeps the end-of-line class; onlyPositionsToLine recognises it by that class together
  // with floatFromRight.
  if (parser->operand == 0 && parser->previous == kAfterFromRight) {
    if (!setClass(parser, kEndOfLine)) return false;
    parser->previous = kAfterLinePosition;
    return true;
  }
  return setClass(parser, kEndOfLine);
}

bool parseEndOfField(LineParser *parser) {
  // '$' needs a field before it, so it cannot be in the first operand.
  if (parser->operand == 0) return fail(parser, 68);
  if (parser->previous == kAfterNegation || parser->previous == kAfterFloat)
    return fail(parser, 188);
  if (operandBeforeIsUniversal(*parser) && parser->previous == kAtStart) return fail(parser, 154);
  ++parser->position;
  if (!setClass(parser, kEndOfField)) return false;
  // Stays set for the rest of the line, across '|', so mayFollow applies its limits to the later
  // fields too.
  parser->afterEndOfField = true;
  return true;
}

bool parseNegation(LineParser *parser) {
  // What follows decides the meaning: before a line end, '|', '=' or '[' the '!' is itself the
  // class, otherwise it negates the class to come. In "!!" the first negates and the second is the
  // class.
  char next = lookAhead(*parser, parser->position + 1);
  if (next == '\0' || next == '|' || next == '=' || next == '[') {
    ++parser->position;
    return setClass(parser, '!');
  }
  if (!canPrecedeClass(parser->previous)) return fail(parser, 92);
  if (next == '*') return fail(parser, 78);
  parser->pattern->negated[parser->operand] = 1;
  parser->previous = kAfterNegation;
  ++parser->position;
  return true;
}

// Takes both stars at once. The float flag is set along with the class, and previous becomes
// kAfterUniversal, after which mayFollow lets only '|' or a range through.
bool parseUniversal(LineParser *parser) {
  Pattern *pattern = parser->pattern;
  int k = parser->operand;
  if (operandBeforeIsUniversal(*parser)) return fail(parser, 160);
  if (pattern->operandClass[k] != kNoClass) return fail(parser, 67);
  if (parser->previous != kAtStart) return fail(parser, 92);
  parser->position += 2;
  pattern->operandClass[k] = kUniversalClass;
  pattern->floatFlag[k] = 1;
  parser->previous = kAfterUniversal;
  return true;
}

// '*' alone: the class that follows may stand anywhere.
bool parseFloat(LineParser *parser) {
  if (parser->previous == kAfterNegation) return fail(parser, 78);
  // The two stars must touch; with a blank between them the first is read as a lone '*'.
  if (current(*parser) == '*' && parser->text[parser->position + 1] == '*') {
    return parseUniversal(parser);
  }
  char next = lookAhead(*parser, parser->position + 1);
  // A float needs a class to look for, so it cannot be followed by the end of the field or by an
  // element that brings no class.
  if (next == '\0' || std::strchr("|#=[{", next) != nullptr) return fail(parser, 79);
  if (operandBeforeIsUniversal(*parser)) return fail(parser, 160);
  if (parser->previous != kAtStart) return fail(parser, 92);
  // A negated float is accepted in the first operand only.
  if (next == '!' && parser->operand != 0) return failPair(parser, 82, 83);
  parser->pattern->floatFlag[parser->operand] = 1;
  parser->previous = kAfterFloat;
  ++parser->position;
  return true;
}

// Must be the very first element of the line, and needs something after it to count from the
// right.
bool parseFromRight(LineParser *parser) {
  if (parser->lineStarted) return fail(parser, 86);
  char next = lookAhead(*parser, parser->position + 1);
  if (next == '\0' || std::strchr("|#*=[{(", next) != nullptr) return fail(parser, 87);
  parser->pattern->floatFromRight = 1;
  parser->previous = kAfterFromRight;
  ++parser->position;
  return true;
}

// '%n' or '%-n': the fixed position of the first operand.
bool parseFixedPosition(LineParser *parser) {
  Pattern *pattern = parser->pattern;
  bool first = !parser->lineStarted;
  bool afterLine = parser->operand == 0 && parser->previous == kAfterLinePosition;
  // Allowed as the first element, or after "%n" or "#n" has chosen a line: "%2n%-1" ends with
  // linePosition 2 and fixedPositionValue -1.
  if (!first && !afterLine) return fail(parser, 88);
  ++parser->position;
  bool negative = current(*parser) == '-';
  if (negative) ++parser->position;
  int value = 0;
  int digits = 0;
  while (current(*parser) >= '0' && current(*parser) <= '9') {
    // The third digit is refused before it is added, so the value is at most 99.
    if (++digits == 3) return fail(parser, 89);
    value = value * 10 + (current(*parser) - '0');
    ++parser->position;
  }
  if (digits == 0) return fail(parser, 90);
  if (value == 0) return fail(parser, 191);
  pattern->fixedPosition = 1;
  pattern->fixedPositionValue = static_cast<int16_t>(negative ? -value : value);
  // Lets "%2" stand alone as any token at that position. After "#n" it also replaces the
  // end-of-line class, so the operand no longer only positions to a line.
  pattern->operandClass[0] = kAnyToken;
  parser->provisionalClass = true;
  parser->previous = kAfterPosition;
  return true;
}

// Whether the element just before is the class '-' of the operand.
bool isHyphenClassBefore(const LineParser &parser) {
  return parser.pattern->operandClass[parser.operand] == '-' && parser.previous == kAfterClass;
}

// A digit operand: an unknown word of that many tokens (after the class
// '-', a negative count).
bool parseDigit(LineParser *parser) {
  // A single digit is stored as a range with equal ends: "2" gives {2, 2} in both countRange and
  // rangeValue.
  Pattern *pattern = parser->pattern;
  int k = parser->operand;
  char digit = current(*parser);
  if (digit == '0') return fail(parser, 77);
  if (parser->previous == kAfterNegation) return fail(parser, 192);
  int16_t count = static_cast<int16_t>(digit - '0');
  // In "-3" the '-' was stored as a class of its own first. Clearing it and setting previous back
  // to kAtStart lets setClass accept the unknown word, and the count becomes -3.
  if (isHyphenClassBefore(*parser)) {
    pattern->operandClass[k] = kNoClass;
    parser->previous = kAtStart;
    count = static_cast<int16_t>(-count);
  }
  ++parser->position;
  if (!setClass(parser, kUnknownWord)) return false;
  pattern->countRange[k] = {count, count};
  pattern->rangeValue[k] = {count, count};
  return true;
}

// "N*" at the start of the line; false when the line is no MultiRetype
// pattern (*handled stays false) or after an error.
bool parseMultiRetype(LineParser *parser, bool *handled) {
  // Works on a copy of the position, so a single digit without a star is left unread for
  // parseDigit.
  const char *text = parser->text + parser->position;
  int digits = 0;
  while (text[digits] >= '0' && text[digits] <= '9') ++digits;
  const char *after = skipBlanks(text + digits);
  bool star = *after == '*';
  if (digits == 1 && !star) return true;
  *handled = true;
  // Two digits are valid only as a count with a star and no leading zero: "12*" passes, while "12"
  // and "05*" are refused.
  if (digits > 2 || (digits == 2 && (!star || text[0] == '0'))) return fail(parser, 75);
  int count = digits == 1 ? text[0] - '0' : (text[0] - '0') * 10 + (text[1] - '0');
  // "0*" stands for the largest count, kMaxTokens.
  if (count == 0) count = kMaxTokens;
  if (count > kMaxTokens) {
    // Only a warning: the pattern is kept with its count cut down to kMaxTokens.
    patternWarning(parser->file, 76);
    count = kMaxTokens;
  }
  parser->pattern->multiRetypeCount = static_cast<int16_t>(count);
  parser->position = static_cast<int>(after + 1 - parser->text);
  parser->multiRetype = true;
  // Lets one element follow the count. Once that has changed previous, mayFollow refuses anything
  // more.
  parser->previous = kAfterFloat;
  return true;
}

// A count of tokens: no special word, and within a 16-bit count range.
bool fitsCount(int32_t value) { return value >= INT16_MIN && value <= INT16_MAX; }

// The class before '(' decides the meaning: after '^' the range is one of values, after "**" or
// with no class it is a count of tokens. Other classes take no range.
bool parseRangeElement(LineParser *parser) {
  Pattern *pattern = parser->pattern;
  int k = parser->operand;
  char c = pattern->operandClass[k];
  bool universal = c == kUniversalClass;
  if (c != kNoClass && c != '^' && !universal) return fail(parser, 74);
  Range range = {};
  int message = parseRange(parser->text, &parser->position, &range);
  if (message >= 0) return fail(parser, message);
  // Returns before the 16-bit check, so a range of 40000 to 50000 is accepted after '^' but
  // refused as a count.
  if (c == '^') {
    pattern->rangeValue[k] = range;
    parser->previous = kAfterOther;
    return true;
  }
  if (universal && (range.from < 0 || range.to < 0)) return fail(parser, 84);
  if (!fitsCount(range.from) || !fitsCount(range.to)) return fail(parser, 74);
  pattern->countRange[k] = {static_cast<int16_t>(range.from), static_cast<int16_t>(range.to)};
  // A bare range makes the operand an unknown word: "(1:3)" stores {1, 3} in both ranges.
  if (!universal) {
    pattern->rangeValue[k] = range;
    pattern->operandClass[k] = kUnknownWord;
  }
  // After "**" the state stays kAfterUniversal, so a value test or a condition is still refused
  // after the range.
  parser->previous = universal ? kAfterUniversal : kAfterOther;
  return true;
}

// Takes "{XX}" with exactly two characters between the braces, and only at the start of a field.
bool parseFieldElement(LineParser *parser) {
  Pattern *pattern = parser->pattern;
  int k = parser->operand;
  if (parser->previous != kAtStart || pattern->matchKeyField[k][0] != '\0') return fail(parser, 92);
  const char *start = parser->text + parser->position + 1;
  const char *close = std::strchr(start, '}');
  if (close == nullptr || close - start != 2) return fail(parser, 73);
  std::memcpy(pattern->matchKeyField[k], start, 2);
  // The field must be in the dictionary of some process; the first process that has it is kept
  // with the operand.
  pattern->matchKeyProcess[k] =
      static_cast<int16_t>(findFieldProcess(parser->file->stan, pattern->matchKeyField[k]));
  if (pattern->matchKeyProcess[k] < 0) return fail(parser, 72);
  pattern->noTokenOperand[k] = 1;
  parser->position = static_cast<int>(close + 1 - parser->text);
  parser->previous = kAfterOther;
  return true;
}

bool parseValueElement(LineParser *parser) {
  Pattern *pattern = parser->pattern;
  int k = parser->operand;
  if (fieldIsUniversal(*parser)) return failPair(parser, 80, 81);
  if (pattern->pValue[k] != nullptr) return fail(parser, 92);
  ValueTest *test = allocZeroed<ValueTest>();
  if (test == nullptr) {
    // Running out of memory ends the whole file, not just this line.
    parser->file->endsFile = true;
    return fail(parser, 101);
  }
  // Stored before parsing, so the pattern holds the test even when its text is refused.
  pattern->pValue[k] = test;
  ++parser->position;
  int message = parseValueTest(parser->file->stan, parser->file->fileName, test, parser->text,
                               &parser->position);
  // kMessagePrinted is passed on as well, since valueTestError handles it. parseConditionElement
  // has to tell the two cases apart itself.
  if (message != -1) {
    valueTestError(parser->file, message);
    parser->failed = true;
    return false;
  }
  parser->previous = kAfterOther;
  return true;
}

bool parseConditionElement(LineParser *parser) {
  Pattern *pattern = parser->pattern;
  int k = parser->operand;
  if (fieldIsUniversal(*parser)) return failPair(parser, 80, 81);
  if (pattern->pCondition[k] != nullptr) return fail(parser, 92);
  // Read before previous changes. A condition that opens its field makes a condition-only operand,
  // which counts as complete without a class.
  bool startOfField = parser->previous == kAtStart;
  Condition *condition = allocZeroed<Condition>();
  if (condition == nullptr) {
    parser->file->endsFile = true;
    return fail(parser, 65);
  }
  pattern->pCondition[k] = condition;
  if (startOfField) {
    pattern->conditionOnly[k] = 1;
    pattern->noTokenOperand[k] = 1;
  }
  int message =
      parseCondition(parser->file->stan, pattern, k, condition, parser->text, &parser->position);
  // The message is already printed here, so only its closing lines and the error mark are added.
  if (message == kMessagePrinted) {
    patternErrorEnd(parser->file);
    parser->failed = true;
    return false;
  }
  if (message >= 0) return fail(parser, message);
  parser->previous = kAfterOther;
  return true;
}

// Whether the current operand is something the program can match.
bool operandIsComplete(const LineParser &parser) {
  // A value test alone does not count, so a field holding only "=..." is refused.
  const Pattern *pattern = parser.pattern;
  int k = parser.operand;
  return pattern->operandClass[k] != kNoClass || pattern->matchKeyField[k][0] != '\0' ||
         pattern->conditionOnly[k] || (k == 0 && pattern->fixedPosition);
}

// Run at each '|' and at the end of the line, so both "A||B" and a trailing "A|" fail: the empty
// operand has nothing to match.
bool endField(LineParser *parser) {
  if (parser->previous == kAfterNegation) return fail(parser, 92);
  if (!operandIsComplete(*parser)) return fail(parser, 92);
  return true;
}

bool parseBar(LineParser *parser) {
  if (parser->multiRetype) return fail(parser, 69);
  if (!endField(parser)) return false;
  // Checked before operand is raised, so the per-operand arrays are not indexed past kMaxOperands.
  // This error ends the file.
  if (parser->operand + 1 == kMaxOperands) {
    parser->file->endsFile = true;
    return fail(parser, 155);
  }
  ++parser->operand;
  parser->previous = kAtStart;
  parser->provisionalClass = false;
  ++parser->position;
  return true;
}

// The checks of what may follow the element before: a class, "**", the
// end of field and line positioning allow only some elements after them.
bool mayFollow(LineParser *parser, char c) {
  // After a MultiRetype count, only the element directly behind the star is let through.
  if (parser->multiRetype && parser->previous != kAfterFloat) return fail(parser, 69);
  if (parser->afterEndOfField && c != '[' && c != '|') return fail(parser, 68);
  // Refuses a second condition in the same field once '$' has been seen.
  if (parser->afterEndOfField && c == '[' && parser->previous == kAfterOther)
    return fail(parser, 68);
  switch (parser->previous) {
    case kAfterClass:
      // '(' passes here after any class; parseRangeElement then narrows it to '^'.
      if (c == '|' || c == '=' || c == '(' || c == '[') return true;
      if (c >= '1' && c <= '9' && isHyphenClassBefore(*parser)) return true;
      // A misplaced qualifier or match-key field gets message 92, a second class 67. c is not '\0'
      // here, which strchr would find too, because parsePatternLine stops at a line end first.
      return fail(parser, std::strchr("!*#%{", c) != nullptr ? 92 : 67);
    case kAfterUniversal:
      // failPair returns false, so the expression reports and refuses in one step.
      return c == '|' || c == '(' || failPair(parser, 80, 81);
    case kAfterLinePosition:
      return c == '%' || c == '|' || fail(parser, 196);
    default:
      break;
  }
  return true;
}

// Chooses the parser by the element's first character, after mayFollow has checked it against the
// element before.
bool parseElement(LineParser *parser) {
  char c = current(*parser);
  if (!mayFollow(parser, c)) return false;
  switch (c) {
    case '|':
      return parseBar(parser);
    // The character after the backslash becomes the class as it stands: "\*" is the class '*', not
    // a float. Even ';' can be given this way, since only the terminator is refused.
    case '\\': {
      ++parser->position;
      skipLineBlanks(parser);
      char escaped = current(*parser);
      if (escaped == '\0') return fail(parser, 92);
      ++parser->position;
      return setClass(parser, escaped);
    }
    case '&':
      if (parser->previous == kAfterNegation) return fail(parser, 85);
      ++parser->position;
      return setClass(parser, kAnyToken);
    case 'n':
      return parseEndOfLine(parser);
    case '$':
      return parseEndOfField(parser);
    case '!':
      return parseNegation(parser);
    case '*':
      return parseFloat(parser);
    case '#':
      return parseFromRight(parser);
    case '%':
      return parseFixedPosition(parser);
    case '+':
      ++parser->position;
      if (!setClass(parser, kUnknownWord)) return false;
      // Digits and bare ranges store kUnknownWord too; this flag is what marks a '+'.
      parser->pattern->singleWord[parser->operand] = 1;
      return true;
    case '(':
      return parseRangeElement(parser);
    case '{':
      return parseFieldElement(parser);
    case '=':
      return parseValueElement(parser);
    case '[':
      return parseConditionElement(parser);
    default:
      break;
  }
  if (c >= '0' && c <= '9') return parseDigit(parser);
  if (static_cast<unsigned char>(c) < 32 || c == 127) return fail(parser, 92);
  // Any remaining printable character is its own class, '-' and '^' included.
  ++parser->position;
  return setClass(parser, c);
}

}  // namespace

// Expects an empty pattern, because the checks for duplicates read what earlier elements stored in
// it. After an error the pattern is left partly filled.
bool parsePatternLine(PatternFile *file, Pattern *pattern) {
  LineParser parser = {};
  parser.file = file;
  parser.pattern = pattern;
  parser.text = file->reader.line;
  skipLineBlanks(&parser);
  char first = current(parser);
  // Only a digit at the very start of the line can open a MultiRetype pattern. If it does not, the
  // loop below reads the same digit again as an operand.
  if (first >= '0' && first <= '9') {
    bool handled = false;
    if (!parseMultiRetype(&parser, &handled)) return false;
    parser.lineStarted = handled;
  }
  for (;;) {
    skipLineBlanks(&parser);
    if (endsLine(current(parser))) break;
    if (!parseElement(&parser)) return false;
    // Set after the element is parsed, so that '#' and '%' can still see that they come first.
    parser.lineStarted = true;
  }
  // The count takes the place of a complete operand, so endField is not asked.
  if (parser.multiRetype) return true;
  return endField(&parser);
}

}  // namespace vorn
