// Digests of bucket pages, kept in memory only: for each page that a
// search has read, its link to the next page of its chain, its used bytes
// and the offset and a 16-bit fingerprint of every key (case-blind, as searches are), so
// that a search along a long overflow chain reads only the pages that may
// hold its key.  A digest is made from a page image as it is read and
// dropped whenever the page changes; none is ever written.
#ifndef VORN_INDEX_BUCKET_DIGEST_H
#define VORN_INDEX_BUCKET_DIGEST_H

#include <cstdint>

#include "index/file_format.h"

namespace vorn {

struct FileControl;

// The shortest entry is a key of one character.
constexpr uint32_t kMaxEntriesPerPage = kPageDataSize / (1 + kEntryOverhead);

struct BucketDigest {
  uint32_t next;
  uint16_t used;
  uint16_t count;  // kNoDigest: the page changed since the digest was made
  uint16_t fingerprints[kMaxEntriesPerPage];
  uint16_t offsets[kMaxEntriesPerPage];  // of the entries, in page order
};

constexpr uint16_t kNoDigest = 0xFFFF;

// The digests of a file, by page number; a null slot has never had one.
struct DigestTable {
  BucketDigest **pages;
  uint32_t size;
};

uint16_t keyFingerprint(const char *key);
inline bool mayHold(const BucketDigest *digest, uint16_t fingerprint) {
  bool found = false;
  for (uint32_t entry = 0; entry < digest->count; ++entry) found |= digest->fingerprints[entry] == fingerprint;
  return found;
}

// The page's valid digest, or null.
const BucketDigest *digestOf(const FileControl *file, uint32_t page);
// Makes the digest of a bucket page image that a read has checked; a page
// whose entries do not parse, or no memory, leaves it without one.
void keepDigest(FileControl *file, const uint8_t *image);
void dropDigest(FileControl *file, uint32_t page);
void freeDigests(FileControl *file);

}  // namespace vorn

#endif
