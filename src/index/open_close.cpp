// Opening a sequence by its catalogue name (creating its file or the
// sequence itself when missing), flushing, closing and removing it.
#include <cstring>

#include "frame/memory.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "index/catalogue.h"
#include "index/insert_cache.h"
#include "index/open_close.h"
#include "index/segment_stack.h"
#include "index/tree_directory.h"

namespace vorn {
namespace {

// Adds sequence `number` to an open file: its root page and directory slot.
int newSequence(FileControl *file, int number, char keyType, char keyLength) {
  // Creating a sequence changes the file, so a read-only file is refused here, before any page is
  // taken or the directory touched.
  if (!isWritable(file)) {
    msgPrintShort("Read/write access on index create\n");
    return kDbNotFound;
  }
  if (!keyLettersValid(keyType, keyLength)) return kDbBadParameter;
  PageRef page;
  // The root page is taken before the sequence count and the root slot change, so a failure here
  // leaves both as they were.
  uint32_t root = takeFreePage(file, kNodePage, number, "OpenFile", &page);
  if (root == kNoPage) return kDbNoSpace;
  initRootPage(page.image, root, number, keyTypeCode(keyType), keyBitsOf(keyLength));
  page.markDirty();
  setDirSequenceCount(file->directory, static_cast<uint16_t>(dirSequenceCount(file->directory) + 1));
  setDirRoot(file->directory, number, root);
  file->directoryDirty = 1;
  return kDbSequenceCreated;
}

// Reads the sequence's root page into the handle; the pool keeps no copy.
bool loadRootPage(Index *index) {
  PageRef page;
  if (!page.read(index->file, index->rootPage, kNodePage, index->indexNumber, "dbOpen")) return false;
  // From here on index->root is the working copy, the one that flushHandle passes on for writing.
  // The pool's copy is dropped so that the two cannot drift apart.
  std::memcpy(index->root, page.image, kPageSize);
  page.release();
  dropPage(index->file, index->rootPage);
  uint32_t keyType = rootKeyType(index->root);
  uint32_t keyBits = rootKeyBits(index->root);
  // Key types outside kPhoneticKey to kFoldedPhoneticKey, and key sizes other than the two known
  // ones, are treated as page damage before the scheme is filled from them.
  if (keyType < kPhoneticKey || keyType > kFoldedPhoneticKey || (keyBits != kShortKeyBits && keyBits != kLongKeyBits))
    return pageDamaged(index->rootPage, "unknown key type or length", "dbOpen");
  index->scheme = {keyType, keyBits, nullptr, 0};
  return readTreeDirectory(index);
}

// Also takes handles that are only partly built: newHandle calls it when the tail cache or the
// root page fails, with the remaining fields still zero from allocZeroed. It writes nothing to the
// file, so a flush has to come first if changes are to be kept.
void freeHandle(Index *index) {
  tailCacheDestroy(&index->tails);
  releaseSegmentStack(index);
  releaseInsertCache(index);
  releaseNodeMirror(index);
  // The tag is wiped before the memory goes back, so the freed block no longer carries "ICB".
  std::memset(index->tag, 0, sizeof index->tag);
  cbFree(index);
}

Index *newHandle(CatalogueEntry *entry, int *code) {
  Index *index = allocZeroed<Index>();
  if (index == nullptr || !tailCacheInit(&index->tails)) {
    if (index != nullptr) freeHandle(index);
    msgPrintShort("No memory for the handle of index %s\n", entry->name);
    *code = kDbBadHandle;
    return nullptr;
  }
  std::memcpy(index->tag, "ICB", 4);
  index->entry = entry;
  index->file = entry->file;
  index->indexNumber = entry->number;
  index->rootPage = dirRoot(entry->file->directory, entry->number);
  // Both searches start as ended, so nextMatch called before startMatch returns kDbBadHandle
  // instead of reading from an unset position.
  index->query.ended = 1;
  index->match.ended = 1;
  index->useCount = 1;
  // Needs file, indexNumber and rootPage, which are set above.
  if (!loadRootPage(index)) {
    freeHandle(index);
    *code = kDbNotFound;
    return nullptr;
  }
  return index;
}

Index *openSequence(const char *name, char keyType, char keyLength, int bufferCount, const FileCreation &creation,
                    int32_t accessMode, int *code) {
  CatalogueEntry *entry = name == nullptr ? nullptr : findCatalogueEntry(name);
  if (entry == nullptr) {
    msgPrintShort("Index %s is not in the cross reference\n", name == nullptr ? "(no name)" : name);
    *code = kDbNotFound;
    return nullptr;
  }
  // A sequence has one handle however often it is opened. A repeated open only raises useCount;
  // its key type, access mode and buffer count have no effect.
  if (entry->open) {
    ++entry->handle->useCount;
    *code = kDbOk;
    return entry->handle;
  }
  FileControl *file = entry->file;
  // Remembered because the failure path below may close the file only if this call opened it;
  // otherwise other sequences are still using it.
  bool opensFile = file->openCount == 0;
  *code = kDbOk;
  if (opensFile) {
    FileCreation forEntry = creation;
    forEntry.indexNumber = entry->number;
    *code = openIndexFile(file, accessMode, bufferCount, forEntry, creatorName);
    if (*code != kDbOk && *code != kDbFileCreated) return nullptr;
    if (*code == kDbFileCreated) creatorName[0] = '\0';
  }
  // An empty root slot means the file lacks this sequence. The code of newSequence then replaces
  // the one from opening the file, so kDbFileCreated reaches the caller only if the slot was
  // already filled.
  if (dirRoot(file->directory, entry->number) == kNoPage) *code = newSequence(file, entry->number, keyType, keyLength);
  Index *index = nullptr;
  // Relies on the numeric order of the codes: those above kDbSequenceCreated count as failures and
  // no handle is built.
  if (*code <= kDbSequenceCreated) index = newHandle(entry, code);
  if (index == nullptr) {
    if (opensFile) closeIndexFile(file);
    return nullptr;
  }
  // Counts open sequences, not uses of a handle: the early return for a shared handle does not
  // pass here, and closeHandle takes one off per handle.
  ++file->openCount;
  entry->open = 1;
  entry->handle = index;
  if (*code == kDbSequenceCreated) {
    // loadRootPage has dropped the pool's copy of the new root, so the handle's image must be
    // marked dirty for the flush to write it.
    index->rootDirty = 1;
    flushHandle(index);
  }
  return index;
}

// Entry and file are copied out first because the handle is gone after freeHandle. The entry is
// cleared before anySequenceOpen is asked, and the catalogue goes last since the entry belongs to
// it.
void closeHandle(Index *index) {
  CatalogueEntry *entry = index->entry;
  FileControl *file = index->file;
  freeHandle(index);
  entry->handle = nullptr;
  entry->open = 0;
  if (--file->openCount == 0) closeIndexFile(file);
  if (!anySequenceOpen()) unloadCatalogue();
}

// Every page of the file can be read: nothing is freed from a file whose
// pages cannot all be checked.
bool allPagesReadable(FileControl *file) {
  for (uint32_t page = 1; page <= lastPageOf(file); ++page)
    if (requestPage(file, page, "VORN_dbRemove") == nullptr) return false;
  return true;
}

// Puts every page of the handle's sequence back on the free list.
bool returnSequencePages(Index *index) {
  FileControl *file = index->file;
  for (uint32_t number = 1; number <= lastPageOf(file); ++number) {
    PageRef page;
    if (!page.readAny(file, number, "VORN_dbRemove")) return false;
    // Selects by the index number in the page header, so nodes, buckets, relations and bitmaps of
    // the sequence all go, its root included. Pages already free are passed over.
    if (pageTypeOf(page.image) != kFreePage && indexNumberOf(page.image) == index->indexNumber)
      returnPage(file, &page, "VORN_dbRemove");
  }
  return true;
}

// The other open sequences of the file hold their root pages in their
// handles; the copies that a walk over every page brought into the pool
// would be stale when such a sequence is opened again.
void dropOtherRoots(Index *index) {
  for (int entry = 0; entry < catalogue.entryCount; ++entry) {
    Index *open = catalogue.entries[entry].handle;
    // The handle's own root page is left alone: the walk may just have turned it into a free page,
    // and that pool copy is then the current one.
    if (open != nullptr && open != index && open->file == index->file) dropPage(index->file, open->rootPage);
  }
}

}  // namespace

bool refusesWrites(Index *index, const char *operation) {
  if (isWritable(index->file)) return false;
  msgPrintShort("Index open for write (%s)\n", operation);
  return true;
}

int flushHandle(Index *index) {
  if (index->file->abandoned) {
    msgPrintShort("Index file %s: its changes were abandoned; close it and open it again\n", index->file->fileName);
    return kDbNoSpace;
  }
  // Comes before the roots are gathered, since inserting the cached triples can change pages and
  // roots that this flush has to write.
  int code = flushInsertCache(index);
  RootImage roots[kMaxSequences];
  int rootCount = 0;
  for (int entry = 0; entry < catalogue.entryCount; ++entry) {
    Index *open = catalogue.entries[entry].handle;
    if (open != nullptr && open->file == index->file)
      roots[rootCount++] = {open->rootPage, open->root, &open->rootDirty};
  }
  int written = flushIndexFile(index->file, roots, rootCount);
  // A failed write takes precedence over the cache's code. Of the cache's codes only kDbBadHandle
  // and kDbNoSpace are passed on; a kDbDuplicate from a cached triple, for example, ends as kDbOk.
  return written != kDbOk ? written : code == kDbBadHandle || code == kDbNoSpace ? code : kDbOk;
}

Index *openIndex(const char *name, const FileCreation &creation, int bufferCount, const char *const *catalogueText,
                 const char *creator, int32_t accessMode, int *code) {
  copyText(creatorName, sizeof creatorName, creator);
  if (!catalogue.loaded) {
    *code = loadCatalogue(catalogueText);
    if (*code != kDbOk) return nullptr;
  }
  Index *index = openSequence(name, creation.keyType, creation.keyLength, bufferCount, creation, accessMode, code);
  // A failed open must not leave the catalogue loaded when no sequence uses it.
  if (index == nullptr && !anySequenceOpen()) unloadCatalogue();
  return index;
}

int closeIndex(Index *index) {
  // With two uses the first close only lowers the count to 1; nothing is flushed until the second.
  if (--index->useCount > 0) return kDbOk;
  int code = flushHandle(index);
  // The handle is freed even when the flush failed, so the returned code is the caller's only sign
  // of it.
  closeHandle(index);
  return code;
}

void abandonIndex(Index *index) {
  // Set before the count is checked, so flushHandle refuses every handle of this file even while
  // this one stays in use.
  index->file->abandoned = 1;
  if (--index->useCount > 0) return;
  closeHandle(index);
}

int dropSequence(Index *index) {
  if (refusesWrites(index, "VORN_dbRemove")) return kDbNoSpace;
  FileControl *file = index->file;
  int code = flushHandle(index);
  if (code != kDbOk) return code;
  bool returned = allPagesReadable(file) && returnSequencePages(index);
  // Runs even when the walk failed, because the pages read up to then may already include other
  // sequences' roots.
  dropOtherRoots(index);
  if (!returned) return kDbNoSpace;
  // With the slot empty, the next open of this name creates the sequence afresh.
  setDirRoot(file->directory, index->indexNumber, kNoPage);
  uint16_t sequences = dirSequenceCount(file->directory);
  // The guard keeps a count of 0 from wrapping round to 65535.
  if (sequences > 0) setDirSequenceCount(file->directory, static_cast<uint16_t>(sequences - 1));
  file->directoryDirty = 1;
  // The root page is now on the free list; clearing the flag keeps the flush in closeIndex from
  // writing the old root image over it.
  index->rootDirty = 0;
  return kDbOk;
}

}  // namespace vorn
