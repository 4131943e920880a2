// The positioning instructions of the pattern engine: fixed positions,
// float from the right, line positions, and the end-of-line class.
#include <cstring>

#include "frame/messages.h"
#include "frame/text.h"
#include "standardizer/runtime/codes.h"
#include "standardizer/runtime/engine.h"

namespace vorn {
namespace {

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

int lineBreaks(const char *text) {
  int breaks = 0;
  for (const char *c = text; *c != '\0'; ++c) breaks += isLineBreak(*c) ? 1 : 0;
  return breaks;
}

// The number of the field's last line: line breaks that follow the last
// token count, the one that ends the text does not.
int fieldLastLine(const Engine &e) {
  const char *text = e.fieldText;
  size_t length = std::strlen(text);
  int breaks = lineBreaks(text);
  if (length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n') {
    breaks -= 2;
  } else if (length >= 1 && isLineBreak(text[length - 1])) {
    breaks -= 1;
  }
  return 1 + breaks;
}

int firstVisibleLine(const Engine &e) {
  int first = nextVisible(e, 0);
  return first <= e.tokenCount ? e.tokens[first - 1].line : 1;
}

// Whether the token at position is a candidate position for operand 0 of
// the pattern; an unknown word counts as one where its run starts.
bool isCandidate(const Engine &e, int position, int previousVisible) {
  const Pattern &p = *e.pattern;
  const Token &token = e.tokens[position - 1];
  char wanted = p.operandClass[0];
  if (wanted == kNoClass || wanted == kAnyToken) return true;
  if (wanted == kEndOfLine) {
    return previousVisible == 0 || e.tokens[previousVisible - 1].line != token.line;
  }
  if (p.negated[0]) return token.tokenClass != wanted;
  if (wanted == kUnknownWord && !p.singleWord[0]) {
    if (token.tokenClass != kUnknownWord) return false;
    return previousVisible == 0 || e.tokens[previousVisible - 1].tokenClass != kUnknownWord;
  }
  return token.tokenClass == wanted;
}

// Collects the candidate positions of operand 0 from the current token on
// (within the restricted line, when there is one) into out.  Returns the
// count, or -1 when a run of unknown words reaches kMaxTokens.
int collectCandidates(Engine &e, int *out) {
  int count = 0;
  int previous = 0;
  int runLength = 0;
  int first = nextVisible(e, e.lineRestriction != 0 ? e.currentToken : 0);
  for (int position = first; position <= e.tokenCount; position = nextVisible(e, position)) {
    const Token &token = e.tokens[position - 1];
    if (e.lineRestriction != 0 && token.line != e.lineRestriction) break;
    runLength = token.tokenClass == kUnknownWord ? runLength + 1 : 0;
    if (runLength >= kMaxTokens) return -1;
    if (isCandidate(e, position, previous)) out[count++] = position;
    previous = position;
  }
  return count;
}

Step tooManyUnknownWords(Engine &e) {
  msgPrint("too many alpha tokens in one line - probable error\n");
  e.errorCode = kStanTooManyAlpha;
  return Step::kError;
}

}  // namespace

Step fixedPosition(Engine &e, bool fromEnd) {
  int candidates[kMaxTokens];
  int count = collectCandidates(e, candidates);
  if (count < 0) return tooManyUnknownWords(e);
  int n = e.pattern->fixedPositionValue;
  if (n < 0) n = -n;
  if (n == 0 || n > count) return Step::kFail;
  e.currentToken = (fromEnd ? candidates[count - n] : candidates[n - 1]) - 1;
  return Step::kNext;
}

Step floatFromRight(Engine &e) {
  int count = collectCandidates(e, e.rightFloat);
  if (count < 0) return tooManyUnknownWords(e);
  e.rightFloatCount = count;
  return count > 0 ? Step::kNext : Step::kFail;
}

// Tries the pattern at the last candidate not yet tried.
Step floatFromRightRetry(Engine &e) {
  if (e.rightFloatCount == 0) return Step::kFail;
  resetOperands(e);
  --e.rightFloatCount;
  e.currentToken = e.rightFloat[e.rightFloatCount] - 1;
  return Step::kNext;
}

Step linePosition(Engine &e, bool fromEnd) {
  int k = e.pattern->linePosition;
  int line = fromEnd ? fieldLastLine(e) - (-k - 1) : firstVisibleLine(e) + (k - 1);
  for (int position = nextVisible(e, 0); position <= e.tokenCount;
       position = nextVisible(e, position)) {
    if (e.tokens[position - 1].line != line) continue;
    e.currentToken = position - 1;
    e.lineRestriction = line;
    e.currentLine = line;
    return Step::kNext;
  }
  return Step::kFail;
}

namespace {

bool isTextDelimiter(char c, const char *sepList) {
  return c == '\t' || c == '\n' || c == '\r' || (c != '\0' && std::strchr(sepList, c) != nullptr);
}

// The place just after the occurrence of the token's text that is the
// occurrenceFromEnd-th one counted from the end of text, or -1.
long findOccurrence(const char *text, const Token &token, const char *sepList,
                    int occurrenceFromEnd) {
  long length = static_cast<long>(std::strlen(text));
  long width = token.length;
  if (width <= 0) return -1;
  int seen = 0;
  for (long start = length - width; start >= 0; --start) {
    if (strNCmpNoCase(text + start, token.value, static_cast<int>(width)) != 0) continue;
    bool leftOk = start == 0 || isTextDelimiter(text[start - 1], sepList);
    bool rightOk = start + width == length || isTextDelimiter(text[start + width], sepList);
    if (leftOk && rightOk && ++seen == occurrenceFromEnd) return start + width;
  }
  return -1;
}

bool onlyBlanksBeforeLineEnd(const char *text) {
  for (const char *c = text; *c != '\0'; ++c) {
    if (isLineBreak(*c)) return true;
    if (*c != ' ' && *c != '\t') return false;
  }
  return false;
}

bool laterOperandHasClass(const Engine &e) {
  for (int k = e.currentOperand + 1; k < kMaxOperands; ++k) {
    if (e.pattern->operandClass[k] != kNoClass) return true;
  }
  return false;
}

}  // namespace

// Succeeds when the token bound last ends its line in the field text.
Step endOfLine(Engine &e) {
  if (e.lastBoundToken == 0) return Step::kFail;
  const Token &reference = e.tokens[e.lastBoundToken - 1];
  int later = 0;
  for (int p = e.lastBoundToken + 1; p <= e.tokenCount; ++p) {
    const Token &token = e.tokens[p - 1];
    if (token.length == reference.length &&
        std::strcmp(token.value, reference.value) == 0) {
      ++later;
    }
  }
  long place = findOccurrence(e.fieldText, reference, e.stan->sepList[e.process], later + 1);
  bool atLineEnd = place >= 0 && onlyBlanksBeforeLineEnd(e.fieldText + place);
  ++e.currentLine;
  if (!atLineEnd) return Step::kFail;
  if (e.currentLine > fieldLastLine(e) && laterOperandHasClass(e)) return Step::kFail;
  return Step::kNext;
}

}  // namespace vorn
