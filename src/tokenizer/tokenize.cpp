// Splitting a text into a token table: the character marks, the splitting
// state machine with its lines, columns and positions, the classification
// of every token, and the merge of unknown words.
#include <cstddef>
#include <cstring>

#include "frame/memory.h"
#include "frame/text.h"
#include "tokenizer/classify.h"

namespace vorn {
namespace {

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;

void setMarks(TkControlBlock *block, const char *separators, const char *strips) {
  for (const char *c = separators; *c != '\0'; ++c) block->marks[static_cast<unsigned char>(*c)] = kMarkToken;
  for (const char *c = strips; *c != '\0'; ++c) {
    unsigned char &mark = block->marks[static_cast<unsigned char>(*c)];
    mark = mark != kMarkOrdinary ? kMarkWhite : kMarkStrip;
  }
  block->marks[kCarriageReturn] = kMarkWhite;
  block->marks[kLineFeed] = kMarkWhite;
}

// Resets just the entries that the two lists touched, so it must get the same lists as
// markCharacters. The line breaks are set again last, because the lists may have contained them.
void clearMarks(TkControlBlock *block, const char *separators, const char *strips) {
  for (const char *c = separators; *c != '\0'; ++c) block->marks[static_cast<unsigned char>(*c)] = kMarkOrdinary;
  for (const char *c = strips; *c != '\0'; ++c) block->marks[static_cast<unsigned char>(*c)] = kMarkOrdinary;
  block->marks[kCarriageReturn] = kMarkWhite;
  block->marks[kLineFeed] = kMarkWhite;
}

bool fitsMarkedList(const char *list) { return strnlen(list, kMarkedListMax + 1) <= kMarkedListMax; }

// Gives the marks of these lists: those of the call before when it had the
// same lists, or marks set anew (and kept for the next call when the lists
// fit).
void markCharacters(TkControlBlock *block, const char *separators, const char *strips) {
  if (block->marksKept) {
    if (std::strcmp(block->markedSeparators, separators) == 0 && std::strcmp(block->markedStrips, strips) == 0)
      return;
    clearMarks(block, block->markedSeparators, block->markedStrips);
    block->marksKept = false;
  }
  setMarks(block, separators, strips);
  if (!fitsMarkedList(separators) || !fitsMarkedList(strips)) return;
  std::strcpy(block->markedSeparators, separators);
  std::strcpy(block->markedStrips, strips);
  block->marksKept = true;
}

// Clears the marks of lists too long to keep.
void releaseMarks(TkControlBlock *block, const char *separators, const char *strips) {
  if (!block->marksKept) clearMarks(block, separators, strips);
}

bool isLineBreak(unsigned char c) { return c == kCarriageReturn || c == kLineFeed; }

// The splitting pass over one text.
struct Splitter {
  const unsigned char *marks;
  bool upperCase;
  Token *tokens;
  int count;
  int16_t line;
  int16_t position;  // among the tokens of the line
};

// A new token with its place; the texts, the class and the scores are
// set by the splitting and the classification.
int startToken(Splitter *s, int16_t column, Token **made) {
  if (s->count == kTokensPerTable) return kTkTooManyTokens;
  Token *token = s->tokens + s->count;
  token->number = static_cast<int16_t>(++s->count);
  token->line = s->line;
  token->column = column;
  token->length = 0;
  token->positionInLine = s->position++;
  token->abbreviation[0] = '\0';
  token->tokenClass = 0;
  token->weight = 0.0f;
  std::memset(&token->operand, 0, offsetof(Token, ocrText) - offsetof(Token, operand));
  *made = token;
  return kTkOk;
}

int makeSeparatorToken(Splitter *s, int16_t column, char c) {
  Token *token;
  int code = startToken(s, column, &token);
  if (code != kTkOk) return code;
  token->length = 1;
  token->value[0] = token->closeMatch[0] = token->ocrText[0] = c;
  token->value[1] = token->closeMatch[1] = token->ocrText[1] = '\0';
  token->tokenClass = c;
  token->weight = 900.0f;
  return kTkOk;
}

// The word being collected: its token, or null, and its length.  A word
// of 39 characters drops the rest (overlong).
struct Word {
  Token *token;
  int16_t length;
  bool overlong;
};

void endWord(Word *w) {
  if (w->token == nullptr) return;
  w->token->value[w->length] = '\0';
  w->token->length = w->length;
  w->token = nullptr;
  w->overlong = false;
}

// Splits the text: separators become tokens, white characters end words,
// strips vanish inside a word (after 39 characters they end it), and the
// other characters make up the words.  A line break starts a new line at
// column 0.
int splitText(Splitter *s, const char *text) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  Word w = {nullptr, 0, false};
  size_t lineStart = static_cast<size_t>(-1);  // the last line break, as if one stood before the text
  for (size_t i = 0; p[i] != '\0'; ++i) {
    unsigned char c = p[i];
    unsigned char mark = s->marks[c];
    if (mark == kMarkOrdinary) {
      if (w.token == nullptr) {
        int code = startToken(s, static_cast<int16_t>(i - lineStart), &w.token);
        if (code != kTkOk) return code;
        w.length = 0;
      }
      if (w.length < kTokenTextSize - 1)
        w.token->value[w.length++] = static_cast<char>(s->upperCase ? toUpperChar(c) : c);
      else
        w.overlong = true;
      continue;
    }
    if (mark == kMarkStrip) {
      if (w.overlong) endWord(&w);
      continue;
    }
    endWord(&w);
    if (mark == kMarkToken) {
      int code = makeSeparatorToken(s, static_cast<int16_t>(i - lineStart), static_cast<char>(c));
      if (code != kTkOk) return code;
    } else if (isLineBreak(c)) {
      ++s->line;
      s->position = 1;
      lineStart = i;
    }
  }
  endWord(&w);
  return kTkOk;
}

int classifyAll(TkControlBlock *block, TableRegistry *registry, Token *tokens, int count,
                const char *classTableName, int flags, int16_t windowLength) {
  ClassTableRef classTable = {registry, classTableName, keptClassTable(block->classTable, registry, classTableName),
                              &block->classTable};
  for (int i = 0; i < count; ++i) {
    int code = classifyToken(&classTable, tokens + i, flags, windowLength);
    if (code != kTkOk) return code;
  }
  return kTkOk;
}

// Joins each run of unknown words on one line into its first word; gives
// the new count.
int mergeUnknownWords(Token *tokens, int count) {
  int kept = 0;
  for (int i = 0; i < count;) {
    Token &first = tokens[i];
    tokens[kept] = first;
    Token &merged = tokens[kept++];
    int next = i + 1;
    if (merged.tokenClass == kClassUnknownWord) {
      for (; next < count && tokens[next].tokenClass == kClassUnknownWord &&
             tokens[next].line == merged.line;
           ++next) {
        size_t used = std::strlen(merged.value);
        if (used >= kTokenTextSize - 1) continue;
        copyText(merged.value + used, kTokenTextSize - used, tokens[next].value);
        merged.length = static_cast<int16_t>(std::strlen(merged.value));
      }
    }
    i = next;
  }
  return kept;
}

}  // namespace

int tkTokenize(TkControlBlock *block, TableRegistry *registry, int tableNumber, const char *text,
               const char *classTableName, const char *mode, const char *separators,
               const char *strips, int16_t windowLength, Token **tokens) {
  if (tableNumber < 0 || tableNumber >= kTokenTables) return kTkBadTableNumber;
  int flags;
  if (parseMode(mode, &flags) != kTkOk) return kTkBadMode;
  return tkTokenizeWithFlags(block, registry, tableNumber, text, classTableName, flags, separators, strips,
                             windowLength, tokens);
}

int tkTokenizeWithFlags(TkControlBlock *block, TableRegistry *registry, int tableNumber, const char *text,
                        const char *classTableName, int flags, const char *separators,
                        const char *strips, int16_t windowLength, Token **tokens) {
  if (tableNumber < 0 || tableNumber >= kTokenTables) return kTkBadTableNumber;
  if (block->tables[tableNumber] == nullptr) {
    block->tables[tableNumber] = allocZeroed<Token>(kTokensPerTable);
    if (block->tables[tableNumber] == nullptr) return kTkNoMemory;
  }
  block->counts[tableNumber] = 0;
  markCharacters(block, separators, strips);
  Splitter s = {block->marks, (flags & kModeUpperCase) != 0, block->tables[tableNumber], 0, 1, 1};
  int code = splitText(&s, text);
  if (code == kTkOk) {
    block->counts[tableNumber] = static_cast<uint16_t>(s.count);
    *tokens = s.tokens;
    code = classifyAll(block, registry, s.tokens, s.count, classTableName, flags, windowLength);
  }
  if (code == kTkOk && (flags & kModeMerge) != 0) {
    int merged = mergeUnknownWords(s.tokens, s.count);
    if (merged != s.count) renumberTokens(s.tokens, merged);
    block->counts[tableNumber] = static_cast<uint16_t>(merged);
  }
  releaseMarks(block, separators, strips);
  return code;
}

}  // namespace vorn
