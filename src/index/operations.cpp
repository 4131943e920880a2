// The operations on the keys of an open sequence: insert, group insert,
// delete, delete all, match search, the relation limit and the number of
// page buffers.
#include <cstring>

#include "frame/messages.h"
#include "frame/text.h"
#include "index/bucket.h"
#include "index/insert_cache.h"
#include "index/key_lists.h"
#include "index/open_close.h"
#include "index/operations.h"

namespace vorn {
namespace {

bool keyFits(const char *key, int limit) {
  // The limit is inclusive: with 83, a key of 83 bytes fits and one of 84 does not.
  return key != nullptr && key[0] != '\0' && std::strlen(key) <= static_cast<size_t>(limit);
}

// A null pointer and an empty or overlong key share the code of a pointer
// already stored; the message tells them apart.
constexpr const char *kLongKey = "key of more than 83 characters";
// The message spells the number out, so a change of kMaxKeyLength has to stop the build until the
// text is changed too.
static_assert(kMaxKeyLength == 83, "kLongKey names the longest key");

int refusedInsert(const char *what, const char *operation) {
  msgPrintShort("Invalid %s, %s: nothing inserted\n", what, operation);
  return kDbDuplicate;
}

// Cached triples are inserted before any other operation, so that it sees them.
int settleCache(Index *index) {
  int code = flushInsertCache(index);
  // These two codes concern a triple cached by an earlier insert, not the operation now starting,
  // so they do not stop it. Other failures do.
  return code == kDbKeyExists || code == kDbDuplicate ? kDbOk : code;
}

// Finds key exactly for a change: 0 with the entry found, else the code.
int findForChange(Index *index, const char *key, const char *operation) {
  // On success index->found holds the entry, which removePointer and removeKey then work on. The
  // cache is settled first because its inserts can move entries and would make an earlier find
  // stale.
  int code = settleCache(index);
  if (code != kDbOk) return code;
  if (refusesWrites(index, operation)) return kDbNoSpace;
  // insertPointer refuses such keys, so the answer is "not found" without a search.
  if (!keyFits(key, kMaxKeyLength)) return kDbKeyNotFound;
  switch (findEntry(index, SearchMode::kExact, key)) {
    case Search::kFound:
      return kDbOk;
    case Search::kAbsent:
      return kDbKeyNotFound;
    default:
      return kDbNoSpace;
  }
}

const char *payloadOf(const char *key) {
  // Splits at the first backslash: "AB\12\3" gives "12\3". The result points into key and lives no
  // longer than it does.
  const char *backslash = std::strchr(key, '\\');
  return backslash == nullptr ? "" : backslash + 1;
}

}  // namespace

int insertKey(Index *index, const char *key, uint32_t pointer, int16_t mode) {
  if (refusesWrites(index, "VORN_dbInsert")) return kDbNoSpace;
  if (pointer == 0) return refusedInsert("record pointer 0", "VORN_dbInsert");
  if (!keyFits(key, kMaxKeyLength)) return refusedInsert(kLongKey, "VORN_dbInsert");
  if (index->cache.capacity >= 1 && index->cache.items != nullptr) return cacheInsert(index, key, pointer, mode);
  return insertPointer(index, key, pointer, mode);
}

int insertGroup(Index *index, const char *key, const uint32_t *pointers) {
  if (key == nullptr || key[0] == '\0' || pointers == nullptr)
    return refusedInsert("empty key or no pointer list", "VORN_dbInsertGroup");
  if (refusesWrites(index, "VORN_dbInsertGroup")) return kDbNoSpace;
  int code = settleCache(index);
  // The length is checked only when there is something to insert, so an overlong key with an empty
  // list still returns kDbOk.
  if (code == kDbOk && *pointers != 0 && !keyFits(key, kMaxKeyLength))
    return refusedInsert(kLongKey, "VORN_dbInsertGroup");
  // Mode 2 lets an existing key take further pointers, which mode 1 would refuse. The loop stops
  // at the first code other than kDbOk and keeps what went in before: for 7, 9, 9, 12, 0 under a
  // new key, 7 and 9 are stored, the second 9 returns kDbDuplicate and 12 is not tried.
  for (const uint32_t *pointer = pointers; code == kDbOk && *pointer != 0; ++pointer)
    code = insertPointer(index, key, *pointer, 2);
  return code;
}

int deletePointer(Index *index, const char *key, uint32_t pointer) {
  int code = findForChange(index, key, "VORN_dbDelete");
  if (code != kDbOk) return code;
  if (pointer == 0) return kDbKeyNotFound;
  return removePointer(index, pointer);
}

int deleteKey(Index *index, const char *key) {
  int code = findForChange(index, key, "VORN_dbDeleteAll");
  return code != kDbOk ? code : removeKey(index);
}

int startMatch(Index *index, const char *pattern) {
  int code = settleCache(index);
  if (code != kDbOk) return code;
  // The failing returns come before the match state is touched, so an earlier match can still be
  // continued.
  if (pattern == nullptr || std::strlen(pattern) > static_cast<size_t>(kMaxPatternLength)) return kDbNotFound;
  switch (findEntry(index, SearchMode::kKeyPart, pattern)) {
    case Search::kAbsent:
      return kDbNotFound;
    case Search::kFailed:
      return kDbNoSpace;
    case Search::kFound:
      break;
  }
  MatchState &match = index->match;
  match.ended = 0;
  // Saves the position of the found entry itself, not the one after it, so the first nextMatch
  // reads it again and returns it.
  match.page = index->found.page;
  match.offset = index->found.offset;
  copyText(match.pattern, sizeof match.pattern, pattern);
  return kDbOk;
}

int nextMatch(Index *index, char *out) {
  MatchState &match = index->match;
  if (match.ended) return kDbBadHandle;
  EntryCursor cursor;
  cursor.start(index, match.page, match.offset, "VORN_dbNextMatch");
  BucketEntry entry;
  while (cursor.next(&entry)) {
    if (!keyPartMatches(entry.key, match.pattern)) continue;
    // out needs room for kMaxKeyLength + 1 bytes. With a null out the match still moves on.
    if (out != nullptr) copyText(out, kMaxKeyLength + 1, payloadOf(entry.key));
    match.page = cursor.page.number;
    // The next call resumes just behind this entry: offset 40 and size 20 give 60. The page is
    // taken from the cursor, which may have moved on from the starting page.
    match.offset = static_cast<uint16_t>(entry.offset + entry.size);
    return kDbOk;
  }
  // The end is reported once, as -1 or kDbNoSpace; later calls return kDbBadHandle until
  // startMatch finds a key again.
  match.ended = 1;
  return cursor.failed ? kDbNoSpace : -1;
}

int setBufferPages(Index *index, int32_t pages) {
  if (pages < kMinBuffers || pages > kMaxBuffers) return kDbBadParameter;
  if (growBufferPool(index->file, pages)) return kDbOk;
  msgPrintShort("No memory for %d page buffers of %s\n", pages, index->file->fileName);
  return kDbBadHandle;
}

int32_t setRelationLimit(int32_t records) {
  // Whole division: 3200 records give 100, the default, and fewer than 32 give 0. The limit is
  // shared by all open sequences, and addToRelation compares against it after each append, so a
  // lower limit converts an existing relation only when a pointer is next added to it.
  relationLimit = records / 32;
  return relationLimit;
}

}  // namespace vorn
