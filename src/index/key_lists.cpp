// Adding and removing one key's pointers: direct to relation, relation to
// bitmap and back, relation to direct, with the tail cache that lets
// appends start at the end of a relation or at the last bitmap page.
#include "index/key_lists.h"

#include <cstring>

#include "frame/text.h"
#include "index/bitmap.h"
#include "index/bucket.h"
#include "index/relation.h"

namespace vorn {

int32_t relationLimit = kDefaultRelationLimit;

namespace {

CellRef firstCellOf(const EntryData &data) { return {data.value, data.cell}; }

// The key of the found entry as it is stored.  The tail cache knows
// entries by it: a search ignores case, so the text searched for may
// differ from it.
bool storedKeyOf(Index *index, char *key) {
  PageRef page;
  BucketEntry entry;
  if (!page.read(index->file, index->found.page, kBucketPage, index->indexNumber, "FindEntry") ||
      !readEntry(page.image, index->found.offset, &entry, "FindEntry"))
    return false;
  copyText(key, kMaxKeyLength + 1, entry.key);
  return true;
}

int addToDirect(Index *index, const char *key, uint32_t pointer) {
  uint32_t held = index->found.data.value;
  if (held == pointer) return kDbDuplicate;
  tailDrop(&index->tails, key);
  CellRef first;
  if (newRelation(index, held, pointer, &first) != kDbOk) return kDbNoSpace;
  int code = updateFoundEntry(index, {first.page, kRelationEntry, first.index});
  if (code != kDbOk) releaseRelation(index, first);
  return code;
}

// Turns the found relation into a bitmap; the tail cache follows it.
int convertToBitmap(Index *index, const char *key) {
  CellRef first = firstCellOf(index->found.data);
  uint32_t firstPage;
  BitmapPlace last;
  if (relationToBitmap(index, first, index->found.page, &firstPage, &last) != kDbOk) return kDbNoSpace;
  if (updateFoundEntry(index, {firstPage, kBitmapEntry, 0}) != kDbOk) {
    releaseBitmap(index, firstPage);
    return kDbNoSpace;
  }
  releaseRelation(index, first);
  TailNode *node = tailCreate(&index->tails, key, kBitmapEntry);
  if (node != nullptr) {
    node->bitmapPage = last.page;
    node->segment = last.segment;
  }
  return kDbOk;
}

// Appends pointer to the found relation.  The whole relation is searched
// for the pointer unless it lies above the relation's highest pointer.
// Short keys measure the relation by an estimate that starts at 4 and
// grows by one at every insert under the key since the open, long keys by
// their exact count.
int addToRelation(Index *index, const char *key, uint32_t pointer) {
  TailNode *node = tailFind(&index->tails, key, kRelationEntry);
  TailNode uncached = {};  // stands in when no node can be had
  if (node == nullptr || pointer <= node->highest) {
    RelationScan scan;
    if (scanRelation(index, firstCellOf(index->found.data), pointer, &scan) != kDbOk) return kDbNoSpace;
    if (node == nullptr) {
      node = tailCreate(&index->tails, key, kRelationEntry);
      if (node == nullptr) node = &uncached;
      node->size = isShortKey(index) ? kFirstEstimate : scan.count;
      node->highest = scan.highest;
    }
    node->cellPage = scan.last.page;
    node->cellIndex = scan.last.index;
    if (scan.found) {
      if (isShortKey(index)) ++node->size;
      return kDbDuplicate;
    }
  }
  CellRef last = {node->cellPage, node->cellIndex};
  if (appendToRelation(index, &last, pointer) != kDbOk) {
    tailDrop(&index->tails, key);
    return kDbNoSpace;
  }
  node->cellPage = last.page;
  node->cellIndex = last.index;
  if (pointer > node->highest) node->highest = pointer;
  int64_t size = isShortKey(index) ? node->size++ : ++node->size;
  if (size <= relationLimit) return kDbOk;
  return convertToBitmap(index, key);
}

int addToBitmap(Index *index, const char *key, uint32_t pointer) {
  TailNode *node = tailFind(&index->tails, key, kBitmapEntry);
  if (node == nullptr) node = tailCreate(&index->tails, key, kBitmapEntry);
  BitmapPlace place = {0, 0};
  if (node != nullptr) place = {node->bitmapPage, node->segment};
  int code = insertIntoBitmap(index, index->found.data.value, pointer, &place);
  if (node != nullptr) {
    node->bitmapPage = place.page;
    node->segment = place.segment;
  }
  return code;
}

int removeFromRelation(Index *index, uint32_t pointer) {
  uint32_t remaining = 0;
  int code = deleteFromRelation(index, firstCellOf(index->found.data), pointer, &remaining);
  if (code != kDbRelationDiscarded) return code;
  return remaining == 0 ? deleteFoundEntry(index) : updateFoundEntry(index, {remaining, kDirectEntry, 0});
}

int removeFromBitmap(Index *index, uint32_t pointer) {
  uint32_t firstPage = index->found.data.value;
  int code = deleteFromBitmap(index, firstPage, pointer);
  if (code != kDbBitmaskConverted) return code;
  EntryData data;
  if (bitmapToEntry(index, firstPage, &data) != kDbOk) return kDbNoSpace;
  code = data.value == 0 ? deleteFoundEntry(index) : updateFoundEntry(index, data);
  if (code != kDbOk) {
    if (data.kind == kRelationEntry) releaseRelation(index, firstCellOf(data));
    return code;
  }
  releaseBitmap(index, firstPage);
  return kDbBitmaskConverted;
}

}  // namespace

int insertPointer(Index *index, const char *key, uint32_t pointer, int mode) {
  if (pointer == 0 || key[0] == '\0' || std::strlen(key) > static_cast<size_t>(kMaxKeyLength)) return kDbDuplicate;
  switch (findEntry(index, SearchMode::kExact, key)) {
    case Search::kFailed:
      return kDbNoSpace;
    case Search::kFound:
      return mode == 1 ? kDbKeyExists : addPointer(index, pointer);
    case Search::kAbsent:
      break;
  }
  tailDrop(&index->tails, key);
  return insertEntry(index, key, {pointer, kDirectEntry, 0});
}

int addPointer(Index *index, uint32_t pointer) {
  char key[kMaxKeyLength + 1];
  if (!storedKeyOf(index, key)) return kDbNoSpace;
  switch (index->found.data.kind) {
    case kDirectEntry:
      return addToDirect(index, key, pointer);
    case kRelationEntry:
      return addToRelation(index, key, pointer);
    default:
      return addToBitmap(index, key, pointer);
  }
}

int removePointer(Index *index, uint32_t pointer) {
  char key[kMaxKeyLength + 1];
  if (!storedKeyOf(index, key)) return kDbNoSpace;
  tailDrop(&index->tails, key);
  switch (index->found.data.kind) {
    case kDirectEntry:
      return index->found.data.value == pointer ? deleteFoundEntry(index) : kDbPointerNotFound;
    case kRelationEntry:
      return removeFromRelation(index, pointer);
    default:
      return removeFromBitmap(index, pointer);
  }
}

int removeKey(Index *index) {
  char key[kMaxKeyLength + 1];
  if (!storedKeyOf(index, key)) return kDbNoSpace;
  tailDrop(&index->tails, key);
  EntryData data = index->found.data;
  int code = deleteFoundEntry(index);
  if (code != kDbOk) return code;
  if (data.kind == kRelationEntry) return releaseRelation(index, firstCellOf(data));
  if (data.kind == kBitmapEntry) return releaseBitmap(index, data.value);
  return kDbOk;
}

}  // namespace vorn
