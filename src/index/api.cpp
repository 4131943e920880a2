// The exported C functions of the disk index: the header block of a file,
// opening, flushing, closing and removing sequences, the operations on
// their keys, their settings, and the texts of the family's codes.  The
// queries are in query/api.cpp.
#include "frame/codes.h"
#include "frame/export.h"
#include "index/header_block.h"
#include "index/insert_cache.h"
#include "index/key_bucket.h"
#include "index/open_close.h"
#include "index/operations.h"
#include "vorn/index.h"

namespace vorn {
namespace {

// Puts a plain C interface over the index functions: typically a call checks its path or handle,
// hands its arguments on and returns the code it gets back. A handle comes from VORN_dbOpen and is
// given up through VORN_dbClose, VORN_dbAbandon or a successful VORN_dbRemove. Between those calls
// isIndexHandle guards the operations on keys and buffers, while the two user hash functions test
// only for null. The table of code texts serves VORN_dbQueryCodeEnum alone.
constexpr CodeText kCodeTexts[] = {VORN_DB_CODES(VORN_CODE_TEXT)};

}  // namespace
}  // namespace vorn

using namespace vorn;

VORN_API int32_t VORN_dbIsValidFile(const char *path, const char *creator) {
  if (path == nullptr) return 0;
  // A null creator is passed on as an empty text, so isIndexFileOf gets a string in either case.
  return isIndexFileOf(path, creator == nullptr ? "" : creator) ? 1 : 0;
}

VORN_API int32_t VORN_dbGetMetadata(const char *path, char *destination, int32_t length) {
  if (path == nullptr) return kDbNotFound;
  return readMetadata(path, destination, length);
}

VORN_API int32_t VORN_dbSetMetadata(const char *path, const char *text) {
  if (path == nullptr) return kDbNotFound;
  return writeMetadata(path, text);
}

VORN_API VORN_Index *VORN_dbOpen(const char *name, char keyType, char keyLength, int32_t *returnCode,
                                 int16_t bufferCount, int16_t initialPages, int16_t extensionPages,
                                 const char *const *catalogueText, const char *creator, int32_t accessMode) {
  FileCreation creation = {0, initialPages, extensionPages, keyType, keyLength};
  int code;
  Index *index = openIndex(name, creation, bufferCount, catalogueText, creator == nullptr ? "" : creator, accessMode,
                           &code);
  // The code is collected in a local variable first, so a caller that does not want it may pass a
  // null returnCode.
  if (returnCode != nullptr) *returnCode = code;
  return index;
}

VORN_API int32_t VORN_dbFlush(VORN_Index *index) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return flushHandle(index);
}

VORN_API int32_t VORN_dbClose(VORN_Index **handle) {
  if (handle == nullptr) return kDbBadHandle;
  // The caller's variable is cleared before the handle is checked, so it is null afterwards even
  // when the result is kDbBadHandle or closeIndex reports an error.
  Index *index = *handle;
  *handle = nullptr;
  if (!isIndexHandle(index)) return kDbBadHandle;
  return closeIndex(index);
}

VORN_API int32_t VORN_dbAbandon(VORN_Index **handle) {
  if (handle == nullptr) return kDbBadHandle;
  Index *index = *handle;
  *handle = nullptr;
  if (!isIndexHandle(index)) return kDbBadHandle;
  // abandonIndex gives no code, so an accepted handle yields kDbOk here.
  abandonIndex(index);
  return kDbOk;
}

VORN_API int32_t VORN_dbRemove(VORN_Index **handle) {
  if (handle == nullptr || !isIndexHandle(*handle)) return kDbBadHandle;
  Index *index = *handle;
  // A sequence that is still in use through another opening is not removed; the caller keeps its
  // handle.
  if (index->useCount > 1) return kDbBadHandle;
  int code = dropSequence(index);
  // When the drop fails the handle is left in place and still open, unlike in VORN_dbClose, which
  // clears it first.
  if (code != kDbOk) return code;
  *handle = nullptr;
  return closeIndex(index);
}

VORN_API int32_t VORN_dbSetDurability(VORN_Index *index, int32_t level) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  if (level < VORN_DB_DURABLE_NONE || level > VORN_DB_DURABLE_SYNC) return kDbBadParameter;
  // The level is stored in the file structure and not in the handle, so it holds for whatever else
  // works through that same structure.
  index->file->durability = level;
  return kDbOk;
}

VORN_API int32_t VORN_dbSetBufferPages(VORN_Index *index, int32_t pages) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return setBufferPages(index, pages);
}

VORN_API VORN_Index *VORN_dbSetUserHashFunc(VORN_Index *index, VORN_UserHashFn function, int32_t argument) {
  if (index == nullptr) return nullptr;
  index->scheme.userHash = function;
  index->scheme.userArgument = argument;
  return index;
}

VORN_API void VORN_dbGetUserHashFunc(VORN_Index *index, VORN_UserHashFn *function, int32_t *argument) {
  if (index == nullptr) return;
  // Either output may be null when the caller wants only the other one; with a null index both
  // stay untouched.
  if (function != nullptr) *function = index->scheme.userHash;
  if (argument != nullptr) *argument = index->scheme.userArgument;
}

VORN_API int32_t VORN_dbInsert(VORN_Index *index, const char *key, uint32_t pointer, int16_t mode) {
  // This test comes before the handle check, so a null or empty key gives kDbOk and inserts
  // nothing, even with a bad handle.
  if (key == nullptr || key[0] == '\0') return kDbOk;
  if (!isIndexHandle(index)) return kDbBadHandle;
  return insertKey(index, key, pointer, mode);
}

VORN_API int32_t VORN_dbInsertGroup(VORN_Index *index, const char *key, const uint32_t *pointers) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return insertGroup(index, key, pointers);
}

VORN_API int32_t VORN_dbDelete(VORN_Index *index, const char *key, uint32_t pointer) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return deletePointer(index, key, pointer);
}

VORN_API int32_t VORN_dbDeleteAll(VORN_Index *index, const char *key) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return deleteKey(index, key);
}

VORN_API int32_t VORN_dbFindMatch(VORN_Index *index, const char *pattern) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return startMatch(index, pattern);
}

VORN_API int32_t VORN_dbNextMatch(VORN_Index *index, char *out) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return nextMatch(index, out);
}

// The index argument is ignored: the limit goes to setRelationLimit without a handle and so is not
// a setting of one index.
VORN_API int32_t VORN_dbSetNumRecords(VORN_Index *, int32_t records) { return setRelationLimit(records); }

VORN_API int32_t VORN_dbSetInsertCacheSize(VORN_Index *index, int32_t size) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return resizeInsertCache(index, size);
}

VORN_API int32_t VORN_dbFlushInsertCache(VORN_Index *index) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return flushInsertCache(index);
}

VORN_API int32_t VORN_dbKeyBucket(VORN_Index *index, const char *key, uint32_t *page) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  // After this test keyBucket can rely on having both a key and a place for the page number.
  if (key == nullptr || page == nullptr) return kDbDuplicate;
  return keyBucket(index, key, page);
}

VORN_API void VORN_dbQueryCodeEnum(int32_t code, char *buffer) {
  // No length goes along with buffer, so the caller must provide room for whatever writeCodeText
  // puts there.
  writeCodeText(buffer, codeTextOf(kCodeTexts, code));
}
