// Keeping and recalling the classes a classification table gave words.
#include "tokenizer/class_memo.h"

#include <cstring>

#include "frame/memory.h"
#include "tables/key_index.h"

namespace vorn {
namespace {

uint32_t slotOf(const char *word, int16_t windowLength) {
  uint32_t hash = (keyHash(word) ^ static_cast<uint32_t>(windowLength) << 16) * 16777619u;
  return (hash ^ hash >> 15) & (kClassMemoSlots - 1);
}

}  // namespace

bool classMemoRecall(const LookupTable *table, const char *word, int16_t windowLength, WordClass *found) {
  if (table->classMemo == nullptr) return false;
  const ClassMemoEntry &entry = table->classMemo->slots[slotOf(word, windowLength)];
  if (entry.word[0] == '\0' || entry.windowLength != windowLength || std::strcmp(entry.word, word) != 0)
    return false;
  *found = entry.found;
  return true;
}

void classMemoKeep(LookupTable *table, const char *word, int16_t windowLength, const WordClass &found) {
  if (std::strlen(word) >= kTokenTextSize) return;
  if (table->classMemo == nullptr) table->classMemo = allocZeroed<ClassMemo>();
  if (table->classMemo == nullptr) return;
  ClassMemoEntry &entry = table->classMemo->slots[slotOf(word, windowLength)];
  std::strcpy(entry.word, word);
  entry.windowLength = windowLength;
  entry.found = found;
}

}  // namespace vorn
