// Digests of bucket pages, kept in memory only: for each page that a
// search has read, its link to the next page of its chain, its used bytes,
// a filter of its keys' fingerprints and, apart, the offset and a 16-bit
// fingerprint of every key (case-blind, as searches are), so that a search
// along a long overflow chain reads only the pages that may hold its key
// and looks at one cache line for each page it passes.  A digest is made
// from a page image as it is read and dropped whenever the page changes;
// none is ever written.
#ifndef VORN_INDEX_BUCKET_DIGEST_H
#define VORN_INDEX_BUCKET_DIGEST_H

#include <cstdint>

#include "index/chain_index.h"
#include "index/file_format.h"

namespace vorn {

struct FileControl;

// The shortest entry is a key of one character.
constexpr uint32_t kMaxEntriesPerPage = kPageDataSize / (1 + kEntryOverhead);
constexpr uint32_t kFilterWords = 6;
constexpr uint32_t kFilterBits = 64 * kFilterWords;

// The keys of a page, in page order.
struct DigestEntries {
  uint16_t fingerprints[kMaxEntriesPerPage];
  uint16_t offsets[kMaxEntriesPerPage];
};

// What a search passing the page looks at: one cache line.  The filter has
// two bits set for each fingerprint of the page.
struct BucketDigest {
  DigestEntries *entries;  // null until the page's first digest
  uint32_t next;
  uint16_t used;
  uint16_t count;  // kNoDigest: the page changed since the digest was made
  uint64_t filter[kFilterWords];
};
static_assert(sizeof(BucketDigest) == 64, "a digest fills one cache line");

constexpr uint16_t kNoDigest = 0xFFFF;

// The digests of a file, by page number, on cache-line boundaries within
// the block allocated for them, and the links of the pages to the indexes
// of their chains.
struct DigestTable {
  void *block;
  BucketDigest *pages;
  ChainLink *links;
  uint32_t size;
};

uint16_t keyFingerprint(const char *key);

inline uint32_t filterBit(uint16_t fingerprint, int which) {
  uint32_t mixed = which == 0 ? fingerprint : (fingerprint * 0x9E3779B1u) >> 16;
  return mixed % kFilterBits;
}

// False when the page holds no key of the fingerprint.
inline bool mayHold(const BucketDigest *digest, uint16_t fingerprint) {
  uint32_t first = filterBit(fingerprint, 0);
  uint32_t second = filterBit(fingerprint, 1);
  return (digest->filter[first / 64] >> (first % 64) & 1) != 0 &&
         (digest->filter[second / 64] >> (second % 64) & 1) != 0;
}

// The page's valid digest, or null.
inline const BucketDigest *validDigest(const DigestTable &table, uint32_t page) {
  if (page >= table.size || table.pages[page].count == kNoDigest) return nullptr;
  return &table.pages[page];
}
// Makes the digest of a bucket page image that a read has checked; a page
// whose entries do not parse, or no memory, leaves it without one.
void keepDigest(FileControl *file, const uint8_t *image);
// Drops the page's digest and the index of its chain.
void dropDigest(FileControl *file, uint32_t page);
void freeDigests(FileControl *file);

}  // namespace vorn

#endif
