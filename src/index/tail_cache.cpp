// The tail cache.
#include "index/tail_cache.h"

#include <cstring>

#include "frame/memory.h"
#include "frame/text.h"

namespace vorn {
namespace {

// FNV-1a over the key's bytes.
uint32_t textHashOf(const char *key) {
  uint32_t hash = 2166136261u;
  for (const char *c = key; *c != '\0'; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  return hash;
}

// Masking picks the list only because listCount is a power of two: with 65536 lists the low 16
// bits of the hash are the list number.
TailNode **listOf(TailCache *cache, uint32_t textHash) { return &cache->heads[textHash & (cache->listCount - 1)]; }

// The hash passes most other nodes cheaply, but strcmp decides, since two different keys can share
// a hash. The comparison is case-sensitive, as the cache needs.
bool sameKey(const TailNode *node, uint32_t textHash, const char *key) {
  return node->textHash == textHash && std::strcmp(node->key, key) == 0;
}

// Twice the lists, so that they stay short; without memory for them the
// lists stay as they are.
void growLists(TailCache *cache) {
  uint32_t count = cache->listCount * 2;
  TailNode **heads = allocZeroed<TailNode *>(count);
  if (heads == nullptr) return;
  for (uint32_t list = 0; list < cache->listCount; ++list) {
    for (TailNode *node = cache->heads[list], *next; node != nullptr; node = next) {
      // Relinking overwrites node->next, so the old successor is saved first. Going from 65536 to
      // 131072 lists, a node of list 5 lands in list 5 or 65541, depending on one more bit of its
      // hash.
      next = node->next;
      node->next = heads[node->textHash & (count - 1)];
      heads[node->textHash & (count - 1)] = node;
    }
  }
  cbFree(cache->heads);
  cache->heads = heads;
  cache->listCount = count;
}

}  // namespace

bool tailCacheInit(TailCache *cache) {
  std::memset(cache, 0, sizeof *cache);
  cache->heads = allocZeroed<TailNode *>(kFirstTailLists);
  cache->listCount = kFirstTailLists;
  return cache->heads != nullptr;
}

void tailCacheDestroy(TailCache *cache) {
  poolDestroy(&cache->pool);
  cbFree(cache->heads);
  std::memset(cache, 0, sizeof *cache);
}

// Tries the node found last before its list. A key cached under the other kind counts as not found
// and leaves last as it was.
TailNode *tailFind(TailCache *cache, const char *key, uint8_t kind) {
  uint32_t hash = textHashOf(key);
  TailNode *node = cache->last;
  if (node == nullptr || !sameKey(node, hash, key)) {
    for (node = *listOf(cache, hash); node != nullptr && !sameKey(node, hash, key); node = node->next) {
    }
  }
  if (node == nullptr || node->kind != kind) return nullptr;
  cache->last = node;
  return node;
}

TailNode *tailCreate(TailCache *cache, const char *key, uint8_t kind) {
  // Dropping first keeps at most one node per key, whatever its kind. The old node is gone even if
  // the allocation below fails.
  tailDrop(cache, key);
  TailNode *node = cache->spare;
  if (node != nullptr) {
    cache->spare = node->next;
  } else {
    node = static_cast<TailNode *>(poolAllocate(&cache->pool, sizeof(TailNode)));
    if (node == nullptr) return nullptr;
  }
  // A spare node still holds the data and link of its former key.
  std::memset(node, 0, sizeof *node);
  uint32_t hash = textHashOf(key);
  node->textHash = hash;
  node->kind = kind;
  copyText(node->key, sizeof node->key, key);
  TailNode **list = listOf(cache, hash);
  node->next = *list;
  *list = node;
  cache->last = node;
  // With 65536 lists, the 65537th node triggers the doubling. If that fails, the new node is still
  // linked and valid.
  if (++cache->nodeCount > cache->listCount) growLists(cache);
  return node;
}

void tailDrop(TailCache *cache, const char *key) {
  uint32_t hash = textHashOf(key);
  for (TailNode **link = listOf(cache, hash); *link != nullptr; link = &(*link)->next) {
    TailNode *node = *link;
    if (!sameKey(node, hash, key)) continue;
    *link = node->next;
    // Otherwise tailFind could return the dropped node through last.
    if (cache->last == node) cache->last = nullptr;
    node->next = cache->spare;
    cache->spare = node;
    --cache->nodeCount;
    return;
  }
}

}  // namespace vorn
