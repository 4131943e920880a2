// The segment stack and the loading of one segment of a key's pointers.
#include "index/segment_stack.h"

#include <cstring>

#include "frame/memory.h"
#include "index/bitmap.h"

namespace vorn {

// Evaluates a query over one segment at a time on a stack of bit images, one bit per record
// number. An index gets its stack on first use and keeps it until releaseSegmentStack; null means
// that memory ran out. After stackReset, loadSegment pushes an image for a key, stackNot and
// stackCombine work on the topmost images, and scanNextBit reads the result from the top. Each
// key's EntryState remembers how far its chain has been read, so segments have to be asked for in
// ascending order.
SegmentStack *segmentStackOf(Index *index) {
  if (index->segments == nullptr) index->segments = allocZeroed<SegmentStack>();
  return index->segments;
}

void releaseSegmentStack(Index *index) {
  if (index->segments != nullptr) {
    cbFree(index->segments->program);
    index->segments->stream.release();
  }
  cbFree(index->segments);
  index->segments = nullptr;
}

void stackReset(SegmentStack *stack) {
  stack->depth = 0;
  stack->cursor = 0;
  stack->pendingBits = 0;
}

namespace {

uint8_t *pushImage(SegmentStack *stack) {
  if (stack->depth == kMaxSegmentImages) return nullptr;
  // The pending bits belong to the image that was on top until now; kept, they would be handed out
  // as bits of the new one.
  stack->pendingBits = 0;
  return stack->images[stack->depth++];
}

}  // namespace

uint8_t *stackPushZero(SegmentStack *stack) {
  uint8_t *image = pushImage(stack);
  if (image != nullptr) std::memset(image, 0, kPageDataSize);
  return image;
}

uint8_t *stackPushBits(SegmentStack *stack, const uint8_t *bits) {
  uint8_t *image = pushImage(stack);
  if (image != nullptr) std::memcpy(image, bits, kPageDataSize);
  return image;
}

void stackNot(SegmentStack *stack) {
  stack->pendingBits = 0;
  if (stack->depth > 0) invertArea(stack->images[stack->depth - 1]);
}

bool stackCombine(SegmentStack *stack, char op) {
  if (stack->depth < 2) return false;
  stack->pendingBits = 0;
  // The result has to end up in the lower image, which is the top once the depth drops.
  combineAreas(stack->images[stack->depth - 2], stack->images[stack->depth - 1], op);
  --stack->depth;
  return true;
}

int32_t scanNextBit(SegmentStack *stack) {
  if (stack->depth == 0) return -1;
  const uint8_t *image = stack->images[stack->depth - 1];
  uint32_t bit = nextSetBit(image, stack->cursor);
  if (bit == kBitsPerPage) {
    stack->cursor = kBitsPerPage;
    return -1;
  }
  // The rest of the bit's 64-bit word is kept with its base for the following calls. For bit 130
  // the base is 128 and the cursor moves to 131.
  stack->pendingBase = bit - bit % 64;
  stack->pendingBits = bitsAfter(image, bit);
  stack->cursor = bit + 1;
  return static_cast<int32_t>(bit);
}

namespace {

SegmentLoad loadBitmapSegment(SegmentStack *stack, Index *owner, EntryState *state, uint32_t segment,
                              uint32_t *nextSegment) {
  // Each segment has a page of its own: a chain longer than the file loops.
  if (segment > lastPageOf(owner->file)) {
    pageDamaged(state->data.value, "bitmap chain loops", "LoadSeg");
    return SegmentLoad::kFailed;
  }
  PageRef page;
  // Page n of the chain covers segment n, so pages before the wanted segment are only stepped
  // over. After segment 0 a request for segment 3 passes pages 1 and 2.
  for (uint32_t steps = 0; state->bitmapPage != kNoPage && state->bitmapSegment <= segment; ++steps) {
    if (steps > lastPageOf(owner->file)) return SegmentLoad::kFailed;
    if (!page.read(owner->file, state->bitmapPage, kBitmapPage, owner->indexNumber, "LoadSeg"))
      return SegmentLoad::kFailed;
    if (state->bitmapSegment == segment) break;
    state->bitmapPage = nextPageOf(page.image);
    ++state->bitmapSegment;
    // Without the release, a chain that ends here would leave an earlier segment's page pinned,
    // and the test below would take it for the wanted one.
    page.release();
  }
  if (page.image == nullptr) return stackPushZero(stack) == nullptr ? SegmentLoad::kFailed : SegmentLoad::kExhausted;
  if (stackPushBits(stack, bitmapBits(page.image)) == nullptr) return SegmentLoad::kFailed;
  // The state moves on to the following page, so a request for the next segment starts there
  // instead of at the head of the chain.
  state->bitmapPage = nextPageOf(page.image);
  state->bitmapSegment = segment + 1;
  *nextSegment = segment + 1;
  return state->bitmapPage == kNoPage ? SegmentLoad::kExhausted : SegmentLoad::kMore;
}

// One segment of a relation.  The first walk reads the whole relation and
// learns whether its pointers ascend in chain order; for such a relation
// each later segment goes on from the pointer where the one before it
// stopped, its first pointer above the segment.
struct RelationWindow {
  uint8_t *bits;
  uint32_t start;
  uint32_t lowestAbove;  // 0 for none
  // Starts true and turns false for good at a pointer not above the one before it; equal pointers
  // count as not ascending.
  bool ascending;
  uint32_t previous;
};

// Places the pointers from the cursor on; an ascending walk stops at the
// first pointer above the window, the cursor left at it.
int placeRelationPointers(Index *owner, RelationCursor *cursor, RelationWindow *window, bool stopAbove,
                          RelationCursor *firstAbove) {
  PageRef page;
  for (;;) {
    for (; cursor->at < cursor->count; ++cursor->at) {
      uint32_t pointer = cursor->pointers[cursor->at];
      window->ascending = window->ascending && pointer > window->previous;
      window->previous = pointer;
      if (pointer < window->start) continue;
      if (pointer - window->start < kBitsPerPage) {
        setBit(window->bits, pointer - window->start);
        continue;
      }
      // The cursor is copied while it still stands at this pointer, so a later walk from the copy
      // places it. In an ascending relation the first pointer above the window is also the lowest.
      if (window->lowestAbove == 0 && firstAbove != nullptr) *firstAbove = *cursor;
      if (window->lowestAbove == 0 || pointer < window->lowestAbove) window->lowestAbove = pointer;
      if (stopAbove) return kDbOk;
    }
    if (cursor->ended) return kDbOk;
    int code = readNextCell(owner, cursor, &page);
    if (code != kDbOk) return code;
  }
}

// Take pointers 5, 8070 and 20000 with 8064 bits to a segment. Segment 0 sets bit 5 and names
// segment 1 as next; segment 1 resumes at 8070, sets bit 6, stops at 20000 and names segment 2.
SegmentLoad loadRelationSegment(Index *owner, EntryState *state, uint8_t *bits, uint32_t segment,
                                uint32_t *nextSegment) {
  RelationWindow window = {bits, segment * kBitsPerPage, 0, true, 0};
  int code;
  if (state->order == kAscending) {
    code = placeRelationPointers(owner, &state->resume, &window, true, nullptr);
  } else {
    // An unordered relation is walked from its first cell for every segment, since a pointer of
    // this segment may stand anywhere in the chain.
    RelationCursor cursor = relationCursorAt({state->data.value, state->data.cell});
    code = placeRelationPointers(owner, &cursor, &window, false, &state->resume);
    if (code == kDbOk && state->order == kOrderUnknown) state->order = window.ascending ? kAscending : kUnordered;
  }
  if (code != kDbOk) return SegmentLoad::kFailed;
  if (window.lowestAbove == 0) return SegmentLoad::kExhausted;
  *nextSegment = window.lowestAbove / kBitsPerPage;
  return SegmentLoad::kMore;
}

}  // namespace

// Success leaves exactly one more image on the stack, an empty one if the key has nothing here, so
// the operators find their operands. nextSegment is meant to be read only with kMore.
SegmentLoad loadSegment(SegmentStack *stack, Index *owner, EntryState *state, uint32_t segment,
                        uint32_t *nextSegment) {
  if (state->data.kind == kBitmapEntry) return loadBitmapSegment(stack, owner, state, segment, nextSegment);
  uint8_t *bits = stackPushZero(stack);
  if (bits == nullptr) return SegmentLoad::kFailed;
  uint32_t start = segment * kBitsPerPage;
  if (state->data.kind == kDirectEntry) {
    uint32_t pointer = state->data.value;
    if (pointer / kBitsPerPage > segment) {
      *nextSegment = pointer / kBitsPerPage;
      return SegmentLoad::kMore;
    }
    // A pointer below this segment sets no bit and still counts as exhausted, as a direct entry
    // has no other pointer.
    if (pointer / kBitsPerPage == segment) setBit(bits, pointer - start);
    return SegmentLoad::kExhausted;
  }
  return loadRelationSegment(owner, state, bits, segment, nextSegment);
}

}  // namespace vorn
