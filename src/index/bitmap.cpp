// Bitmap pages: setting and clearing bits along the chain, releasing it,
// and the conversions from and to relations.
#include "index/bitmap.h"

#include <cstring>

#include "index/bit_area.h"

namespace vorn {
namespace {

// Keeps the record pointers of one key as bits in a chain of pages: the place of a page in the
// chain is pointer / kBitsPerPage, the bit within it the remainder. Inserting and deleting walk
// the chain to that page, then adjust the count kept in the first page, from which a deletion
// tells that the bitmap has become small. The two conversions stream pointers through visitor
// callbacks, in one direction from a relation into page images, in the other from the bits into
// new relation cells. A chain with more links than the file has pages must loop and is reported as
// damaged.
int bitmapDamaged(uint32_t firstPage, const char *caller) {
  pageDamaged(firstPage, "bitmap chain loops", caller);
  return kDbNoSpace;
}

bool readBitmapPage(Index *index, PageRef *page, uint32_t number, const char *caller) {
  return page->read(index->file, number, kBitmapPage, index->indexNumber, caller);
}

// Adds a page after page and moves page on to it.
bool chainNewPage(Index *index, PageRef *page, const char *caller) {
  PageRef added;
  uint32_t number = takeFreePage(index->file, kBitmapPage, index->indexNumber, caller, &added);
  // Nothing has been linked yet, so on failure the existing chain is unchanged.
  if (number == kNoPage) return false;
  setPreviousPage(added.image, page->number);
  added.markDirty();
  setNextPage(page->image, number);
  page->markDirty();
  // page takes hold of the new image here because added goes out of scope on return.
  page->hold(index->file, added.image);
  return true;
}

// Follows the chain from page (of segment `from`) to segment `to`; with
// `extend` the missing pages are added, else false when the chain ends.
bool walkToSegment(Index *index, PageRef *page, uint32_t from, uint32_t to, bool extend, bool *ended,
                   const char *caller) {
  *ended = false;
  uint32_t steps = 0;
  for (uint32_t segment = from; segment < to; ++segment) {
    uint32_t next = nextPageOf(page->image);
    if (next == kNoPage) {
      // Without extend a short chain is a normal result and not a failure: ended is set, the
      // return is true and page stays on the last page.
      if (!extend) {
        *ended = true;
        return true;
      }
      if (!chainNewPage(index, page, caller)) return false;
      // The page just added is already the current one, so there is no link to read for this
      // segment.
      continue;
    }
    if (++steps > lastPageOf(index->file)) {
      bitmapDamaged(page->number, caller);
      return false;
    }
    if (!readBitmapPage(index, page, next, caller)) return false;
  }
  return true;
}

// The pointer count in the first page, kept until it reaches the cap.
void countChange(PageRef *first, int change) {
  uint32_t count = usedOf(first->image);
  // Once at the cap the count no longer tells the true number, so it is frozen there and later
  // deletions do not lower it. It also never drops below 0.
  if (count == kBitmapCountCap || (change < 0 && count == 0)) return;
  setUsed(first->image, static_cast<uint16_t>(count + change));
  first->markDirty();
}

}  // namespace

int insertIntoBitmap(Index *index, uint32_t firstPage, uint32_t pointer, BitmapPlace *place) {
  // For example, with 8064 bits a page, pointer 20000 belongs to segment 2, bit 3872.
  uint32_t segment = pointer / kBitsPerPage;
  // The chain is walked only forwards, so a remembered place helps only if it lies at or before
  // the wanted segment; otherwise the walk starts at the first page.
  bool fromPlace = place->page != kNoPage && place->segment <= segment;
  PageRef page;
  if (!readBitmapPage(index, &page, fromPlace ? place->page : firstPage, "InsertBit")) return kDbNoSpace;
  bool ended;
  if (!walkToSegment(index, &page, fromPlace ? place->segment : 0, segment, true, &ended, "InsertBit"))
    return kDbNoSpace;
  *place = {page.number, segment};
  uint32_t bit = pointer % kBitsPerPage;
  // A bit that is set already returns before the count is touched, so a repeated pointer is
  // counted once. place has moved to this page even so.
  if (testBit(bitmapBits(page.image), bit)) return kDbDuplicate;
  setBit(bitmapBits(page.image), bit);
  page.markDirty();
  PageRef first;
  if (!readBitmapPage(index, &first, firstPage, "InsertBit")) return kDbNoSpace;
  countChange(&first, 1);
  return kDbOk;
}

int deleteFromBitmap(Index *index, uint32_t firstPage, uint32_t pointer) {
  PageRef first;
  if (!readBitmapPage(index, &first, firstPage, "DeleteBit")) return kDbNoSpace;
  PageRef page;
  // first stays held for its count while page starts on the same image and moves along the chain.
  page.hold(index->file, first.image);
  bool ended;
  if (!walkToSegment(index, &page, 0, pointer / kBitsPerPage, false, &ended, "DeleteBit")) return kDbNoSpace;
  uint32_t bit = pointer % kBitsPerPage;
  // ended has to be tested first: page is then the last page of a lower segment. In a chain of one
  // page, pointer 8069 would otherwise test bit 5, which stands for pointer 5.
  if (ended || !testBit(bitmapBits(page.image), bit)) return kDbPointerNotFound;
  clearBit(bitmapBits(page.image), bit);
  page.markDirty();
  countChange(&first, -1);
  // The bit is cleared in both cases. Going from 75 to 74 pointers gives kDbBitmaskConverted, but
  // the conversion itself is not made here.
  return usedOf(first.image) < kBitmapToRelationBelow ? kDbBitmaskConverted : kDbOk;
}

int releaseBitmap(Index *index, uint32_t firstPage) {
  uint32_t number = firstPage;
  for (uint32_t steps = 0; number != kNoPage; ++steps) {
    if (steps > lastPageOf(index->file)) return bitmapDamaged(firstPage, "DeleteAllBits");
    PageRef page;
    if (!readBitmapPage(index, &page, number, "DeleteAllBits")) return kDbNoSpace;
    // The link must be read before the page is given back.
    number = nextPageOf(page.image);
    returnPage(index->file, &page, "DeleteAllBits");
  }
  return kDbOk;
}

int visitBitmap(Index *index, uint32_t firstPage, PointerVisitor visit, void *context) {
  uint32_t number = firstPage;
  for (uint32_t segment = 0; number != kNoPage; ++segment) {
    if (segment > lastPageOf(index->file)) return bitmapDamaged(firstPage, "LoadSeg");
    PageRef page;
    if (!readBitmapPage(index, &page, number, "LoadSeg")) return kDbNoSpace;
    const uint8_t *bits = bitmapBits(page.image);
    // After bit 8063 the search starts at 8064, where nextSetBit gives kBitsPerPage and the loop
    // ends.
    for (uint32_t bit = nextSetBit(bits, 0); bit < kBitsPerPage; bit = nextSetBit(bits, bit + 1)) {
      uint32_t pointer = segment * kBitsPerPage + bit;
      // Record number 0 is no pointer and is passed over. A visitor that stops the walk still gets
      // kDbOk, so it must keep its own error in context.
      if (pointer != 0 && !visit(context, pointer)) return kDbOk;
    }
    number = nextPageOf(page.image);
  }
  return kDbOk;
}

bool placeInWindow(void *context, uint32_t pointer) {
  PointerWindow *window = static_cast<PointerWindow *>(context);
  // Testing against start first keeps the unsigned subtraction from wrapping. With start 8064,
  // pointer 8070 sets bit 6, while 16200 lies above the window and can only become lowestAbove.
  if (pointer >= window->start && pointer - window->start < kBitsPerPage) {
    setBit(window->bits, pointer - window->start);
    ++window->placed;
  } else if (pointer > window->start && (window->lowestAbove == 0 || pointer < window->lowestAbove)) {
    window->lowestAbove = pointer;
  }
  // The visit goes on in every case, since the relation is not assumed to be sorted.
  return true;
}

int relationToBitmap(Index *index, CellRef first, uint32_t bucketPage, uint32_t *firstPage, BitmapPlace *last) {
  PageRef head;
  *firstPage = takeFreePage(index->file, kBitmapPage, index->indexNumber, "NewBit", &head);
  if (*firstPage == kNoPage) return kDbNoSpace;
  setPreviousPage(head.image, bucketPage);
  PageRef page;
  page.hold(index->file, head.image);
  uint32_t total = 0;
  uint32_t nextFilled = 0;  // the first record number of a window with pointers
  for (uint32_t segment = 0;; ++segment) {
    if (segment > 0 && !chainNewPage(index, &page, "NewBit")) break;
    PointerWindow window = {bitmapBits(page.image), segment * kBitsPerPage, 0, 0};
    // The relation is read once for each segment that has pointers. If the lowest pointer above
    // segment 0 is 20000, segment 1 gets an empty page without a pass and segment 2 the next pass.
    if (nextFilled / kBitsPerPage == segment) {
      if (visitRelation(index, first, placeInWindow, &window) != kDbOk) break;
      nextFilled = window.lowestAbove;
      total += window.placed;
      page.markDirty();
    }
    // No pointer lies above the window just filled, so this page is the last of the chain.
    if (nextFilled == 0) {
      setUsed(head.image, static_cast<uint16_t>(total < kBitmapCountCap ? total : kBitmapCountCap));
      head.markDirty();
      *last = {page.number, segment};
      return kDbOk;
    }
  }
  // Both references are let go before releaseBitmap reads the same pages again and returns them.
  page.release();
  head.release();
  releaseBitmap(index, *firstPage);
  return kDbNoSpace;
}

namespace {

// Gathers a bitmap's pointers into a new relation.
struct Gathering {
  Index *index;
  uint32_t count;
  // Held back until a second pointer comes, because newRelation needs two to begin with.
  uint32_t firstPointer;
  CellRef first;
  CellRef last;
  // The error of a relation call, which visitBitmap cannot pass on.
  int code;
};

bool gatherPointer(void *context, uint32_t pointer) {
  Gathering *gathering = static_cast<Gathering *>(context);
  if (++gathering->count == 1) {
    gathering->firstPointer = pointer;
  } else if (gathering->count == 2) {
    gathering->code = newRelation(gathering->index, gathering->firstPointer, pointer, &gathering->first);
    gathering->last = gathering->first;
  } else {
    gathering->code = appendToRelation(gathering->index, &gathering->last, pointer);
  }
  return gathering->code == kDbOk;
}

}  // namespace

int bitmapToEntry(Index *index, uint32_t firstPage, EntryData *data) {
  Gathering gathering = {index, 0, 0, {0, 0}, {0, 0}, kDbOk};
  int code = visitBitmap(index, firstPage, gatherPointer, &gathering);
  if (code == kDbOk) code = gathering.code;
  if (code != kDbOk) {
    // A relation exists only if newRelation succeeded. A count above 2 proves that, as a failure
    // at the second pointer stops the visit; at exactly 2 the code decides.
    if (gathering.count > 2 || (gathering.count == 2 && gathering.code == kDbOk)) releaseRelation(index, gathering.first);
    return kDbNoSpace;
  }
  // With no pointer at all the result is a direct entry of value 0, which parseEntry refuses, so
  // it must not be written into a bucket page.
  if (gathering.count >= 2) {
    *data = {gathering.first.page, kRelationEntry, gathering.first.index};
  } else {
    *data = {gathering.firstPointer, kDirectEntry, 0};
  }
  return kDbOk;
}

}  // namespace vorn
