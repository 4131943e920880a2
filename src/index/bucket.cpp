// Bucket entries, the chain cursor and the search for a key.
#include "index/bucket.h"

#include <cstring>

#include "frame/text.h"
#include "index/bucket_digest.h"
#include "index/relation.h"
#include "index/tree_directory.h"

namespace vorn {

// Finds keys in bucket pages and reads and rewrites the data of their entries. findEntry hashes
// the key, tries the position of the last exact hit, then walks the directory to a bucket page and
// searches its overflow chain. An exact search is shortened by a chain index or page digests, a
// key part search reads entry after entry through EntryCursor. The position found is left in
// index->found, and updateFoundEntry relies on it, so no entry may move between the two calls.
// Entries are checked by parseEntry before their fields are used.
const char *parseEntry(const uint8_t *page, uint32_t offset, BucketEntry *entry) {
  uint32_t end = entriesEnd(page);
  const char *key = reinterpret_cast<const char *>(page + offset);
  // The search for the NUL stops at the used bytes of the page. An offset at or past their end
  // gives a length of 0 instead of a wrapped one.
  const void *nul = std::memchr(key, '\0', end > offset ? end - offset : 0);
  uint32_t length = nul == nullptr ? 0 : static_cast<uint32_t>(static_cast<const char *>(nul) - key);
  if (nul == nullptr || length == 0 || length > static_cast<uint32_t>(kMaxKeyLength) ||
      offset + length + kEntryOverhead > end)
    return "key entry out of bounds";
  const uint8_t *data = page + offset + length + 1;
  entry->offset = offset;
  // The size covers the key and its fixed overhead, so offset + size is where the next entry
  // starts.
  entry->size = length + kEntryOverhead;
  entry->key = key;
  entry->data = entryDataAt(data);
  // A direct entry holds the pointer itself, which cannot be 0; a relation entry names a cell,
  // which must exist on a page.
  bool sound = (entry->data.kind == kDirectEntry && entry->data.value != 0) ||
               (entry->data.kind == kRelationEntry && entry->data.cell < kCellsPerPage) ||
               entry->data.kind == kBitmapEntry;
  return sound ? nullptr : "key entry of unknown kind";
}

bool readEntry(const uint8_t *page, uint32_t offset, BucketEntry *entry, const char *caller) {
  const char *problem = parseEntry(page, offset, entry);
  return problem == nullptr || pageDamaged(pageNumberOf(page), problem, caller);
}

void writeEntryData(uint8_t *page, uint32_t offset, const EntryData &data) {
  // strlen has no bound here, so the entry at offset must have passed readEntry before.
  setEntryData(page + offset + std::strlen(reinterpret_cast<char *>(page + offset)) + 1, data);
}

bool EntryCursor::start(Index *index, uint32_t page, uint32_t offset, const char *caller) {
  index_ = index;
  caller_ = caller;
  offset_ = offset;
  steps_ = 0;
  // The parameter page hides the member of the same name, hence this->page.
  failed = !this->page.read(index->file, page, kBucketPage, index->indexNumber, caller);
  return !failed;
}

bool EntryCursor::next(BucketEntry *entry) {
  while (!failed && page.image != nullptr) {
    uint8_t *image = page.image;
    // A zero byte where a key would begin also ends the entries, even before the end of the used
    // bytes.
    if (offset_ < entriesEnd(image) && image[offset_] != 0) {
      failed = !readEntry(image, offset_, entry, caller_);
      if (failed) return false;
      // The offset moves on before the return, so the next call continues behind this entry. The
      // key given out points into the current page and must not be used after the cursor leaves
      // it.
      offset_ += entry->size;
      return true;
    }
    uint32_t next = nextPageOf(image);
    // The end of the chain returns false with failed still false, which is how a caller tells it
    // from damage.
    if (next == kNoPage) return false;
    if (++steps_ > lastPageOf(index_->file)) {
      failed = true;
      return pageDamaged(page.number, "overflow chain loops", caller_);
    }
    // Only the first page can begin at another offset; overflow pages are read from their first
    // entry.
    offset_ = kEntriesStart;
    failed = !page.read(index_->file, next, kBucketPage, index_->indexNumber, caller_);
  }
  return false;
}

bool keyPartMatches(const char *stored, const char *pattern) {
  for (size_t i = 0;; ++i) {
    char s = stored[i];
    char p = pattern[i];
    // The key part ends at a backslash. Stored AB\1 matches the patterns AB and AB\2, but not A or
    // ABC.
    if (s == '\\') return p == '\\' || p == '\0';
    if (p == '\\' || s != p) return false;
    // Reached only when both texts end together: stored AB without a backslash matches AB but not
    // AB\1.
    if (s == '\0') return true;
  }
}

// An empty key marks the cache as unused, which lastKeyHit tests first.
void clearLastKey(Index *index) { index->lastKey.key[0] = '\0'; }

void bucketPageChanged(Index *index, uint32_t page) {
  // Only the match position is ended. The last key needs no care here, since lastKeyHit checks its
  // position against the page again.
  if (index->match.page == page) index->match.ended = 1;
}

namespace {

bool lastKeyHit(Index *index, const char *key, uint32_t hash) {
  LastKeyCache &last = index->lastKey;
  if (last.key[0] == '\0' || last.hash != hash || strCmpNoCase(last.key, key) != 0) return false;
  PageRef page;
  BucketEntry entry{};
  // The remembered position is only a hint, as entries may have moved since. It counts only if an
  // entry with this key still stands there; otherwise the cache is cleared and the full search
  // follows, also after a failed read.
  if (!page.read(index->file, last.page, kBucketPage, index->indexNumber, "FindEntry") ||
      last.offset >= entriesEnd(page.image) || !readEntry(page.image, last.offset, &entry, "FindEntry") ||
      strCmpNoCase(entry.key, key) != 0) {
    clearLastKey(index);
    return false;
  }
  // The data comes from the page just read, not from the cache. findEntry returns on this hit
  // without calling walk.
  index->found = {last.page, last.offset, hash, entry.data};
  return true;
}

}  // namespace

namespace {

void rememberFound(Index *index, uint32_t page, const BucketEntry &entry, uint32_t hash, SearchMode mode) {
  index->found = {page, static_cast<uint16_t>(entry.offset), hash, entry.data};
  clearLastKey(index);
  // Only an exact search fills the cache. A key part search leaves it empty, because its entry may
  // carry a longer key than the one asked for.
  if (mode != SearchMode::kExact) return;
  copyText(index->lastKey.key, sizeof index->lastKey.key, entry.key);
  index->lastKey.hash = hash;
  index->lastKey.page = page;
  index->lastKey.offset = static_cast<uint16_t>(entry.offset);
}

// The entries of one page, for key (compared without regard to case).
Search findInPage(const uint8_t *image, const char *key, BucketEntry *entry) {
  // The step uses entry->size, which the readEntry call in the loop body has just set.
  for (uint32_t offset = kEntriesStart; offset < entriesEnd(image) && image[offset] != 0; offset += entry->size) {
    if (!readEntry(image, offset, entry, "FindEntry")) return Search::kFailed;
    if (strCmpNoCase(entry->key, key) == 0) return Search::kFound;
  }
  return Search::kAbsent;
}

// The same through the page's digest: only entries of key's fingerprint are read.
Search findByDigest(const uint8_t *image, const BucketDigest *digest, uint16_t fingerprint, const char *key,
                    BucketEntry *entry) {
  const DigestEntries *entries = digest->entries;
  for (uint32_t n = 0; n < digest->count; ++n) {
    // The fingerprint only narrows the choice: different keys may share one, so the key itself is
    // still compared.
    if (entries->fingerprints[n] != fingerprint) continue;
    if (!readEntry(image, entries->offsets[n], entry, "FindEntry")) return Search::kFailed;
    if (strCmpNoCase(entry->key, key) == 0) return Search::kFound;
  }
  return Search::kAbsent;
}

// Where the index of a chain puts the keys of one fingerprint.  They are
// taken from it before any page is read, as a read may drop the index.
struct ChainCandidates {
  static constexpr uint32_t kMost = 8;
  uint32_t count;
  uint32_t pages[kMost];
  uint16_t offsets[kMost];
};

// False when the fingerprint has more keys than the candidates hold.
bool candidatesOf(const ChainLink *chain, uint16_t fingerprint, ChainCandidates *candidates) {
  candidates->count = 0;
  // Probing starts at the masked fingerprint and runs to the first empty slot, wrapping at the
  // end: with a mask of 15, slot 15 is followed by 0. The mask must be one less than a power of
  // two.
  for (uint32_t slot = fingerprint & chain->slotMask; chain->slots[slot].page != kNoPage;
       slot = (slot + 1) & chain->slotMask) {
    const ChainSlot &keyed = chain->slots[slot];
    if (keyed.fingerprint != fingerprint) continue;
    // A ninth key of the same fingerprint does not fit; findExact then falls back to going through
    // the chain page by page.
    if (candidates->count == ChainCandidates::kMost) return false;
    candidates->pages[candidates->count] = keyed.page;
    candidates->offsets[candidates->count++] = keyed.offset;
  }
  return true;
}

// The same through the candidates that the index of the chain gave.
Search findByChain(Index *index, const ChainCandidates &candidates, const char *key, uint32_t hash) {
  for (uint32_t n = 0; n < candidates.count; ++n) {
    PageRef ref;
    BucketEntry entry;
    if (!ref.read(index->file, candidates.pages[n], kBucketPage, index->indexNumber, "FindEntry") ||
        !readEntry(ref.image, candidates.offsets[n], &entry, "FindEntry"))
      return Search::kFailed;
    if (strCmpNoCase(entry.key, key) != 0) continue;
    rememberFound(index, ref.number, entry, hash, SearchMode::kExact);
    return Search::kFound;
  }
  // Absence is concluded without reading the rest of the chain, so the chain index must list every
  // key in it.
  return Search::kAbsent;
}

// The exact search along the chain from leafPage: a page whose digest
// shows no key of key's fingerprint is passed without being read.
Search findExact(Index *index, uint32_t leafPage, const char *key, uint32_t hash) {
  // Keys are compared without regard to case, so two spellings of one key need the same
  // fingerprint, or the entry would be passed over.
  uint16_t fingerprint = keyFingerprint(key);
  const ChainLink *chain = chainIndexOf(index, leafPage);
  ChainCandidates candidates;
  if (chain != nullptr && candidatesOf(chain, fingerprint, &candidates))
    return findByChain(index, candidates, key, hash);
  uint32_t steps = 0;
  for (uint32_t page = leafPage; page != kNoPage; ++steps) {
    // Pages passed by their digest count as steps too, so a loop made of digest links alone is
    // also caught.
    if (steps > lastPageOf(index->file)) {
      pageDamaged(page, "overflow chain loops", "FindEntry");
      return Search::kFailed;
    }
    const BucketDigest *digest = digestOf(index->file, page);
    if (digest != nullptr && !mayHold(digest, fingerprint)) {
      page = digest->next;
      continue;
    }
    PageRef ref;
    if (!ref.read(index->file, page, kBucketPage, index->indexNumber, "FindEntry")) return Search::kFailed;
    if (digest == nullptr) {
      keepDigest(index->file, ref.image);
      // Asked for again because there may still be no digest after keepDigest; the page is then
      // scanned entry by entry.
      digest = digestOf(index->file, page);
    }
    BucketEntry entry;
    Search search = digest != nullptr ? findByDigest(ref.image, digest, fingerprint, key, &entry)
                                      : findInPage(ref.image, key, &entry);
    if (search == Search::kFound) rememberFound(index, page, entry, hash, SearchMode::kExact);
    // Found and failed both end the search; only an absent key leads on to the next page.
    if (search != Search::kAbsent) return search;
    page = nextPageOf(ref.image);
  }
  return Search::kAbsent;
}

}  // namespace

Search findEntry(Index *index, SearchMode mode, const char *key) {
  uint32_t hash = keyHashOf(index, key);
  if (mode == SearchMode::kExact && lastKeyHit(index, key, hash)) return Search::kFound;
  uint32_t leafPage;
  if (!walk(index, hash, &leafPage)) return Search::kFailed;
  // Set before the search so that an absent key leaves its bucket page in found, with offset 0 and
  // empty data, for a following insertion.
  index->found = {leafPage, 0, hash, {0, 0, 0}};
  if (leafPage == kNoPage) return Search::kAbsent;
  if (mode == SearchMode::kExact) return findExact(index, leafPage, key, hash);
  EntryCursor cursor;
  // The result need not be tested: after a failed start next returns false at once, and failed is
  // looked at below the loop.
  cursor.start(index, leafPage, kEntriesStart, "FindEntry");
  BucketEntry entry;
  while (cursor.next(&entry)) {
    if (!keyPartMatches(entry.key, key)) continue;
    // The page is the cursor's current one, which may be an overflow page and not leafPage.
    rememberFound(index, cursor.page.number, entry, hash, mode);
    return Search::kFound;
  }
  return cursor.failed ? Search::kFailed : Search::kAbsent;
}

int updateFoundEntry(Index *index, const EntryData &data) {
  PageRef page;
  BucketEntry entry;
  // The entry is read again at the found position, which also makes sure that it is sound before
  // it is overwritten.
  if (!page.read(index->file, index->found.page, kBucketPage, index->indexNumber, "UpdateEntry") ||
      !readEntry(page.image, index->found.offset, &entry, "UpdateEntry"))
    return kDbNoSpace;
  writeEntryData(page.image, entry.offset, data);
  // Only the data of the entry changed. Its key, size and offset stay as they were, so no other
  // entry moves.
  page.markEntryDataDirty();
  // Keeps the search result in step with the page for callers that go on using found.
  index->found.data = data;
  return kDbOk;
}

}  // namespace vorn
