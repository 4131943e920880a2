// The segment stack of a handle: up to five bit images of one segment of
// 8064 record numbers, combined by the operators of a query, and loading
// one segment of a key's pointers onto it.
#ifndef VORN_INDEX_SEGMENT_STACK_H
#define VORN_INDEX_SEGMENT_STACK_H

#include <cstdint>

#include "frame/memory.h"
#include "index/bit_area.h"
#include "index/index_handle.h"
#include "index/relation.h"

namespace vorn {

constexpr int kMaxSegmentImages = 5;

struct ProgramItem;

struct SegmentStack {
  uint8_t images[kMaxSegmentImages][kPageDataSize];
  int depth;
  uint32_t cursor;  // the next bit of the top image that nextBit examines
  // The set bits of the top image's word at pendingBase from the cursor on,
  // highest first; 0 when nextBit has to look at the image.
  uint64_t pendingBits;
  uint32_t pendingBase;
  // A run of one key held as a direct pointer or an ascending relation
  // hands out its pointers from stream, read as the run starts, without images.
  bool streaming;
  PlainArray<uint32_t> stream;
  size_t streamAt;
  // The query program of the handle (the last VORN_dbParse or VORN_dbFind).
  ProgramItem *program;
  int32_t programCount;
  int32_t programCapacity;
  bool hasProgram;
};

// The handle's stack, created on first use; null when memory runs out.
SegmentStack *segmentStackOf(Index *index);
// Frees the stack with its program.
void releaseSegmentStack(Index *index);

void stackReset(SegmentStack *stack);
// The pushed image, or null when five are stacked already.
uint8_t *stackPushZero(SegmentStack *stack);
uint8_t *stackPushBits(SegmentStack *stack, const uint8_t *bits);
void stackNot(SegmentStack *stack);
// Combines the top image into the one below with '&', '/' (or) or '$'
// (exclusive or) and pops it; false with fewer than two images.
bool stackCombine(SegmentStack *stack, char op);
// The next set bit of the top image from the cursor, or -1.
int32_t scanNextBit(SegmentStack *stack);
inline int32_t stackNextBit(SegmentStack *stack) {
  if (stack->pendingBits == 0) return scanNextBit(stack);
  uint32_t bit = stack->pendingBase + takeFirstBit(&stack->pendingBits);
  stack->cursor = bit + 1;
  return static_cast<int32_t>(bit);
}

// One key operand while a query runs segment by segment.
struct EntryState {
  EntryData data;
  uint32_t bitmapPage;     // bitmap: the page of segment bitmapSegment, 0 at the end
  uint32_t bitmapSegment;
  uint8_t order;           // relation: kOrderUnknown, kAscending or kUnordered
  RelationCursor resume;   // ascending relation: at the first pointer of the next segment
};

enum RelationOrder : uint8_t { kOrderUnknown = 0, kAscending = 1, kUnordered = 2 };

// The state of an entry before its first segment.
inline EntryState entryStateOf(const EntryData &data) { return {data, data.value, 0, kOrderUnknown, {}}; }

enum class SegmentLoad { kExhausted, kMore, kFailed };

// Pushes the bits of segment for the entry (read through owner, the index
// that holds it).  kMore names the next segment with pointers.
SegmentLoad loadSegment(SegmentStack *stack, Index *owner, EntryState *state, uint32_t segment,
                        uint32_t *nextSegment);

}  // namespace vorn

#endif
