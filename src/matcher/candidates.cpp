// Candidate lists: records stored in chained blocks of slots (50 in the
// list itself, then 20 a block), found again through the control's
// locator cache.
#include "matcher/codes.h"
#include "matcher/control.h"

namespace vorn {
namespace {

// Stores fixed-length records under numbers from 1 and finds them by walking a chain of blocks.
// Each slot holds one record and its end mark. The control remembers the block used last, so that
// reading or adding in ascending order need not start at the first block. Emptied lists keep their
// blocks and wait in the control until takeList needs one of the same record length.
size_t slotSize(const VORN_CandidateList *list) { return static_cast<size_t>(list->recordLength) + 1; }

// With record length 10 a slot has 11 bytes, so record 53 in the block starting at 51 lies at
// offset 22. The caller must pass the block that covers number.
char *slotOf(const VORN_CandidateList *list, const CandidateBlock *block, int32_t number) {
  return block->records + static_cast<size_t>(number - block->firstNumber) * slotSize(list);
}

VORN_CandidateList *createList(int16_t recordLength) {
  // List and first slots share one allocation: length 10 needs 50 * 11 = 550 bytes after the
  // header.
  size_t slots = static_cast<size_t>(kFirstBlockSlots) * (static_cast<size_t>(recordLength) + 1);
  char *memory = static_cast<char *>(cbMalloc(sizeof(VORN_CandidateList) + slots));
  if (memory == nullptr) return nullptr;
  auto *list = reinterpret_cast<VORN_CandidateList *>(memory);
  std::memset(list, 0, sizeof *list);
  std::memcpy(list->tag, "CAND", 4);
  list->recordLength = recordLength;
  list->first.firstNumber = 1;
  list->first.slotCount = list->first.freeSlots = kFirstBlockSlots;
  list->first.records = memory + sizeof(VORN_CandidateList);
  return list;
}

CandidateBlock *chainBlock(const VORN_CandidateList *list, CandidateBlock *last) {
  size_t slots = static_cast<size_t>(kMoreBlockSlots) * slotSize(list);
  char *memory = static_cast<char *>(cbMalloc(sizeof(CandidateBlock) + slots));
  if (memory == nullptr) return nullptr;
  auto *block = reinterpret_cast<CandidateBlock *>(memory);
  block->next = nullptr;
  // The first block covers 1 to 50, so the next starts at 51 and the one after it at 71.
  block->firstNumber = last->firstNumber + last->slotCount;
  block->slotCount = block->freeSlots = kMoreBlockSlots;
  block->records = memory + sizeof(CandidateBlock);
  last->next = block;
  return block;
}

// The block to start a walk of list from: the cached one when it belongs
// to list and does not lie beyond number.
CandidateBlock *walkStart(const VORN_MatchControl *control, VORN_CandidateList *list, int32_t number) {
  // Blocks link forward only, so a start beyond number could never reach it.
  CandidateBlock *cached = control->cachedBlock;
  if (control->cachedList == list && cached != nullptr && cached->firstNumber <= number) return cached;
  return &list->first;
}

void remember(VORN_MatchControl *control, VORN_CandidateList *list, CandidateBlock *block) {
  control->cachedList = list;
  control->cachedBlock = block;
}

// Copies record into a slot: record length characters, or up to its end
// and blanks after it.
void fillSlot(char *slot, const char *record, int16_t recordLength) {
  int16_t i = 0;
  for (; i < recordLength && record[i] != '\0'; ++i) slot[i] = record[i];
  // With length 5, "ab" becomes "ab" and three blanks; for a full-length record this writes
  // nothing.
  std::memset(slot + i, ' ', static_cast<size_t>(recordLength - i));
  slot[recordLength] = '\0';
}

}  // namespace

// Returns a pointer into the slot, not a copy, so the text changes when the list is emptied and
// filled again.
const char *candidateRecord(VORN_MatchControl *control, VORN_CandidateList *list, int32_t number) {
  if (number < 1 || number > list->count) return nullptr;
  CandidateBlock *block = walkStart(control, list, number);
  while (block != nullptr && number >= block->firstNumber + block->slotCount) block = block->next;
  if (block == nullptr) return nullptr;
  remember(control, list, block);
  return slotOf(list, block, number);
}

int32_t takeList(VORN_MatchControl *control, int16_t recordLength, VORN_CandidateList **out) {
  for (int i = 0; i < control->listCount; ++i) {
    VORN_CandidateList *list = control->lists[i];
    // The lengths must be equal because the blocks were sized for them.
    if (list->inUse == 0 && list->recordLength == recordLength) {
      list->inUse = 1;
      *out = list;
      return kMtOk;
    }
  }
  // The limit counts lists in use and idle ones alike, but is reached only when no idle list fits.
  if (control->listCount == kMaxLists) return kMtTooManyHandles;
  VORN_CandidateList *list = createList(recordLength);
  if (list == nullptr) return kMtNoMemory;
  list->inUse = 1;
  control->lists[control->listCount++] = list;
  *out = list;
  return kMtOk;
}

int32_t addCandidate(VORN_MatchControl *control, VORN_CandidateList *list, const char *record) {
  if (list->count >= kMaxCandidates) return kMtListFull;
  int32_t number = list->count + 1;
  // Blocks fill in order, so the first one with a free slot is the one that covers number. In a
  // reused list the later blocks exist already, and a new one is chained only after the last is
  // full.
  CandidateBlock *block = walkStart(control, list, number);
  while (block->freeSlots == 0 && block->next != nullptr) block = block->next;
  if (block->freeSlots == 0) {
    block = chainBlock(list, block);
    if (block == nullptr) return kMtNoMemory;
  }
  fillSlot(slotOf(list, block, number), record, list->recordLength);
  --block->freeSlots;
  // Counted only after the record is stored, so running out of memory leaves the list unchanged.
  ++list->count;
  remember(control, list, block);
  return kMtOk;
}

void emptyList(VORN_MatchControl *control, VORN_CandidateList *list) {
  for (CandidateBlock *block = &list->first; block != nullptr; block = block->next) {
    // Only the counters are reset; firstNumber still holds, so the chain can be filled again in
    // the same order.
    block->freeSlots = block->slotCount;
  }
  list->count = 0;
  list->inUse = 0;
  // The cache is cleared whichever list it names, which costs another list no more than one walk
  // from its first block.
  remember(control, nullptr, nullptr);
}

}  // namespace vorn
