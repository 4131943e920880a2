// The block pool.
#include "index/block_pool.h"

#include "frame/callbacks.h"
#include "frame/memory.h"

namespace vorn {
namespace {

void freeBlocksAfter(PoolBlock *block) {
  PoolBlock *next = block->next;
  while (next != nullptr) {
    // The link is saved first, as it is gone once the block is freed.
    PoolBlock *following = next->next;
    cbFree(next);
    next = following;
  }
  block->next = nullptr;
}

}  // namespace

void *poolAllocate(BlockPool *pool, size_t size) {
  // Rounds up to a multiple of 8, so 13 becomes 16 and the next piece stays aligned.
  size = (size + 7) & ~static_cast<size_t>(7);
  if (size > kPoolBlockSize) return nullptr;
  PoolBlock *block = pool->current;
  // When a piece does not fit, the rest of the current block stays unused until the pool is reset.
  if (block == nullptr || block->used + size > kPoolBlockSize) {
    PoolBlock *fresh = static_cast<PoolBlock *>(cbMalloc(sizeof(PoolBlock)));
    if (fresh == nullptr) return nullptr;
    fresh->used = 0;
    fresh->next = nullptr;
    if (block == nullptr) {
      pool->first = fresh;
    } else {
      block->next = fresh;
    }
    pool->current = block = fresh;
  }
  void *piece = block->data + block->used;
  block->used += static_cast<uint32_t>(size);
  return piece;
}

// Pieces handed out earlier must no longer be used, since the first block is carved anew from its
// start.
void poolReset(BlockPool *pool) {
  if (pool->first == nullptr) return;
  freeBlocksAfter(pool->first);
  pool->first->used = 0;
  pool->current = pool->first;
}

void poolDestroy(BlockPool *pool) {
  if (pool->first != nullptr) {
    freeBlocksAfter(pool->first);
    cbFree(pool->first);
  }
  // With both pointers null the pool is empty again, and poolAllocate can start it afresh.
  pool->first = pool->current = nullptr;
}

}  // namespace vorn
