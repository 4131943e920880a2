// Adding a key entry: into the leaf's bucket page while it has room, else
// after splitting the page on the next hash bit, else into an overflow page
// once the hash bits or the tree nodes are used up.
#include <cstring>

#include "index/bucket.h"
#include "index/tree_directory.h"

namespace vorn {
namespace {

bool hasRoomFor(const uint8_t *page, uint32_t size) { return usedOf(page) + size <= kPageDataSize; }

// A page that a split has just filled takes the entry only with a byte to
// spare beyond it; otherwise it is split again.
bool hasRoomAfterSplit(const uint8_t *page, uint32_t size) { return usedOf(page) + size + 1 < kPageDataSize; }

void appendEntry(uint8_t *page, const char *key, const EntryData &data) {
  uint32_t offset = entriesEnd(page);
  size_t length = std::strlen(key);
  std::memcpy(page + offset, key, length + 1);
  writeEntryData(page, offset, data);
  setUsed(page, static_cast<uint16_t>(usedOf(page) + length + kEntryOverhead));
  markEntriesEnd(page);
}

void appendRawEntry(uint8_t *page, const uint8_t *bytes, uint32_t size) {
  std::memcpy(page + entriesEnd(page), bytes, size);
  setUsed(page, static_cast<uint16_t>(usedOf(page) + size));
  markEntriesEnd(page);
}

// Gives a node taken for a split back, and the page with it.
int abandonSplit(Index *index, PageRef *page, uint32_t node, int code) {
  if (node != 0) giveBackNode(index, node);
  returnPage(index->file, page, "SplitPage");
  return code;
}

// Moves the entries whose hash has `bit` set from the old page to the new one.
bool moveEntriesOnBit(Index *index, PageRef *oldPage, PageRef *newPage, uint32_t bit) {
  uint8_t *image = oldPage->image;
  uint32_t offset = kEntriesStart;
  while (offset < entriesEnd(image) && image[offset] != 0) {
    BucketEntry entry;
    if (!readEntry(image, offset, &entry, "SplitPage")) return false;
    if (((keyHashOf(index, entry.key) >> bit) & 1) == 0) {
      offset += entry.size;
      continue;
    }
    appendRawEntry(newPage->image, image + offset, entry.size);
    std::memmove(image + offset, image + offset + entry.size, entriesEnd(image) - offset - entry.size);
    setUsed(image, static_cast<uint16_t>(usedOf(image) - entry.size));
    markEntriesEnd(image);
  }
  oldPage->markDirty();
  newPage->markDirty();
  return true;
}

// Splits the leaf at the end of the last walk on its next hash bit: the
// leaf becomes an inner node over two leaves, the old page and a new one.
// A side left empty gives its page back at once.  0, 9 or 10.
int splitLeaf(Index *index, uint32_t leafPage) {
  uint32_t depth = static_cast<uint32_t>(index->depth);
  uint32_t leafNode = index->path[depth];
  PageRef newPage;
  uint32_t added = takeFreePage(index->file, kBucketPage, index->indexNumber, "SplitPage", &newPage);
  if (added == kNoPage) return kDbNoSpace;
  uint32_t low = 0;
  uint32_t high = 0;
  int code = takeNode(index, &low);
  if (code != kDbOk) return abandonSplit(index, &newPage, 0, code);
  code = takeNode(index, &high);
  if (code != kDbOk) return abandonSplit(index, &newPage, low, code);
  PageRef oldPage;
  if (!oldPage.read(index->file, leafPage, kBucketPage, index->indexNumber, "SplitPage") ||
      !setNode(index, low, {0, leafPage}) || !setNode(index, high, {0, added}) ||
      !setNode(index, leafNode, {low, high}) ||
      !moveEntriesOnBit(index, &oldPage, &newPage, index->scheme.keyBits - depth))
    return kDbNoSpace;
  bucketPageChanged(index, leafPage);
  if (usedOf(newPage.image) == 0) {
    returnPage(index->file, &newPage, "ReleaseSplit2");
    return setNode(index, high, {0, 0}) ? kDbOk : kDbNoSpace;
  }
  if (usedOf(oldPage.image) == 0) {
    returnPage(index->file, &oldPage, "ReleaseSplit1");
    return setNode(index, low, {0, 0}) ? kDbOk : kDbNoSpace;
  }
  return kDbOk;
}

// Puts the entry into the first page after the leaf's page (which has no
// room for it) in its overflow chain with room, or into a new page chained
// at the chain's end.  A page whose digest shows too little room is passed
// without being read, unless it ends the chain.
int insertIntoOverflow(Index *index, uint32_t leafPage, const char *key, const EntryData &data, uint32_t size) {
  PageRef page;
  if (!page.read(index->file, leafPage, kBucketPage, index->indexNumber, "InsertFull")) return kDbNoSpace;
  uint32_t next = nextPageOf(page.image);
  for (uint32_t steps = 0; next != kNoPage; ++steps) {
    if (steps > lastPageOf(index->file)) {
      pageDamaged(leafPage, "overflow chain loops", "InsertFull");
      return kDbNoSpace;
    }
    const BucketDigest *digest = digestOf(index->file, next);
    if (digest != nullptr && digest->used + size > kPageDataSize && digest->next != kNoPage) {
      next = digest->next;
      continue;
    }
    if (!page.read(index->file, next, kBucketPage, index->indexNumber, "InsertFull")) return kDbNoSpace;
    if (hasRoomFor(page.image, size)) {
      appendEntry(page.image, key, data);
      page.markDirty();
      return kDbOk;
    }
    next = nextPageOf(page.image);
  }
  PageRef added;
  uint32_t number = takeFreePage(index->file, kBucketPage, index->indexNumber, "InsertFull", &added);
  if (number == kNoPage) return kDbNoSpace;
  setPreviousPage(added.image, page.number);
  setNextPage(page.image, number);
  page.markDirty();
  appendEntry(added.image, key, data);
  added.markDirty();
  return kDbOk;
}

}  // namespace

int insertEntry(Index *index, const char *key, const EntryData &data) {
  uint32_t size = static_cast<uint32_t>(std::strlen(key)) + kEntryOverhead;
  uint32_t hash = keyHashOf(index, key);
  clearLastKey(index);
  for (bool split = false;; split = true) {
    uint32_t leafPage;
    if (!walk(index, hash, &leafPage)) return kDbNoSpace;
    PageRef page;
    if (leafPage == kNoPage) {
      leafPage = takeFreePage(index->file, kBucketPage, index->indexNumber, "VORN_dbInsert1", &page);
      if (leafPage == kNoPage || !setNode(index, index->path[index->depth], {0, leafPage})) return kDbNoSpace;
    } else if (!page.read(index->file, leafPage, kBucketPage, index->indexNumber, "VORN_dbInsert")) {
      return kDbNoSpace;
    }
    if (split ? hasRoomAfterSplit(page.image, size) : hasRoomFor(page.image, size)) {
      appendEntry(page.image, key, data);
      page.markDirty();
      return kDbOk;
    }
    if (!hasOverflowLinks(page.image) && static_cast<uint32_t>(index->depth) <= index->scheme.keyBits) {
      page.release();
      int code = splitLeaf(index, leafPage);
      if (code == kDbOk) continue;
      if (code != kDbNoNode) return code;
    }
    page.release();
    return insertIntoOverflow(index, leafPage, key, data, size);
  }
}

}  // namespace vorn
