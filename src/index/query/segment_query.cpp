// Running a query segment by segment: every key operand contributes the
// bits of its pointers in one segment of 8064 record numbers, the operators
// combine them on the segment stack, and the set bits of the result are
// handed out before the next segment in which any key has pointers.
#include <cstring>

#include "index/bitmap.h"
#include "index/bucket.h"
#include "index/insert_cache.h"
#include "index/query/program_run.h"
#include "index/query/queries.h"

namespace vorn {
namespace {

constexpr int32_t kExhausted = VORN_DB_QUERY_END;
constexpr int32_t kFailed = VORN_DB_QUERY_FAILED;

// Loads an operand's segment and notes what is left of it.
bool loadItem(SegmentStack *stack, ProgramItem *item, uint32_t segment) {
  uint32_t next = 0;
  switch (loadSegment(stack, item->index, &item->state, segment, &next)) {
    case SegmentLoad::kFailed:
      return false;
    case SegmentLoad::kExhausted:
      item->done = 1;
      return true;
    case SegmentLoad::kMore:
      item->nextSegment = next;
      return true;
  }
  return false;
}

// Looks a key operand up and loads its first segment.
bool startItem(SegmentStack *stack, ProgramItem *item) {
  item->done = 0;
  item->nextSegment = 0;
  switch (findEntry(item->index, SearchMode::kExact, item->key)) {
    case Search::kFailed:
      return false;
    case Search::kAbsent:
      item->done = 1;
      return stackPushZero(stack) != nullptr;
    case Search::kFound:
      break;
  }
  item->state = entryStateOf(item->index->found.data);
  return loadItem(stack, item, 0);
}

// Runs the program over one segment.  A key operand that is done, or has
// nothing before a later segment, stands as an empty image.
bool runSegment(Index *index, SegmentStack *stack, uint32_t segment, bool start) {
  stackReset(stack);
  uint32_t next = 0;
  for (int32_t at = 0; at < stack->programCount; ++at) {
    ProgramItem *item = &stack->program[at];
    bool pushed = true;
    switch (item->type) {
      case '#':
        stackNot(stack);
        break;
      case 'N':
        pushed = stackPushZero(stack) != nullptr;
        break;
      case 'K':
        if (start) {
          pushed = startItem(stack, item);
        } else if (item->done || item->nextSegment > segment) {
          pushed = stackPushZero(stack) != nullptr;
        } else {
          pushed = loadItem(stack, item, segment);
        }
        if (!item->done && (next == 0 || item->nextSegment < next)) next = item->nextSegment;
        break;
      default:
        pushed = stackCombine(stack, item->type);
        break;
    }
    if (!pushed) return false;
  }
  index->query.currentSegment = segment;
  index->query.nextSegment = next;
  return true;
}

// Reads the relation's pointers into the stream; false when they do not
// ascend in chain order, each above the one before it, or cannot be read.
bool streamRelation(Index *owner, CellRef first, PlainArray<uint32_t> *stream) {
  RelationCursor cursor = relationCursorAt(first);
  PageRef page;
  uint32_t previous = 0;
  while (!cursor.ended) {
    if (readNextCell(owner, &cursor, &page) != kDbOk || !stream->reserve(stream->count + cursor.count)) return false;
    for (uint32_t at = 0; at < cursor.count; previous = cursor.pointers[at++]) {
      if (cursor.pointers[at] <= previous) return false;
      stream->items[stream->count++] = cursor.pointers[at];
    }
  }
  return true;
}

// A program of one key whose entry (found already) is a direct pointer or an
// ascending relation is streamed: its pointers are read as the run starts.
bool startStream(SegmentStack *stack, const EntryData *found) {
  stack->stream.count = 0;
  stack->streamAt = 0;
  if (found == nullptr) return false;
  if (found->kind == kDirectEntry) return stack->stream.push(found->value);
  CellRef first = {found->value, found->cell};
  return found->kind == kRelationEntry && streamRelation(stack->program[0].index, first, &stack->stream);
}

// The entry of a program's only operand, when it is a key that is there.
const EntryData *singleKeyEntry(SegmentStack *stack) {
  ProgramItem *item = &stack->program[0];
  if (stack->programCount != 1 || item->type != 'K') return nullptr;
  if (findEntry(item->index, SearchMode::kExact, item->key) != Search::kFound) return nullptr;
  return &item->index->found.data;
}

int32_t nextStreamed(Index *index, SegmentStack *stack) {
  if (stack->streamAt < stack->stream.count) return static_cast<int32_t>(stack->stream[stack->streamAt++]);
  index->query.ended = 1;
  return kExhausted;
}

int32_t startRun(Index *index, SegmentStack *stack, const EntryData *found) {
  index->query = {0, 0, 0};
  stack->streaming = startStream(stack, found);
  if (stack->streaming || runSegment(index, stack, 0, true)) return 0;
  index->query.ended = 1;
  return kFailed;
}

}  // namespace

int32_t startListing(Index *index) {
  SegmentStack *stack = runnableProgram(index);
  if (stack == nullptr) return kFailed;
  return startRun(index, stack, singleKeyEntry(stack));
}

int32_t nextListed(Index *index) {
  if (index->query.ended || index->segments == nullptr) return kFailed;
  SegmentStack *stack = index->segments;
  if (stack->streaming) return nextStreamed(index, stack);
  QueryState &query = index->query;
  for (;;) {
    int32_t bit = stackNextBit(stack);
    uint64_t record = static_cast<uint64_t>(bit) + uint64_t{kBitsPerPage} * query.currentSegment;
    // The last segment reaches past the highest record number.
    if (bit >= 0 && record <= UINT32_MAX) {
      if (record != 0) return static_cast<int32_t>(record);
      continue;
    }
    // No key operand has pointers in a later segment: the run is over.
    if (query.nextSegment <= query.currentSegment) {
      query.ended = 1;
      return kExhausted;
    }
    // A sequence of the program may have been closed since the run began.
    if (!programSequencesOpen(stack) || !runSegment(index, stack, query.nextSegment, false)) {
      query.ended = 1;
      return kFailed;
    }
  }
}

int findKey(Index *index, const char *key) {
  flushInsertCache(index);
  SegmentStack *stack = segmentStackOf(index);
  if (stack == nullptr) return kDbBadHandle;
  clearProgram(stack);
  index->query = {0, 0, 1};
  if (key == nullptr || key[0] == '\0' || std::strlen(key) > static_cast<size_t>(kMaxTermLength) ||
      !appendKey(stack, index, key, ' '))
    return kDbKeyNotFound;
  Search search = findEntry(index, SearchMode::kExact, key);
  if (search == Search::kAbsent) return kDbKeyNotFound;
  const EntryData *found = search == Search::kFound ? &index->found.data : nullptr;
  return startRun(index, stack, found) == 0 ? kDbOk : kDbNoSpace;
}

}  // namespace vorn
