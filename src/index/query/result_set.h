// Result sets of record pointers held in memory: sorted runs of pointers
// for direct and relation entries, blocks of bits for bitmap entries, and
// every operator on every pair of the two.
#ifndef VORN_INDEX_QUERY_RESULT_SET_H
#define VORN_INDEX_QUERY_RESULT_SET_H

#include <cstdint>

#include "index/query/program.h"
#include "vorn/index.h"

namespace vorn {

constexpr uint32_t kBlockWords = 253;           // pointers of a list block
constexpr uint32_t kBlockSentinel = 0x7FFFFFFF;  // the word after a block's last pointer
constexpr uint32_t kSlotGrowth = 128;

enum SetState : int32_t { kPlainSet = 0, kEmptySet = 1, kAllRecords = 2, kComplementPending = 3 };
enum SetForm : int32_t { kNotLoaded = 0, kBitmapForm = 1, kListForm = 2 };

// One block of a prepared list set in the merge: its next pointer and its end.
struct MergeRun {
  const uint32_t *position;
  const uint32_t *end;
  MergeRun *next;
};

}  // namespace vorn

struct VORN_QueryResult {
  int32_t state;
  int32_t count;             // list sets: pointers held
  int32_t representation;
  int32_t slots;             // length of the block pointer array, a multiple of 128
  uint64_t position;         // bitmap sets: the next record number to examine
  uint64_t pendingBits;      // bitmap sets: the set bits of the word at pendingBase from position on
  uint64_t pendingBase;
  uint32_t **blocks;         // null: block absent
  vorn::MergeRun *runs;      // prepared list sets: the merge chain, lowest first
  vorn::MergeRun *runNodes;  // the chain's nodes, one per block
  vorn::ProgramItem *item;   // the operand it comes from, until loaded
  VORN_QueryResult *below;   // the next set down the evaluation stack
};

namespace vorn {

using ResultSet = VORN_QueryResult;

// A set for a key operand (item) or, with a null item, an empty set.
ResultSet *newResultSet(ProgramItem *item);
void freeResultSet(ResultSet *set);

// Reads the operand's pointers from its sequence; false on a damaged
// page or when memory runs out.
bool loadResultSet(ResultSet *set);
// The complement (all and empty swap; ## cancels).
void complementSet(ResultSet *set);
// Combines top into lower with '&', '/' or '$'; top is left for the caller
// to free.  False when memory runs out.
bool combineSets(ResultSet *lower, ResultSet *top, char op);
// Makes the set ready to be iterated: a pending complement is applied and
// list blocks are sorted.
bool finishSet(ResultSet *set);
// The next pointer in ascending order, 0 at the end.
uint32_t nextInSet(ResultSet *set);

}  // namespace vorn

#endif
