// The handle of an open index sequence ("ICB"): the sequence's root page,
// the path of the last walk through its tree directory, the entry found
// last, and the caches that live as long as the handle.
#ifndef VORN_INDEX_INDEX_HANDLE_H
#define VORN_INDEX_INDEX_HANDLE_H

#include <cstdint>

#include "index/block_pool.h"
#include "index/index_file.h"
#include "index/key_hash.h"
#include "index/return_codes.h"
#include "index/tail_cache.h"

namespace vorn {

struct CatalogueEntry;
struct SegmentStack;

constexpr int kMaxKeyLength = 83;
constexpr int kMaxPatternLength = 79;
constexpr int kMaxNodePages = 100;
constexpr int kMaxDepth = 33;  // 32 hash bits and the leaf below them

// Where the last search found its entry (or, when it found none, the first
// page of the key's bucket chain, 0 when the leaf has none).
struct FoundEntry {
  uint32_t page;
  uint16_t offset;
  uint32_t hash;
  EntryData data;
};

// The key of the last exact search and where its entry lies.
struct LastKeyCache {
  char key[kMaxKeyLength + 1];  // empty: no cache
  uint32_t hash;
  uint32_t page;
  uint16_t offset;
};

// The position of VORN_dbFindMatch and VORN_dbNextMatch.
struct MatchState {
  uint16_t ended;
  uint16_t offset;  // the next entry to examine
  uint32_t page;
  char pattern[kMaxPatternLength + 1];
};

// The segment-wise run of a query.
struct QueryState {
  uint32_t currentSegment;
  uint32_t nextSegment;
  uint16_t ended;
};

// The nodes of the tree directory for the walk: a copy of the node slots of
// the root page and the node pages, kept in memory only, made by the first
// walk after the tree is read and kept up by every change of a node.
struct NodeMirror {
  Node *nodes;       // by node number; null until made
  uint32_t count;    // the nodes of the root page and the node pages
  bool unreadable;   // a node page could not be read: walks read the pages
};

constexpr int kCachePrefixWords = 2;

// A cached triple.  The first 16 bytes of its key ride along as big-endian
// words, zero after the key's end, so that sorting compares them as
// integers and reaches the key text only past them.
struct CacheItem {
  uint64_t prefix[kCachePrefixWords];
  char *key;  // in the cache's string pool
  uint32_t pointer;
  int16_t mode;
};

struct InsertCache {
  int32_t capacity;  // in use when at least 1
  int32_t count;
  CacheItem *items;
  BlockPool strings;
};

}  // namespace vorn

struct VORN_Index {
  char tag[4];  // "ICB"
  vorn::CatalogueEntry *entry;
  vorn::FileControl *file;
  vorn::InsertCache cache;
  int16_t indexNumber;
  uint16_t rootDirty;
  uint32_t rootPage;
  uint8_t root[vorn::kPageSize];
  uint32_t nodePages[vorn::kMaxNodePages];
  int16_t nodePageCount;
  vorn::NodeMirror mirror;
  vorn::SegmentStack *segments;
  uint32_t path[vorn::kMaxDepth + 1];  // path[1] is the tree root
  int16_t depth;
  vorn::FoundEntry found;
  vorn::LastKeyCache lastKey;
  vorn::MatchState match;
  vorn::QueryState query;
  vorn::TailCache tails;
  vorn::KeyScheme scheme;
  int32_t useCount;
};

namespace vorn {

using Index = VORN_Index;

inline bool isIndexHandle(const Index *index) {
  return index != nullptr && index->tag[0] == 'I' && index->tag[1] == 'C' && index->tag[2] == 'B' &&
         index->tag[3] == '\0';
}

inline bool isShortKey(const Index *index) { return index->scheme.keyBits == kShortKeyBits; }
inline uint32_t keyHashOf(const Index *index, const char *key) { return hashKey(index->scheme, key); }

}  // namespace vorn

#endif
