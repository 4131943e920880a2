// Bitmaps: the record pointers of one key as a chain of pages of 8064 bits,
// page k for the record numbers 8064 k .. 8064 k + 8063, and the
// conversions between relations and bitmaps.
#ifndef VORN_INDEX_BITMAP_H
#define VORN_INDEX_BITMAP_H

#include <cstdint>

#include "index/index_handle.h"
#include "index/relation.h"

namespace vorn {

constexpr uint32_t kBitmapToRelationBelow = 75;

// The bits of one window of 8064 record numbers, filled from a relation by
// placeInWindow: the pointers inside it are set and counted, and the
// smallest pointer above it is noted (0 for none).
struct PointerWindow {
  uint8_t *bits;
  uint32_t start;
  uint32_t placed;
  uint32_t lowestAbove;
};
bool placeInWindow(void *window, uint32_t pointer);

// Where an append to a bitmap may start: the page of a segment reached before.
struct BitmapPlace {
  uint32_t page;     // 0: start at the first page
  uint32_t segment;
};

// 0, 12 (the bit is set already) or 9.  place is moved to the pointer's page.
int insertIntoBitmap(Index *index, uint32_t firstPage, uint32_t pointer, BitmapPlace *place);
// 0, 8 (the bit is not set), 18 (fewer than 75 pointers are left) or 9.
int deleteFromBitmap(Index *index, uint32_t firstPage, uint32_t pointer);
int releaseBitmap(Index *index, uint32_t firstPage);
int visitBitmap(Index *index, uint32_t firstPage, PointerVisitor visit, void *context);

// Builds a bitmap holding the relation's pointers; the relation stays.
// bucketPage is the page of the key's entry.  0 or 9.
int relationToBitmap(Index *index, CellRef first, uint32_t bucketPage, uint32_t *firstPage, BitmapPlace *last);
// Builds the entry data for the bitmap's pointers: a relation, a direct
// pointer when only one is set, or value 0 when none is.  The bitmap stays.
int bitmapToEntry(Index *index, uint32_t firstPage, EntryData *data);

}  // namespace vorn

#endif
