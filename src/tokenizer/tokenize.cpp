// Splitting a text into a token table: the character marks, the splitting
// state machine with its lines, columns and positions, the classification
// of every token, and the merge of unknown words.
#include <cstring>

#include "frame/memory.h"
#include "frame/text.h"
#include "tokenizer/classify.h"

namespace vorn {
namespace {

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;

void markCharacters(TkControlBlock *block, const char *separators, const char *strips) {
  for (const char *c = separators; *c != '\0'; ++c) block->marks[static_cast<unsigned char>(*c)] = kMarkToken;
  for (const char *c = strips; *c != '\0'; ++c) {
    unsigned char &mark = block->marks[static_cast<unsigned char>(*c)];
    mark = mark != kMarkOrdinary ? kMarkWhite : kMarkStrip;
  }
  block->marks[kCarriageReturn] = kMarkWhite;
  block->marks[kLineFeed] = kMarkWhite;
}

void clearMarks(TkControlBlock *block, const char *separators, const char *strips) {
  for (const char *c = separators; *c != '\0'; ++c) block->marks[static_cast<unsigned char>(*c)] = kMarkOrdinary;
  for (const char *c = strips; *c != '\0'; ++c) block->marks[static_cast<unsigned char>(*c)] = kMarkOrdinary;
  block->marks[kCarriageReturn] = kMarkWhite;
  block->marks[kLineFeed] = kMarkWhite;
}

bool isLineBreak(unsigned char c) { return c == kCarriageReturn || c == kLineFeed; }

// The splitting pass over one text.
struct Splitter {
  const unsigned char *marks;
  bool upperCase;
  Token *tokens;
  int count;
  int16_t line;
  int16_t column;
  int16_t position;  // among the tokens of the line
  Token *word;       // the word being collected, or null
  bool overlong;     // the word has 39 characters and drops the rest
};

int startToken(Splitter *s, Token **made) {
  if (s->count == kTokensPerTable) return kTkTooManyTokens;
  Token *token = s->tokens + s->count;
  std::memset(token, 0, sizeof *token);
  token->number = static_cast<int16_t>(++s->count);
  token->line = s->line;
  token->column = s->column;
  token->positionInLine = s->position++;
  *made = token;
  return kTkOk;
}

int makeSeparatorToken(Splitter *s, char c) {
  Token *token;
  int code = startToken(s, &token);
  if (code != kTkOk) return code;
  token->length = 1;
  token->value[0] = token->closeMatch[0] = token->ocrText[0] = c;
  token->tokenClass = c;
  token->weight = 900.0f;
  return kTkOk;
}

void appendToWord(Splitter *s, char c) {
  if (s->word->length < kTokenTextSize - 1)
    s->word->value[s->word->length++] = c;
  else
    s->overlong = true;
}

void endWord(Splitter *s) {
  if (s->word == nullptr) return;
  s->word->value[s->word->length] = '\0';
  s->word = nullptr;
  s->overlong = false;
}

// Takes one character: a separator token, a skipped character, or a
// character of the word being collected.
int takeCharacter(Splitter *s, unsigned char c) {
  unsigned char mark = s->marks[c];
  if (mark == kMarkToken || mark == kMarkWhite) {
    endWord(s);
    return mark == kMarkToken ? makeSeparatorToken(s, static_cast<char>(c)) : kTkOk;
  }
  if (mark == kMarkStrip) {
    if (s->overlong) endWord(s);  // inside a word it is dropped; after 39 characters it ends the word
    return kTkOk;
  }
  char kept = static_cast<char>(s->upperCase ? toUpperChar(c) : c);
  if (s->word == nullptr) {
    int code = startToken(s, &s->word);
    if (code != kTkOk) return code;
  }
  appendToWord(s, kept);
  return kTkOk;
}

int splitText(Splitter *s, const char *text) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  if (isLineBreak(p[0])) {
    s->line = 2;
    s->column = 0;
  }
  for (size_t i = 0; p[i] != '\0'; ++i) {
    if (i > 0) {
      ++s->column;
      if (isLineBreak(p[i])) {
        ++s->line;
        s->column = 0;
        s->position = 1;
      }
    }
    int code = takeCharacter(s, p[i]);
    if (code != kTkOk) return code;
  }
  endWord(s);
  return kTkOk;
}

int classifyAll(TableRegistry *registry, Token *tokens, int count, const char *classTableName,
                int flags, int16_t windowLength) {
  ClassTableRef classTable = {registry, classTableName, nullptr};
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
  Splitter s = {block->marks, (flags & kModeUpperCase) != 0, block->tables[tableNumber], 0, 1, 1, 1,
                nullptr, false};
  int code = splitText(&s, text);
  if (code == kTkOk) {
    block->counts[tableNumber] = static_cast<uint16_t>(s.count);
    *tokens = s.tokens;
    code = classifyAll(registry, s.tokens, s.count, classTableName, flags, windowLength);
  }
  if (code == kTkOk && (flags & kModeMerge) != 0) {
    int merged = mergeUnknownWords(s.tokens, s.count);
    if (merged != s.count) renumberTokens(s.tokens, merged);
    block->counts[tableNumber] = static_cast<uint16_t>(merged);
  }
  clearMarks(block, separators, strips);
  return code;
}

}  // namespace vorn
