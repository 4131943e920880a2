// The tokenizer: the token record, the control block with its eleven token
// tables, splitting a text into tokens, classifying tokens by shape and by
// classification table, and the tokenizer's codes.
#ifndef VORN_TOKENIZER_TOKENIZER_H
#define VORN_TOKENIZER_TOKENIZER_H

#include <cstddef>
#include <cstdint>

#include "tables/table.h"

namespace vorn {

// The codes of the tokenizer.
enum TokenizerCode : int {
  kTkOk = 0,
  kTkTableNotFound = 1,
  kTkTableFormat = 2,
  kTkNoMemory = 3,
  kTkTableTooLarge = 4,
  kTkBadTableNumber = 5,
  kTkBadMode = 6,
  kTkTooManyTokens = 7,
  kTkTokenNotFound = 8,
  kTkInvalidEntry = 9,
  kTkBadParameter = 10,
};

constexpr int kTokenTables = 11;      // token tables 0 to 10
constexpr int kTokensPerTable = 200;  // tokens per token table
constexpr int kTokenTextSize = 40;    // value, closeMatch, ocrText: 39 characters and a NUL
constexpr int kTokenAbbrevSize = 26;  // abbreviation: 25 characters and a NUL
constexpr size_t kTkCodeTextSize = 64;  // room for any code text

// Class characters.
constexpr char kClassUnknownWord = '?';     // letters only, not in the table
constexpr char kClassDigits = '^';
constexpr char kClassLeadingAlpha = '<';    // letters, then digits or others (mode A)
constexpr char kClassLeadingNumeric = '>';  // digits, then letters or others (mode N)
constexpr char kClassComplexMix = '@';      // mode M
constexpr char kClassLeadingSpecial = '~';  // begins with neither letter nor digit (mode S)
constexpr char kClassNotEnabled = '!';      // a shape whose mode letter is missing

// Flags of the mode string, one letter each (read case-blind).
constexpr int kModeMerge = 1;            // C: merge runs of unknown words on a line
constexpr int kModeLeadingNumeric = 2;   // N
constexpr int kModeLeadingAlpha = 4;     // A
constexpr int kModeComplexMix = 8;       // M
constexpr int kModeUpperCase = 16;       // U: upper-case ordinary characters
constexpr int kModeLeadingSpecial = 32;  // S
constexpr int kModeOcr = 64;             // O: OCR correction of mixed tokens

// Character marks of the splitting.
constexpr unsigned char kMarkOrdinary = 0;
constexpr unsigned char kMarkToken = 'T';  // separator that becomes a token of its own
constexpr unsigned char kMarkStrip = 'S';  // dropped, the word goes on
constexpr unsigned char kMarkWhite = 'W';  // separates and is dropped

// One token; the fields stand in this order, and tokens are copied whole.
struct Token {
  int16_t number;          // from 1, its place in the token table
  int16_t line;            // input line on which it starts, from 1
  int16_t column;          // column of its first character in the line
  int16_t length;          // length of value
  int16_t positionInLine;  // from 1, its place among the tokens of its line
  char value[kTokenTextSize];           // the token's text
  char abbreviation[kTokenAbbrevSize];  // from the classification table
  char tokenClass;                      // its class character
  float weight;                         // accepted proximity score; 900 for separators; else 0
  char closeMatch[kTokenTextSize];      // table key a proximity match accepted, else value
  // Zero from the tokenizer and read by nothing; they keep the record's layout.
  int16_t operand;
  float spareFloat1;
  float spareFloat2;
  float spareFloat3;
  int16_t spareInt1;
  int16_t spareInt2;
  int16_t spareInt3;
  char ocrText[kTokenTextSize];  // OCR-corrected text under mode O, else empty
};

constexpr int kMarkedListMax = 63;  // longer separator or strip lists are marked anew at every call

// The classification table a call last resolved, kept by registry and name.
struct TkClassTable {
  const TableRegistry *registry;  // null: none kept
  char name[kTableNameMax + 1];
  KeptTable kept;
};

struct TkControlBlock {
  Token *tables[kTokenTables];  // kTokensPerTable each, allocated on first use
  uint16_t counts[kTokenTables];
  // The marks of markedSeparators and markedStrips between calls, so that
  // a call with the same lists marks nothing; CR and LF are always white.
  unsigned char marks[256];
  bool marksKept;  // false: every mark but CR and LF is ordinary
  char markedSeparators[kMarkedListMax + 1];
  char markedStrips[kMarkedListMax + 1];
  TkClassTable classTable;
};

// A zeroed control block; 1 when memory runs out.
int tkInit(TkControlBlock **block);
// Releases every token table and the block (null does nothing).
void tkRelease(TkControlBlock *block);

// Splits text into token table tableNumber and classifies every token
// through the classification table classTableName of registry.
// separators become tokens of their own, strips vanish; a character in
// both separates and vanishes.  *tokens gets the table's first token.
int tkTokenize(TkControlBlock *block, TableRegistry *registry, int tableNumber, const char *text,
               const char *classTableName, const char *mode, const char *separators,
               const char *strips, int16_t windowLength, Token **tokens);

// The flags of a mode string, one letter each (read case-blind); -1 for a
// letter that is not a mode.
constexpr int parseModeFlags(const char *mode) {
  constexpr char kLetters[] = "CNAMUSO";
  int flags = 0;
  for (const char *p = mode; *p != '\0'; ++p) {
    char letter = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
    int found = 0;
    while (kLetters[found] != '\0' && kLetters[found] != letter) ++found;
    if (kLetters[found] == '\0') return -1;
    flags |= 1 << found;
  }
  return flags;
}

// tkTokenize under the flags of a mode string parsed before.
int tkTokenizeWithFlags(TkControlBlock *block, TableRegistry *registry, int tableNumber, const char *text,
                        const char *classTableName, int modeFlags, const char *separators,
                        const char *strips, int16_t windowLength, Token **tokens);

// Classifies one token anew (its class is reset first).
int tkClassify(TableRegistry *registry, Token *token, const char *classTableName, const char *mode,
               int16_t windowLength);

int tkGetN(const TkControlBlock *block, int tableNumber, int *count);

// position p of n tokens: 1..n inserts before token p, 0 or n+1 appends,
// -1..-n replaces token |p| (which keeps its number, line and position).
int tkInsertToken(TkControlBlock *block, int tableNumber, int16_t position, const Token *token);

// Releases the table's token array and sets its count to 0.
int tkFreeToken(TkControlBlock *block, int tableNumber);

// The text of a tokenizer code, cut to size (kTkCodeTextSize is enough).
void tkCodeText(int code, char *buffer, size_t size);

// Loads a classification table with case-blind keys and checks its rows:
// word under 40 characters, abbreviation under 26, a class of one
// character, and an optional lowest acceptance score of 0 to 900.  A row
// in error gives 9 with its number (from 1) in *errorRow, and leaves the
// table loaded.
int tkLoadClassTable(TableRegistry *registry, const char *tableName, const char *fileName,
                     int *errorRow);

}  // namespace vorn

#endif
