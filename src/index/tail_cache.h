// The tail cache of an open sequence: for each key whose list was touched
// since the open, where its relation ends or which bitmap page was reached
// last, so that appends need not walk the list from its start.  It lives in
// memory only.  A node belongs to one bucket entry and is found by the
// entry's key text exactly as stored (searches ignore case, so one entry
// answers to several spellings, and entries that differ only in case are
// different entries).  A node is dropped whenever its key's list is
// released, converted or shortened, so that it never names a cell or page
// that is not its key's.
#ifndef VORN_INDEX_TAIL_CACHE_H
#define VORN_INDEX_TAIL_CACHE_H

#include <cstdint>

#include "index/block_pool.h"

namespace vorn {

constexpr uint32_t kFirstTailLists = 65536;
constexpr uint32_t kFirstEstimate = 4;

struct TailNode {
  TailNode *next;
  uint32_t textHash;     // of the key text, to pass other nodes of its list quickly
  uint8_t kind;          // the entry kind the node describes: relation or bitmap
  uint8_t cellIndex;     // relation: its last cell
  uint32_t cellPage;
  uint32_t size;         // relation: the size estimate (short keys) or the pointer count (long keys)
  uint32_t highest;      // relation: its highest pointer
  uint32_t bitmapPage;   // bitmap: the page of segment `segment`
  uint32_t segment;
  char key[84];
};

struct TailCache {
  BlockPool pool;
  TailNode **heads;      // listCount lists, by a hash of the key text
  uint32_t listCount;    // a power of two, doubled when the nodes outnumber it
  uint32_t nodeCount;
  TailNode *last;        // the node found last
  TailNode *spare;       // dropped nodes, for reuse
};

bool tailCacheInit(TailCache *cache);
void tailCacheDestroy(TailCache *cache);
// The node of the entry stored as key with this kind, or null.
TailNode *tailFind(TailCache *cache, const char *key, uint8_t kind);
// A new zeroed node for the entry stored as key, or null when memory runs out.
TailNode *tailCreate(TailCache *cache, const char *key, uint8_t kind);
void tailDrop(TailCache *cache, const char *key);

}  // namespace vorn

#endif
