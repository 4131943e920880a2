// Keeping and recalling the rows convert tables settled texts on.
#include "standardizer/runtime/convert_memo.h"

#include <cstring>

#include "frame/memory.h"
#include "tables/key_index.h"

namespace vorn {
namespace {

uint32_t slotOf(const char *text, int16_t compareType) {
  uint32_t hash = (keyHash(text) ^ static_cast<uint32_t>(compareType) << 20) * 16777619u;
  // compareType only changes bits 20 and up of the hash, so without this shift it would never
  // reach the index, which the mask keeps within 0 to 4095.
  return (hash ^ hash >> 15) & (kConvertMemoSlots - 1);
}

}  // namespace

const ConvertRow *convertMemoRecall(const LookupTable *table, const char *text, size_t length, int16_t compareType) {
  if (table->convertMemo == nullptr) return nullptr;
  const ConvertMemoEntry &entry = table->convertMemo->slots[slotOf(text, compareType)];
  // Comparing lengths first keeps memcmp inside entry.text, which has no terminator: a kept length
  // is at most 47.
  if (static_cast<size_t>(entry.length) != length || entry.compareType != compareType ||
      std::memcmp(entry.text, text, length) != 0)
    return nullptr;
  return &entry.found;
}

void convertMemoKeep(LookupTable *table, const char *text, size_t length, int16_t compareType,
                     const ConvertRow &found) {
  if (length == 0 || length > kConvertMemoTextMax) return;
  // Zeroed memory gives every slot length 0, so all start free.
  if (table->convertMemo == nullptr) table->convertMemo = allocZeroed<ConvertMemo>();
  if (table->convertMemo == nullptr) return;
  ConvertMemoEntry &entry = table->convertMemo->slots[slotOf(text, compareType)];
  std::memcpy(entry.text, text, length);
  entry.length = static_cast<int8_t>(length);
  entry.compareType = compareType;
  // A row of -1 is kept too, sparing unconverted texts a second search.
  entry.found = found;
}

}  // namespace vorn
