// The conversions a convert table has already settled: a table never
// changes once loaded, so a text converted again in the same way settles
// on the row of its first lookup (or on none) without searching the
// table.  The memo hangs on the table and goes with it.
#ifndef VORN_STANDARDIZER_RUNTIME_CONVERT_MEMO_H
#define VORN_STANDARDIZER_RUNTIME_CONVERT_MEMO_H

#include <cstddef>
#include <cstdint>

#include "tables/table.h"

namespace vorn {

constexpr int kConvertMemoSlots = 4096;  // a power of two; a new text takes its slot's place
constexpr int kConvertMemoTextMax = 47;  // longer texts are looked up every time

// The row a text converts by: found exactly, an accepted proximity
// candidate, or none.
struct ConvertRow {
  int16_t row;  // from 0; -1: the text is not converted
  bool exact;
};

struct ConvertMemoEntry {
  char text[kConvertMemoTextMax];
  int8_t length;  // 0: the slot is free
  int16_t compareType;
  ConvertRow found;
};

struct ConvertMemo {
  ConvertMemoEntry slots[kConvertMemoSlots];
};

// The row text (length characters) converted by under compareType
// before; null when it was not (or the table has no memo).
const ConvertRow *convertMemoRecall(const LookupTable *table, const char *text, size_t length, int16_t compareType);

// Keeps found as the row of text; does nothing for a text too long to
// keep, or when memory runs out.
void convertMemoKeep(LookupTable *table, const char *text, size_t length, int16_t compareType,
                     const ConvertRow &found);

}  // namespace vorn

#endif
