// The classes a classification table has already given words: a table
// never changes once loaded, so a word looked up again settles on the row
// of its first lookup without searching the table.  The memo hangs on the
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

struct ClassMemoEntry {
  char word[kTokenTextSize];  // empty: the slot is free
  int16_t windowLength;
  WordClass found;
};

struct ClassMemo {
  ClassMemoEntry slots[kClassMemoSlots];
};

// The class the table gave word under windowLength before; false when it
// has not (or the table has no memo).
bool classMemoRecall(const LookupTable *table, const char *word, int16_t windowLength, WordClass *found);

// Keeps found as the class of word; does nothing for a word too long to
// keep, or when memory runs out.
void classMemoKeep(LookupTable *table, const char *word, int16_t windowLength, const WordClass &found);

}  // namespace vorn

#endif
