// A pool of 16 KiB blocks from which small pieces are carved and released
// all at once: the insert cache's keys and the tail cache's nodes.
#ifndef VORN_INDEX_BLOCK_POOL_H
#define VORN_INDEX_BLOCK_POOL_H

#include <cstddef>
#include <cstdint>

namespace vorn {

constexpr size_t kPoolBlockSize = 16384;

struct PoolBlock {
  uint32_t used;
  PoolBlock *next;
  alignas(8) uint8_t data[kPoolBlockSize];
};

struct BlockPool {
  PoolBlock *first;
  PoolBlock *current;
};

// size bytes aligned to 8 (size at most kPoolBlockSize), or null.
void *poolAllocate(BlockPool *pool, size_t size);
// Frees every block but the first and empties it.
void poolReset(BlockPool *pool);
void poolDestroy(BlockPool *pool);

}  // namespace vorn

#endif
