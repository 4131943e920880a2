// The insert cache with its string pool.
#include "index/insert_cache.h"

#include <algorithm>
#include <cstring>

#include "frame/memory.h"
#include "frame/messages.h"
#include "index/key_lists.h"

namespace vorn {
namespace {

// Up to this many triples go in the order they arrived, so equal ones among them are caught only
// when they are neighbours.
constexpr int32_t kSortAbove = 4;

// The length of the key text held in the prefix words: two words of 8 bytes, 16 in all.
constexpr size_t kPrefixBytes = sizeof(CacheItem::prefix);

// Here size counts the terminating zero, and bytes past it are filled with zeros. The key "AB"
// gives 0x4142000000000000 and 0.
void setPrefix(CacheItem *item, const char *key, size_t size) {
  for (int word = 0; word < kCachePrefixWords; ++word) {
    uint64_t value = 0;
    for (size_t at = 8 * static_cast<size_t>(word); at < 8 * static_cast<size_t>(word) + 8; ++at)
      value = value << 8 | (at < size ? static_cast<unsigned char>(key[at]) : 0);
    item->prefix[word] = value;
  }
}

// The keys' order byte by byte, as strcmp gives it.  Equal prefixes that
// hold the keys' ends hold the whole keys.
int compareKeys(const CacheItem &a, const CacheItem &b) {
  for (int word = 0; word < kCachePrefixWords; ++word)
    if (a.prefix[word] != b.prefix[word]) return a.prefix[word] < b.prefix[word] ? -1 : 1;
  // A zero in the last prefix byte means that the key ended within 16 bytes, so equal words are
  // equal keys. A 16-character key has no zero there; strcmp then starts at its terminator, still
  // inside the copy.
  if ((a.prefix[kCachePrefixWords - 1] & 0xFF) == 0) return 0;
  return std::strcmp(a.key + kPrefixBytes, b.key + kPrefixBytes);
}

// Keys byte by byte, then pointers as the unsigned values they are.
bool insertsBefore(const CacheItem &a, const CacheItem &b) {
  int order = compareKeys(a, b);
  return order != 0 ? order < 0 : a.pointer < b.pointer;
}

// The mode plays no part: the same key and pointer with another mode is still the same item.
bool isSameItem(const CacheItem &a, const CacheItem &b) { return a.pointer == b.pointer && compareKeys(a, b) == 0; }

bool isRoutine(int code) { return code == kDbOk || code == kDbKeyExists || code == kDbDuplicate; }

int noCacheMemory(const char *caller) {
  msgPrintShort("No memory for the insert cache, %s\n", caller);
  return kDbBadHandle;
}

}  // namespace

// The cache must be in use (capacity at least 1). A slot is always free on entry, because reaching
// the capacity flushes at once. The key is copied before count goes up, so running out of memory
// leaves the cache as it was.
int cacheInsert(Index *index, const char *key, uint32_t pointer, int16_t mode) {
  InsertCache &cache = index->cache;
  size_t size = std::strlen(key) + 1;
  char *copy = static_cast<char *>(poolAllocate(&cache.strings, size));
  if (copy == nullptr) return noCacheMemory("VORN_dbInsert");
  std::memcpy(copy, key, size);
  CacheItem &item = cache.items[cache.count++];
  setPrefix(&item, key, size);
  item.key = copy;
  item.pointer = pointer;
  item.mode = mode;
  return cache.count >= cache.capacity ? flushInsertCache(index) : kDbOk;
}

int flushInsertCache(Index *index) {
  InsertCache &cache = index->cache;
  if (cache.count < 1) return kDbOk;
  if (cache.count > kSortAbove) std::sort(cache.items, cache.items + cache.count, insertsBefore);
  int last = kDbOk;
  int failure = kDbOk;
  for (int32_t item = 0; item < cache.count; ++item) {
    const CacheItem &triple = cache.items[item];
    // Sorting has put equal triples side by side, so one look back finds a repeat without a walk
    // through the tree.
    if (item > 0 && isSameItem(triple, cache.items[item - 1])) {
      last = kDbDuplicate;
    } else {
      last = insertPointer(index, triple.key, triple.pointer, triple.mode);
    }
    // For mode 2 a pointer that is already there counts as success.
    if (last == kDbDuplicate && triple.mode == 2) last = kDbOk;
    // The first real failure is kept, but the remaining triples are still tried.
    if (failure == kDbOk && !isRoutine(last)) failure = last;
  }
  // The cache is emptied even after a failure, so failed triples are not tried again by the next
  // flush.
  cache.count = 0;
  poolReset(&cache.strings);
  return failure != kDbOk ? failure : last;
}

int resizeInsertCache(Index *index, int32_t size) {
  InsertCache &cache = index->cache;
  if (cache.items == nullptr) {
    if (size < 1) return kDbOk;
    cache.items = allocZeroed<CacheItem>(static_cast<size_t>(size));
    if (cache.items == nullptr) return noCacheMemory("VORN_dbSetInsertCacheSize");
    cache.count = 0;
    cache.capacity = size;
    return kDbOk;
  }
  if (size == cache.capacity) return kDbOk;
  int flushed = kDbOk;
  // Shrinking flushes first, since more items may be waiting than the new size can hold. Growing
  // keeps them cached.
  if (size < cache.capacity) {
    flushed = flushInsertCache(index);
    if (isRoutine(flushed)) flushed = kDbOk;
    if (size < 1) {
      releaseInsertCache(index);
      return flushed;
    }
  }
  if (!reallocArray(cache.items, static_cast<size_t>(size))) return noCacheMemory("VORN_dbSetInsertCacheSize");
  // The capacity changes only once the array has its new size, so a failed reallocation never
  // promises slots that do not exist.
  cache.capacity = size;
  return flushed;
}

// Triples still waiting are dropped, not inserted; a caller that needs them must flush first.
void releaseInsertCache(Index *index) {
  InsertCache &cache = index->cache;
  cbFree(cache.items);
  poolDestroy(&cache.strings);
  cache.items = nullptr;
  cache.count = 0;
  cache.capacity = 0;
}

}  // namespace vorn
