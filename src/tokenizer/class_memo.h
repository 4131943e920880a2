// The classes a classification table has already given words: a table
// never changes once loaded, so a word looked up again settles on the row
// of its first lookup without searching the table, and takes what that
// row gives a token without reading the row again.  The memo hangs on the
// table and goes with it.
#ifndef VORN_TOKENIZER_CLASS_MEMO_H
#define VORN_TOKENIZER_CLASS_MEMO_H

#include <cstdint>

#include "tokenizer/tokenizer.h"

namespace vorn {

constexpr int kClassMemoSlots = 1024;  // a power of two; a new word takes its slot's place

// What the table gave a word: the row it settled on, or none.
struct WordClass {
  int16_t row;     // from 0; -1: the word stays unknown
  bool proximity;  // the row is a proximity candidate accepted at score
  float score;
};

// A word and what its row gives a token: the class, the abbreviation and,
// for a proximity row, the row's key as the close match.  The texts stand
// in the table's pool.
struct ClassMemoEntry {
  char word[kTokenTextSize];
  int8_t wordLength;  // 0: the slot is free
  char tokenClass;
  int16_t windowLength;
  bool proximity;
  int8_t abbreviationLength;
  int8_t closeMatchLength;  // cut to a token's text
  float score;
  const char *abbreviation;
  const char *closeMatch;
};

struct ClassMemo {
  ClassMemoEntry slots[kClassMemoSlots];
};

// The entry of word (length characters) under windowLength, or null when
// the table gave it no class before (or has no memo).
const ClassMemoEntry *classMemoRecall(const LookupTable *table, const char *word, int length,
                                      int16_t windowLength);

// Keeps found, a row whose abbreviation and class were read without fault
// or none, as the class of word; does nothing for a word too long to keep,
// or when memory runs out.
void classMemoKeep(LookupTable *table, const char *word, int length, int16_t windowLength,
                   const WordClass &found);

}  // namespace vorn

#endif
