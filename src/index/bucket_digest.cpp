// The digests of bucket pages.
#include "index/bucket_digest.h"

#include <cstring>

#include "frame/memory.h"
#include "frame/text.h"
#include "index/bucket.h"
#include "index/index_file.h"

namespace vorn {

// FNV-1a over the upper-cased bytes, folded to 16 bits.
uint16_t keyFingerprint(const char *key) {
  uint32_t hash = 2166136261u;
  for (const char *c = key; *c != '\0'; ++c)
    hash = (hash ^ static_cast<uint32_t>(toUpperChar(static_cast<unsigned char>(*c)))) * 16777619u;
  return static_cast<uint16_t>(hash ^ hash >> 16);
}

const BucketDigest *digestOf(const FileControl *file, uint32_t page) {
  const DigestTable &table = file->digests;
  if (page >= table.size || table.pages[page] == nullptr || table.pages[page]->count == kNoDigest) return nullptr;
  return table.pages[page];
}

namespace {

BucketDigest *slotFor(FileControl *file, uint32_t page) {
  DigestTable &table = file->digests;
  if (page >= table.size) {
    uint32_t size = table.size == 0 ? 1024 : table.size;
    while (size <= page) size *= 2;
    if (!reallocArray(table.pages, size)) return nullptr;
    std::memset(table.pages + table.size, 0, (size - table.size) * sizeof *table.pages);
    table.size = size;
  }
  if (table.pages[page] == nullptr) table.pages[page] = allocZeroed<BucketDigest>();
  return table.pages[page];
}

// The fingerprints of the page's entries; false when one of them is
// damaged (the search that reads the page then reports it).
bool fingerprintEntries(const uint8_t *image, BucketDigest *digest) {
  digest->count = 0;
  for (uint32_t offset = kEntriesStart; offset < entriesEnd(image) && image[offset] != 0;) {
    BucketEntry entry;
    if (parseEntry(image, offset, &entry) != nullptr || digest->count == kMaxEntriesPerPage) return false;
    digest->fingerprints[digest->count] = keyFingerprint(entry.key);
    digest->offsets[digest->count++] = static_cast<uint16_t>(offset);
    offset += entry.size;
  }
  return true;
}

}  // namespace

void keepDigest(FileControl *file, const uint8_t *image) {
  BucketDigest *digest = slotFor(file, pageNumberOf(image));
  if (digest == nullptr) return;
  digest->next = nextPageOf(image);
  digest->used = usedOf(image);
  if (!fingerprintEntries(image, digest)) digest->count = kNoDigest;
}

void dropDigest(FileControl *file, uint32_t page) {
  if (page < file->digests.size && file->digests.pages[page] != nullptr) file->digests.pages[page]->count = kNoDigest;
}

void freeDigests(FileControl *file) {
  DigestTable &table = file->digests;
  for (uint32_t page = 0; page < table.size; ++page) cbFree(table.pages[page]);
  cbFree(table.pages);
  table.pages = nullptr;
  table.size = 0;
}

}  // namespace vorn
