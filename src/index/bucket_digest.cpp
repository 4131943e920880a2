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
  // Folding the case here gives keys that differ only in case the same fingerprint, so a filter
  // built from one spelling also answers for the others.
  uint32_t hash = 2166136261u;
  for (const char *c = key; *c != '\0'; ++c)
    hash = (hash ^ static_cast<uint32_t>(toUpperChar(static_cast<unsigned char>(*c)))) * 16777619u;
  // The shift binds tighter than the exclusive or, so the high half is folded onto the low half:
  // 0x12345678 gives 0x5678 ^ 0x1234 = 0x444C.
  return static_cast<uint16_t>(hash ^ hash >> 16);
}

namespace {

constexpr uintptr_t kLineSize = 64;

BucketDigest *alignedIn(void *block) {
  uintptr_t address = reinterpret_cast<uintptr_t>(block);
  // Rounds up to the next multiple of 64: 0x1010 becomes 0x1040, and an aligned address stays. The
  // extra kLineSize bytes that makeRoom allocates keep the last digest inside the block.
  return reinterpret_cast<BucketDigest *>((address + kLineSize - 1) & ~(kLineSize - 1));
}

// Room for the digest of page, the new slots without one; false without memory.
bool makeRoom(DigestTable *table, uint32_t page) {
  if (page < table->size) return true;
  // Doubling until page is a valid slot: page 5000 in an empty table gives 8192 slots.
  uint32_t size = table->size == 0 ? 1024 : table->size;
  while (size <= page) size *= 2;
  void *block = cbMalloc(static_cast<size_t>(size) * sizeof(BucketDigest) + kLineSize);
  ChainLink *links = allocZeroed<ChainLink>(size);
  // Both allocations are settled before the table is touched, so a failure leaves the old table
  // whole.
  if (block == nullptr || links == nullptr) {
    cbFree(block);
    cbFree(links);
    return false;
  }
  if (table->size > 0) std::memcpy(links, table->links, table->size * sizeof(ChainLink));
  cbFree(table->links);
  table->links = links;
  BucketDigest *pages = alignedIn(block);
  if (table->size > 0) std::memcpy(pages, table->pages, table->size * sizeof(BucketDigest));
  std::memset(static_cast<void *>(pages + table->size), 0, (size - table->size) * sizeof(BucketDigest));
  // A zero count would pass for a valid digest of an empty page, so the new slots need the mark.
  for (uint32_t slot = table->size; slot < size; ++slot) pages[slot].count = kNoDigest;
  // The block is freed, not pages, which may point past its start. The entries arrays live on
  // through the copied pointers.
  cbFree(table->block);
  table->block = block;
  table->pages = pages;
  table->size = size;
  return true;
}

void addToFilter(BucketDigest *digest, uint16_t fingerprint) {
  for (int which = 0; which < 2; ++which) {
    uint32_t bit = filterBit(fingerprint, which);
    // Bit 200, for example, is bit 8 of word 3.
    digest->filter[bit / 64] |= uint64_t{1} << (bit % 64);
  }
}

// The fingerprints of the page's entries; false when one of them is
// damaged (the search that reads the page then reports it).
bool fingerprintEntries(const uint8_t *image, BucketDigest *digest) {
  DigestEntries *entries = digest->entries;
  uint32_t count = 0;
  std::memset(digest->filter, 0, sizeof digest->filter);
  for (uint32_t offset = kEntriesStart; offset < entriesEnd(image) && image[offset] != 0;) {
    BucketEntry entry;
    // The count test keeps a full page from writing past the arrays. On false, digest is half
    // rebuilt and the caller must mark it kNoDigest.
    if (parseEntry(image, offset, &entry) != nullptr || count == kMaxEntriesPerPage) return false;
    uint16_t fingerprint = keyFingerprint(entry.key);
    entries->fingerprints[count] = fingerprint;
    entries->offsets[count++] = static_cast<uint16_t>(offset);
    addToFilter(digest, fingerprint);
    offset += entry.size;
  }
  digest->count = static_cast<uint16_t>(count);
  return true;
}

}  // namespace

void keepDigest(FileControl *file, const uint8_t *image) {
  uint32_t page = pageNumberOf(image);
  if (!makeRoom(&file->digests, page)) return;
  BucketDigest *digest = &file->digests.pages[page];
  // Allocated once for a page and used again by its later digests; dropDigest leaves it in place.
  if (digest->entries == nullptr) digest->entries = allocZeroed<DigestEntries>();
  if (digest->entries == nullptr) return;
  digest->next = nextPageOf(image);
  digest->used = usedOf(image);
  if (!fingerprintEntries(image, digest)) digest->count = kNoDigest;
}

void dropDigest(FileControl *file, uint32_t page) {
  if (page >= file->digests.size) return;
  file->digests.pages[page].count = kNoDigest;
  dropChainOf(&file->digests, page);
}

void freeDigests(FileControl *file) {
  DigestTable &table = file->digests;
  // The entries are reached through the block, so they go first.
  for (uint32_t page = 0; page < table.size; ++page) cbFree(table.pages[page].entries);
  freeChainIndexes(&table);
  cbFree(table.block);
  cbFree(table.links);
  table = {nullptr, nullptr, nullptr, 0};
}

}  // namespace vorn
