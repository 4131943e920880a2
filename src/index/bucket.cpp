// Bucket entries, the chain cursor and the search for a key.
#include "index/bucket.h"

#include <cstring>

#include "frame/text.h"
#include "index/relation.h"
#include "index/tree_directory.h"

namespace vorn {

bool readEntry(const uint8_t *page, uint32_t offset, BucketEntry *entry, const char *caller) {
  uint32_t end = entriesEnd(page);
  const char *key = reinterpret_cast<const char *>(page + offset);
  const void *nul = std::memchr(key, '\0', end > offset ? end - offset : 0);
  uint32_t length = nul == nullptr ? 0 : static_cast<uint32_t>(static_cast<const char *>(nul) - key);
  if (nul == nullptr || length == 0 || length > static_cast<uint32_t>(kMaxKeyLength) ||
      offset + length + kEntryOverhead > end)
    return pageDamaged(pageNumberOf(page), "key entry out of bounds", caller);
  const uint8_t *data = page + offset + length + 1;
  entry->offset = offset;
  entry->size = length + kEntryOverhead;
  entry->key = key;
  entry->data = entryDataAt(data);
  bool sound = (entry->data.kind == kDirectEntry && entry->data.value != 0) ||
               (entry->data.kind == kRelationEntry && entry->data.cell < kCellsPerPage) ||
               entry->data.kind == kBitmapEntry;
  return sound || pageDamaged(pageNumberOf(page), "key entry of unknown kind", caller);
}

void writeEntryData(uint8_t *page, uint32_t offset, const EntryData &data) {
  setEntryData(page + offset + std::strlen(reinterpret_cast<char *>(page + offset)) + 1, data);
}

bool EntryCursor::start(Index *index, uint32_t page, uint32_t offset, const char *caller) {
  index_ = index;
  caller_ = caller;
  offset_ = offset;
  steps_ = 0;
  failed = !this->page.read(index->file, page, kBucketPage, index->indexNumber, caller);
  return !failed;
}

bool EntryCursor::next(BucketEntry *entry) {
  while (!failed && page.image != nullptr) {
    uint8_t *image = page.image;
    if (offset_ < entriesEnd(image) && image[offset_] != 0) {
      failed = !readEntry(image, offset_, entry, caller_);
      if (failed) return false;
      offset_ += entry->size;
      return true;
    }
    uint32_t next = nextPageOf(image);
    if (next == kNoPage) return false;
    if (++steps_ > lastPageOf(index_->file)) {
      failed = true;
      return pageDamaged(page.number, "overflow chain loops", caller_);
    }
    offset_ = kEntriesStart;
    failed = !page.read(index_->file, next, kBucketPage, index_->indexNumber, caller_);
  }
  return false;
}

bool keyPartMatches(const char *stored, const char *pattern) {
  for (size_t i = 0;; ++i) {
    char s = stored[i];
    char p = pattern[i];
    if (s == '\\') return p == '\\' || p == '\0';
    if (p == '\\' || s != p) return false;
    if (s == '\0') return true;
  }
}

void clearLastKey(Index *index) { index->lastKey.key[0] = '\0'; }

void bucketPageChanged(Index *index, uint32_t page) {
  if (index->match.page == page) index->match.ended = 1;
}

namespace {

bool lastKeyHit(Index *index, const char *key, uint32_t hash) {
  LastKeyCache &last = index->lastKey;
  if (last.key[0] == '\0' || last.hash != hash || strCmpNoCase(last.key, key) != 0) return false;
  PageRef page;
  BucketEntry entry;
  if (!page.read(index->file, last.page, kBucketPage, index->indexNumber, "FindEntry") ||
      last.offset >= entriesEnd(page.image) || !readEntry(page.image, last.offset, &entry, "FindEntry") ||
      strCmpNoCase(entry.key, key) != 0) {
    clearLastKey(index);
    return false;
  }
  index->found = {last.page, last.offset, hash, entry.data};
  return true;
}

}  // namespace

Search findEntry(Index *index, SearchMode mode, const char *key) {
  uint32_t hash = keyHashOf(index, key);
  if (mode == SearchMode::kExact && lastKeyHit(index, key, hash)) return Search::kFound;
  uint32_t leafPage;
  if (!walk(index, hash, &leafPage)) return Search::kFailed;
  index->found = {leafPage, 0, hash, {0, 0, 0}};
  if (leafPage == kNoPage) return Search::kAbsent;
  EntryCursor cursor;
  cursor.start(index, leafPage, kEntriesStart, "FindEntry");
  BucketEntry entry;
  while (cursor.next(&entry)) {
    bool matches = mode == SearchMode::kExact ? strCmpNoCase(entry.key, key) == 0 : keyPartMatches(entry.key, key);
    if (!matches) continue;
    index->found = {cursor.page.number, static_cast<uint16_t>(entry.offset), hash, entry.data};
    clearLastKey(index);
    if (mode == SearchMode::kExact) {
      copyText(index->lastKey.key, sizeof index->lastKey.key, entry.key);
      index->lastKey.hash = hash;
      index->lastKey.page = cursor.page.number;
      index->lastKey.offset = static_cast<uint16_t>(entry.offset);
    }
    return Search::kFound;
  }
  return cursor.failed ? Search::kFailed : Search::kAbsent;
}

int updateFoundEntry(Index *index, const EntryData &data) {
  PageRef page;
  BucketEntry entry;
  if (!page.read(index->file, index->found.page, kBucketPage, index->indexNumber, "UpdateEntry") ||
      !readEntry(page.image, index->found.offset, &entry, "UpdateEntry"))
    return kDbNoSpace;
  writeEntryData(page.image, entry.offset, data);
  page.markDirty();
  index->found.data = data;
  return kDbOk;
}

}  // namespace vorn
