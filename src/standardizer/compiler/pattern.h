// A compiled pattern line: up to eight operands, each with its class, its
// qualifiers, its ranges and its optional value test and condition, and the
// values that ranges use in compiled patterns.
#ifndef VORN_STANDARDIZER_COMPILER_PATTERN_H
#define VORN_STANDARDIZER_COMPILER_PATTERN_H

#include <cstdint>

namespace vorn {

struct ValueTest;
struct Condition;

constexpr int kMaxOperands = 8;  // operands (fields) of one pattern line
constexpr int kMaxTokens = 30;   // tokens matched per record; the MultiRetype limit

// Special range values.  The words n and c of a range, negated for -n and
// -c, and the marks of a numeric slot and a range slot that were never set.
constexpr int32_t kRangeN = 999999999;
constexpr int32_t kRangeC = 999999998;
constexpr int32_t kUnsetNumber = 999999997;
constexpr int32_t kUnsetRange = 999999996;

// Class codes of operandClass besides the class characters themselves.
constexpr char kNoClass = 0;
constexpr char kAnyToken = 1;          // '&': any single token
constexpr char kUniversalClass = '*';  // "**": all tokens
constexpr char kEndOfField = '$';
constexpr char kEndOfLine = 'n';
constexpr char kUnknownWord = '?';
constexpr char kNullClass = '0';  // given only by RETYPE: invisible to matching

struct Range {
  int32_t from;
  int32_t to;
};

struct CountRange {
  int16_t from;  // 0: none
  int16_t to;
};

// Classes a pattern uses (word 0) and those it uses more than once
// (word 1), as bits of classBit(); the record's tokens give the same two
// words, and a pattern can match only when its words are inside those.
// leadingClass: of a record, the class of its first visible token (0 when
// none is); of a pattern that starts on that token with a plain class
// test, the class it must have (0 for any other pattern).
struct ClassSummary {
  uint32_t words[2];
  char leadingClass;
};

struct Pattern {
  char *lineText;                   // the pattern line as read
  int16_t floatFlag[kMaxOperands];  // '*' (also set for "**")
  int16_t floatFromRight;           // the line begins with '#'
  int16_t fixedPosition;            // the line uses '%'
  int16_t fixedPositionValue;       // n of '%n', negative for '%-n'; 0 when moved to linePosition
  int16_t linePosition;             // position of a '%n' followed by the end-of-line class
  int16_t negated[kMaxOperands];    // '!'
  int16_t multiRetypeCount;         // N of "N*"; 0 for other patterns
  int16_t noTokenOperand[kMaxOperands];   // a match-key field or a condition standing alone
  int16_t conditionOnly[kMaxOperands];    // a condition standing alone in its field
  CountRange countRange[kMaxOperands];    // tokens the operand may take
  char operandClass[kMaxOperands];        // class character or code above
  int16_t singleWord[kMaxOperands];       // '+': one unknown word
  int16_t matchKeyProcess[kMaxOperands];  // process whose dictionary holds matchKeyField; -1 none
  char matchKeyField[kMaxOperands][3];    // {XY}: a field name as the operand
  ValueTest *pValue[kMaxOperands];        // '=' value test, or null
  Condition *pCondition[kMaxOperands];    // '[...]' condition, or null
  Range rangeValue[kMaxOperands];         // the range written on the operand, as given
  Pattern *next;
};

// The bit of a class character in a ClassSummary word, or 0 for a class
// without one: 'A' to 'Z' bits 0 to 25, '^' 26, '<' 27, '>' 28, '?' 29,
// '@' 30, and '#', '&' and '-' share bit 31.
constexpr uint32_t classBit(char classCharacter) {
  unsigned char c = static_cast<unsigned char>(classCharacter);
  if (c >= 'A' && c <= 'Z') return 1u << (c - 'A');
  switch (c) {
    case '^': return 1u << 26;
    case '<': return 1u << 27;
    case '>': return 1u << 28;
    case '?': return 1u << 29;
    case '@': return 1u << 30;
    case '#':
    case '&':
    case '-': return 1u << 31;
    default: return 0;
  }
}

}  // namespace vorn

#endif
