// Bucket pages: the key entries they hold, a cursor over a bucket chain,
// the search for a key, and adding and removing entries with the splits
// and fuses of the tree directory that they cause.
#ifndef VORN_INDEX_BUCKET_H
#define VORN_INDEX_BUCKET_H

#include <cstdint>

#include "index/index_handle.h"

namespace vorn {

// One entry of a bucket page; key points into the page image.
struct BucketEntry {
  uint32_t offset;
  uint32_t size;
  const char *key;
  EntryData data;
};

inline bool hasOverflowLinks(const uint8_t *page) {
  return nextPageOf(page) != kNoPage || previousPageOf(page) != kNoPage;
}

// Reads the entry at offset: null, or what is wrong when it does not fit
// the page's used bytes or its fields are out of range.
const char *parseEntry(const uint8_t *page, uint32_t offset, BucketEntry *entry);
// The same with a message naming the fault; false after it.
bool readEntry(const uint8_t *page, uint32_t offset, BucketEntry *entry, const char *caller);
void writeEntryData(uint8_t *page, uint32_t offset, const EntryData &data);

// Walks the entries of a bucket page and its overflow chain.
class EntryCursor {
 public:
  bool start(Index *index, uint32_t page, uint32_t offset, const char *caller);
  // The next entry, or false at the end of the chain or when a page is
  // damaged (then failed is set).
  bool next(BucketEntry *entry);

  PageRef page;
  bool failed = false;

 private:
  Index *index_ = nullptr;
  uint32_t offset_ = 0;
  uint32_t steps_ = 0;
  const char *caller_ = nullptr;
};

// Whether stored's key part equals pattern's (case-sensitive).
bool keyPartMatches(const char *stored, const char *pattern);

enum class SearchMode { kKeyPart = 0, kExact = 1 };
enum class Search { kFound, kAbsent, kFailed };

// Looks key up; the entry found (or the key's bucket page) is left in
// index->found, with the walk's path in index->path.
Search findEntry(Index *index, SearchMode mode, const char *key);
// Writes new data into the entry that the last search found.
int updateFoundEntry(Index *index, const EntryData &data);

// Adds an entry for a key that the last search did not find: 0 or 9.
int insertEntry(Index *index, const char *key, const EntryData &data);
// Removes the entry that the last search found: 0 or 9.
int deleteFoundEntry(Index *index);

void clearLastKey(Index *index);
// Entries of page moved or the page left the chain: a match position there ends.
void bucketPageChanged(Index *index, uint32_t page);

}  // namespace vorn

#endif
