// Keeping and recalling the classes a classification table gave words.
#include "tokenizer/class_memo.h"

#include <cstring>

#include "frame/memory.h"

namespace vorn {
namespace {

// The window length goes into the seed, so one word under two windows usually lands in two slots.
// The bytes are taken as unsigned, so the hash does not depend on the signedness of char.
uint32_t slotOf(const char *word, int length, int16_t windowLength) {
  uint32_t hash = 2166136261u ^ static_cast<uint32_t>(windowLength) << 16;
  for (int i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(word[i])) * 16777619u;
  return (hash ^ hash >> 15) & (kClassMemoSlots - 1);
}

const char *cellOrEmpty(const LookupTable *table, int row, int column) {
  return column < table->columns ? tableCell(table, row, column) : "";
}

// Just the length is cut; the pool text stays whole. The callers pass the size less one, which
// leaves applyRemembered room for the NUL.
int8_t cutLength(const char *text, size_t most) {
  return static_cast<int8_t>(strnlen(text, most));
}

}  // namespace

const ClassMemoEntry *classMemoRecall(const LookupTable *table, const char *word, int length,
                                      int16_t windowLength) {
  if (table->classMemo == nullptr) return nullptr;
  const ClassMemoEntry &entry = table->classMemo->slots[slotOf(word, length, windowLength)];
  // The caller must pass a length above 0, since a free slot has wordLength 0. The stored word has
  // no NUL, so the lengths are compared before the bytes.
  if (entry.wordLength != length || entry.windowLength != windowLength ||
      std::memcmp(entry.word, word, static_cast<size_t>(length)) != 0)
    return nullptr;
  return &entry;
}

void classMemoKeep(LookupTable *table, const char *word, int length, int16_t windowLength,
                   const WordClass &found) {
  if (length <= 0 || length >= kTokenTextSize) return;
  if (table->classMemo == nullptr) table->classMemo = allocZeroed<ClassMemo>();
  if (table->classMemo == nullptr) return;
  ClassMemoEntry &entry = table->classMemo->slots[slotOf(word, length, windowLength)];
  std::memcpy(entry.word, word, static_cast<size_t>(length));
  entry.wordLength = static_cast<int8_t>(length);
  entry.windowLength = windowLength;
  entry.proximity = found.proximity;
  entry.score = found.score;
  // A word without a row is kept too, which spares the next lookup another fruitless search. The
  // texts point at "" so that copying their zero characters has a valid source.
  if (found.row < 0) {
    entry.tokenClass = kClassUnknownWord;
    entry.abbreviation = entry.closeMatch = "";
    entry.abbreviationLength = entry.closeMatchLength = 0;
    return;
  }
  entry.tokenClass = cellOrEmpty(table, found.row, 2)[0];
  // The entry points into the table's pool instead of copying, which holds because tblFreeTable
  // releases memo and pool together.
  entry.abbreviation = cellOrEmpty(table, found.row, 1);
  entry.abbreviationLength = cutLength(entry.abbreviation, kTokenAbbrevSize - 1);
  // The key is stored for exact rows as well, but applyRemembered uses it just when proximity is
  // set.
  entry.closeMatch = tableKey(table, found.row);
  entry.closeMatchLength = cutLength(entry.closeMatch, kTokenTextSize - 1);
}

}  // namespace vorn
