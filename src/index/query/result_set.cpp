// Result sets: loading an operand, complements, the operators on lists and
// bitmaps, and iteration in ascending order.
#include "index/query/result_set.h"

#include <algorithm>
#include <cstring>

#include "frame/memory.h"
#include "index/bit_area.h"
#include "index/bitmap.h"
#include "index/bucket.h"
#include "index/relation.h"

namespace vorn {
namespace {

// Lists and bitmaps share one block size. The extra word lets prepareList put a sentinel behind a
// list block that is completely full.
constexpr uint32_t kBlockSize = kBlockWords + 1;             // with the sentinel
constexpr uint32_t kBitmapWords = kPageDataSize / 4;         // 252 words of bits

uint8_t *bitsOf(uint32_t *block) { return reinterpret_cast<uint8_t *>(block); }

// The fill covers just the bitmap words: 0 for an empty bitmap or a list, all ones where a
// complement meets a slot that had no block.
uint32_t *newBlock(uint32_t fill) {
  uint32_t *block = static_cast<uint32_t *>(cbMalloc(kBlockSize * sizeof(uint32_t)));
  if (block == nullptr) return nullptr;
  std::fill(block, block + kBitmapWords, fill);
  block[kBitmapWords] = 0;
  block[kBlockWords] = kBlockSentinel;
  return block;
}

// Returns the set to its unloaded form but leaves state, item and below alone, so callers that
// change the meaning of the set go through makeState.
void freeBlocks(ResultSet *set) {
  for (int32_t slot = 0; slot < set->slots; ++slot) cbFree(set->blocks[slot]);
  cbFree(set->blocks);
  cbFree(set->runNodes);
  set->blocks = nullptr;
  set->runNodes = set->runs = nullptr;
  set->slots = set->count = 0;
  set->position = set->pendingBits = 0;
  set->representation = kNotLoaded;
}

void makeState(ResultSet *set, SetState state) {
  freeBlocks(set);
  set->state = state;
}

// The block for slot, created (filled with fill) when absent; null when
// memory runs out.
uint32_t *blockAt(ResultSet *set, uint32_t slot, uint32_t fill) {
  if (slot >= static_cast<uint32_t>(set->slots)) {
    // Rounds up to a multiple of kSlotGrowth: slot kSlotGrowth itself asks for 2 * kSlotGrowth
    // slots. The new slots are nulled at once, because a null block stands for no bits and
    // freeBlocks walks them all.
    uint32_t slots = (slot / kSlotGrowth + 1) * kSlotGrowth;
    if (!reallocArray(set->blocks, slots)) return nullptr;
    std::fill(set->blocks + set->slots, set->blocks + slots, nullptr);
    set->slots = static_cast<int32_t>(slots);
  }
  // If this allocation fails the slot stays null, so the set can still be freed in the usual way.
  if (set->blocks[slot] == nullptr) set->blocks[slot] = newBlock(fill);
  return set->blocks[slot];
}

bool addToList(ResultSet *set, uint32_t pointer) {
  uint32_t at = static_cast<uint32_t>(set->count) % kBlockWords;
  // A remainder of 0 means the previous block is full or the list is empty, so a block may have to
  // be created; otherwise the current block exists already.
  uint32_t *block = at != 0 ? set->blocks[set->count / kBlockWords]
                            : blockAt(set, static_cast<uint32_t>(set->count) / kBlockWords, 0);
  if (block == nullptr) return false;
  block[at] = pointer;
  ++set->count;
  set->representation = kListForm;
  return true;
}

uint32_t listBlocks(const ResultSet *set) { return (static_cast<uint32_t>(set->count) + kBlockWords - 1) / kBlockWords; }

uint32_t listBlockLength(const ResultSet *set, uint32_t block) {
  // Subtracting 1 before the remainder makes a full last block count as kBlockWords, not 0. The
  // set must hold at least one pointer, which holds for callers that keep block below listBlocks.
  return block + 1 < listBlocks(set) ? kBlockWords : (static_cast<uint32_t>(set->count) - 1) % kBlockWords + 1;
}

// With toggle a second visit to the same record clears its bit again, which gives XOR; the caller
// must then pass distinct records.
bool setRecordBit(ResultSet *set, uint32_t record, bool toggle) {
  uint32_t *block = blockAt(set, record / kBitsPerPage, 0);
  if (block == nullptr) return false;
  uint32_t bit = record % kBitsPerPage;
  if (toggle && testBit(bitsOf(block), bit)) {
    clearBit(bitsOf(block), bit);
  } else {
    setBit(bitsOf(block), bit);
  }
  set->representation = kBitmapForm;
  return true;
}

// A slot beyond the array or without a block reads as all zeros, so testing allocates nothing.
bool testRecordBit(const ResultSet *set, uint32_t record) {
  uint32_t slot = record / kBitsPerPage;
  if (slot >= static_cast<uint32_t>(set->slots) || set->blocks[slot] == nullptr) return false;
  return testBit(bitsOf(set->blocks[slot]), record % kBitsPerPage);
}

// Swaps what two sets hold, keeping their places on the stack.
void swapContents(ResultSet *a, ResultSet *b) {
  // The whole structures are exchanged and then below is exchanged back. The merge chain survives
  // this because runs points into the separately allocated runNodes, not into the structure.
  std::swap(*a, *b);
  std::swap(a->below, b->below);
}

// Visits every pointer of a list set, in block order.
template <typename Visit>
bool eachListed(const ResultSet *set, Visit visit) {
  for (uint32_t block = 0; block < listBlocks(set); ++block)
    for (uint32_t at = 0; at < listBlockLength(set, block); ++at)
      if (!visit(set->blocks[block][at])) return false;
  return true;
}

bool listToBitmap(ResultSet *set) {
  ResultSet bitmap = {};
  bool built = eachListed(set, [&bitmap](uint32_t pointer) { return setRecordBit(&bitmap, pointer, false); });
  bitmap.below = set->below;
  bitmap.state = set->state;
  // The swap comes before the check of built, so the local takes the old list and frees it on both
  // paths, and a partial bitmap stays owned by set.
  swapContents(set, &bitmap);
  freeBlocks(&bitmap);
  if (!built) return false;
  set->representation = kBitmapForm;
  return true;
}

// A pending complement made real over the slot range; record 0 stays out.
bool materialize(ResultSet *set) {
  if (set->state != kComplementPending) return true;
  // A complement needs bits to invert, so a list becomes a bitmap first.
  if (set->representation == kListForm && !listToBitmap(set)) return false;
  set->state = kPlainSet;
  set->representation = kBitmapForm;
  uint32_t slots = set->slots > 0 ? static_cast<uint32_t>(set->slots) : kSlotGrowth;
  for (uint32_t slot = 0; slot < slots; ++slot) {
    // This must be known before blockAt creates the block: a new block is already filled with
    // ones, the complement of nothing, and must not be inverted again.
    bool absent = slot >= static_cast<uint32_t>(set->slots) || set->blocks[slot] == nullptr;
    uint32_t *block = blockAt(set, slot, 0xFFFFFFFFu);
    if (block == nullptr) return false;
    if (!absent)
      for (uint32_t word = 0; word < kBitmapWords; ++word) block[word] = ~block[word];
  }
  // Slot 0 exists here because at least one slot was walked. Record 0 must stay out since 0 is the
  // value that ends an iteration.
  clearBit(bitsOf(set->blocks[0]), 0);
  return true;
}

bool runBefore(const MergeRun &a, const MergeRun &b) { return *a.position < *b.position; }

// Sorts each list block (a block already in order, as the result of a
// merge or the pointers of an ascending relation are, stays as it is) and
// chains the blocks by their first pointer.
bool prepareList(ResultSet *set) {
  uint32_t blocks = listBlocks(set);
  cbFree(set->runNodes);
  set->runNodes = allocZeroed<MergeRun>(blocks);
  if (set->runNodes == nullptr) return false;
  for (uint32_t block = 0; block < blocks; ++block) {
    uint32_t *words = set->blocks[block];
    uint32_t length = listBlockLength(set, block);
    if (!std::is_sorted(words, words + length)) std::sort(words, words + length);
    // length is at most kBlockWords, so this stays within the block's extra word.
    words[length] = kBlockSentinel;
    set->runNodes[block] = {words, words + length, nullptr};
  }
  std::sort(set->runNodes, set->runNodes + blocks, runBefore);
  // The links are set after sorting because they are addresses of array elements, and sorting
  // moves the contents of those elements.
  for (uint32_t block = 0; block + 1 < blocks; ++block) set->runNodes[block].next = &set->runNodes[block + 1];
  set->runs = blocks > 0 ? &set->runNodes[0] : nullptr;
  return true;
}

// Moves the head of the merge chain past its value, keeping the chain ordered.
void advanceHead(ResultSet *set) {
  MergeRun *run = set->runs;
  ++run->position;
  // The head is taken off the chain first; a run with nothing left simply is not put back.
  set->runs = run->next;
  if (run->position == run->end) return;
  if (set->runs == nullptr || *run->position < *set->runs->position) {
    run->next = set->runs;
    set->runs = run;
    return;
  }
  // Looks for the last run whose value is lower. With heads 5, 6 and 8, and 9 following the 5, the
  // run goes in behind 8 and the chain reads 6, 8, 9.
  MergeRun *after = set->runs;
  while (after->next != nullptr && *after->next->position < *run->position) after = after->next;
  run->next = after->next;
  after->next = run;
}

// The lowest value left, taken once even when a relation holds it twice.
uint32_t nextInList(ResultSet *set) {
  MergeRun *head = set->runs;
  if (head == nullptr) return 0;
  uint32_t value = *head->position;
  // Most often the head's next value stays below every other run's.
  if (head->position + 1 < head->end && head->position[1] > value &&
      (head->next == nullptr || head->position[1] < *head->next->position)) {
    // The conditions above also rule out another copy of value, in this run or in another, so
    // stepping on keeps the chain ordered without relinking.
    ++head->position;
    return value;
  }
  while (set->runs != nullptr && *set->runs->position == value) advanceHead(set);
  // Equal values reach the head one after another, so the loop has passed all copies: runs
  // starting 5, 5 and 8 give 5 once.
  return value;
}

// Finds the next set bit from the position and keeps the rest of its word.
uint32_t scanBitmap(ResultSet *set) {
  // Worked out in 64 bits and capped at 2^32, since slots times bits can pass what a 32-bit record
  // number holds.
  uint64_t end = std::min(static_cast<uint64_t>(set->slots) * kBitsPerPage, uint64_t{UINT32_MAX} + 1);
  // Starting at 1 at the earliest keeps 0 free as the end value.
  for (uint64_t record = std::max(set->position, uint64_t{1}); record < end;) {
    uint32_t slot = static_cast<uint32_t>(record / kBitsPerPage);
    const uint8_t *bits = set->blocks[slot] == nullptr ? nullptr : bitsOf(set->blocks[slot]);
    // A missing block counts as having no bit, so record moves to the start of the next slot.
    uint32_t bit = bits == nullptr ? kBitsPerPage : nextSetBit(bits, record % kBitsPerPage);
    record = uint64_t{slot} * kBitsPerPage + bit;
    if (bit < kBitsPerPage) {
      // The base is the first record of the 64-bit group. If records 70 and 75 are set in slot 0,
      // finding 70 gives base 64, and the bit left at 11 later yields 64 + 11 = 75.
      set->pendingBase = record - bit % 64;
      set->pendingBits = bitsAfter(bits, bit);
      set->position = record + 1;
      return static_cast<uint32_t>(record);
    }
  }
  // Later calls then start at the end and return 0 again.
  set->position = end;
  return 0;
}

uint32_t nextInBitmap(ResultSet *set) {
  if (set->pendingBits == 0) return scanBitmap(set);
  // position is kept one past the record returned, so a scan resumes correctly once the pending
  // bits run out.
  set->position = set->pendingBase + takeFirstBit(&set->pendingBits) + 1;
  return static_cast<uint32_t>(set->position - 1);
}

// The merge of two prepared lists: the values kept by the operator.
bool mergeLists(ResultSet *lower, ResultSet *top, char op) {
  // Merging relies on nextInList giving ascending, distinct values with 0 at the end. Both inputs
  // are used up by it.
  if (!prepareList(lower) || !prepareList(top)) return false;
  ResultSet merged = {};
  uint32_t a = nextInList(lower);
  uint32_t b = nextInList(top);
  bool built = true;
  while (built && (a != 0 || b != 0)) {
    bool inA = a != 0 && (b == 0 || a <= b);
    bool inB = b != 0 && (a == 0 || b <= a);
    uint32_t value = inA ? a : b;
    // For 2, 5 in lower and 5, 9 in top, '&' keeps 5, '$' keeps 2 and 9, and '/' keeps 2, 5 and 9.
    // The side or sides that held the value move on.
    bool keep = op == '&' ? inA && inB : op == '$' ? inA != inB : true;
    if (keep) built = addToList(&merged, value);
    if (inA) a = nextInList(lower);
    if (inB) b = nextInList(top);
  }
  merged.below = lower->below;
  swapContents(lower, &merged);
  freeBlocks(&merged);
  // A merge that kept nothing never called addToList and has no representation, so it is turned
  // into the explicit empty state that combineSets and nextInSet test for.
  if (lower->count == 0) makeState(lower, kEmptySet);
  return built;
}

// A list combined with a bitmap: OR and XOR give a bitmap, AND a list.
bool combineListAndBitmap(ResultSet *lower, ResultSet *top, char op) {
  ResultSet *list = lower->representation == kListForm ? lower : top;
  ResultSet *bitmap = list == lower ? top : lower;
  if (op == '&') {
    ResultSet kept = {};
    // The result cannot hold more than the list does, so filtering the list is enough and needs no
    // sorting. A pointer absent from the bitmap returns true to go on; false comes from a failed
    // append.
    bool built = eachListed(list, [&](uint32_t pointer) { return !testRecordBit(bitmap, pointer) || addToList(&kept, pointer); });
    kept.below = lower->below;
    swapContents(lower, &kept);
    freeBlocks(&kept);
    if (lower->count == 0) makeState(lower, kEmptySet);
    return built;
  }
  // From here lower is the bitmap and top the list, whichever way they came; the names list and
  // bitmap no longer apply.
  if (list == lower) swapContents(lower, top);
  // Preparing the list removes repeats during iteration; without it a pointer listed twice would
  // be toggled back by '$'.
  if (!prepareList(top)) return false;
  for (uint32_t pointer; (pointer = nextInList(top)) != 0;)
    if (!setRecordBit(lower, pointer, op == '$')) return false;
  return true;
}

bool combineBitmaps(ResultSet *lower, ResultSet *top, char op) {
  if (op == '&') {
    for (int32_t slot = 0; slot < lower->slots; ++slot) {
      uint32_t *block = lower->blocks[slot];
      if (block == nullptr) continue;
      uint32_t *other = slot < top->slots ? top->blocks[slot] : nullptr;
      // No block in top means all zeros there, so the block in lower is dropped instead of being
      // cleared.
      if (other == nullptr) {
        cbFree(block);
        lower->blocks[slot] = nullptr;
        continue;
      }
      for (uint32_t word = 0; word < kBitmapWords; ++word) block[word] &= other[word];
    }
    return true;
  }
  // Slots that top lacks leave lower unchanged under OR and XOR, so walking top's slots suffices.
  for (int32_t slot = 0; slot < top->slots; ++slot) {
    uint32_t *other = top->blocks[slot];
    if (other == nullptr) continue;
    uint32_t *block = blockAt(lower, static_cast<uint32_t>(slot), 0);
    if (block == nullptr) return false;
    for (uint32_t word = 0; word < kBitmapWords; ++word) block[word] = op == '$' ? block[word] ^ other[word] : block[word] | other[word];
  }
  return true;
}

bool loadRelation(ResultSet *set, Index *index, const EntryData &data) {
  RelationCursor cursor = relationCursorAt({data.value, data.cell});
  PageRef page;
  while (!cursor.ended) {
    if (readNextCell(index, &cursor, &page) != kDbOk) return false;
    for (uint32_t at = 0; at < cursor.count; ++at)
      if (!addToList(set, cursor.pointers[at])) return false;
  }
  return true;
}

bool loadBitmap(ResultSet *set, Index *index, uint32_t firstPage) {
  uint32_t page = firstPage;
  // The place of a page in the chain is its slot: the first page holds the lowest records.
  for (uint32_t slot = 0; page != kNoPage; ++slot) {
    PageRef image;
    // A chain cannot have more pages than the file, so this bound ends one that loops back on
    // itself.
    if (slot > lastPageOf(index->file) ||
        !image.read(index->file, page, kBitmapPage, index->indexNumber, "LoadSeg"))
      return false;
    uint32_t *block = blockAt(set, slot, 0);
    if (block == nullptr) return false;
    std::memcpy(block, bitmapBits(image.image), kPageDataSize);
    page = nextPageOf(image.image);
  }
  // Set here as well as by the data, so a chain without pages still counts as loaded.
  set->representation = kBitmapForm;
  return true;
}

}  // namespace

// Nothing is looked up yet; loadResultSet does that when the operand is needed. item is kept as a
// pointer, so the program array must not move or change before then.
ResultSet *newResultSet(ProgramItem *item) {
  ResultSet *set = allocZeroed<ResultSet>();
  if (set == nullptr) return nullptr;
  set->item = item;
  set->state = item == nullptr ? kEmptySet : kPlainSet;
  return set;
}

// The set below is not followed; a caller dropping a whole stack walks it itself.
void freeResultSet(ResultSet *set) {
  if (set == nullptr) return;
  freeBlocks(set);
  cbFree(set);
}

bool loadResultSet(ResultSet *set) {
  ProgramItem *item = set->item;
  if (item == nullptr) return true;
  // Cleared before the lookup so that an operand is loaded once. After a failure a second call
  // would return true, so the set must be discarded when this returns false.
  set->item = nullptr;
  Index *index = item->index;
  switch (findEntry(index, SearchMode::kExact, item->key)) {
    case Search::kFailed:
      return false;
    case Search::kAbsent:
      makeState(set, kEmptySet);
      return true;
    case Search::kFound:
      break;
  }
  EntryData data = index->found.data;
  bool loaded = data.kind == kDirectEntry    ? addToList(set, data.value)
                : data.kind == kRelationEntry ? loadRelation(set, index, data)
                                              : loadBitmap(set, index, data.value);
  // An entry that yielded no pointers is treated like an absent key.
  if (loaded && set->representation == kNotLoaded) makeState(set, kEmptySet);
  return loaded;
}

// No blocks are inverted here: the complement is noted and materialize carries it out if needed,
// so two in a row cancel at no cost. The set must be loaded already, or its later load would
// ignore the state chosen here.
void complementSet(ResultSet *set) {
  switch (set->state) {
    case kEmptySet:
      makeState(set, kAllRecords);
      break;
    case kAllRecords:
      makeState(set, kEmptySet);
      break;
    case kComplementPending:
      set->state = kPlainSet;
      break;
    default:
      set->state = kComplementPending;
      break;
  }
}

// The result replaces what lower holds. top may be changed or swapped, but stays the caller's to
// free, also on failure.
bool combineSets(ResultSet *lower, ResultSet *top, char op) {
  // Loading comes first because an absent key shows up as an empty set only then, and the
  // shortcuts below depend on it.
  if (!loadResultSet(lower) || !loadResultSet(top)) return false;
  bool lowerEmpty = lower->state == kEmptySet;
  bool topEmpty = top->state == kEmptySet;
  bool lowerAll = lower->state == kAllRecords;
  bool topAll = top->state == kAllRecords;
  if (op == '&') {
    if (lowerEmpty || topEmpty) {
      makeState(lower, kEmptySet);
      return true;
    }
    if (topAll) return true;
    if (lowerAll) {
      // ANDing with all records gives the other operand, so its contents move down without
      // copying.
      swapContents(lower, top);
      return true;
    }
  } else {
    if (topEmpty) return true;
    if (lowerEmpty) {
      swapContents(lower, top);
      return true;
    }
    if (op == '/' && (lowerAll || topAll)) {
      makeState(lower, kAllRecords);
      return true;
    }
    // Just '$' gets here, and XOR with all records is the complement of the other operand. If both
    // are all records, the swap changes nothing and the complement is empty.
    if (lowerAll) swapContents(lower, top);
    if (lowerAll || topAll) {
      complementSet(lower);
      return true;
    }
  }
  // The routines below work on stored values and know nothing of a pending complement.
  if (!materialize(lower) || !materialize(top)) return false;
  if (lower->representation == kListForm && top->representation == kListForm) return mergeLists(lower, top, op);
  if (lower->representation == kBitmapForm && top->representation == kBitmapForm) return combineBitmaps(lower, top, op);
  return combineListAndBitmap(lower, top, op);
}

// Must succeed before nextInSet is used: lists need their merge chain, while bitmaps and the empty
// and all-records states need no preparation.
bool finishSet(ResultSet *set) {
  if (!loadResultSet(set) || !materialize(set)) return false;
  return set->representation != kListForm || prepareList(set);
}

uint32_t nextInSet(ResultSet *set) {
  // The full set is not enumerated: this marker comes back on each call, so a caller has to
  // recognise it rather than wait for 0.
  if (set->state == kAllRecords) return VORN_DB_ALL_RECORDS;
  if (set->state == kEmptySet) return 0;
  return set->representation == kListForm ? nextInList(set) : nextInBitmap(set);
}

}  // namespace vorn
