// Index files as a whole: creation, opening and closing, the free-page list
// with its extension, and the flush write-out in page order.
#include "index/index_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "index/header_block.h"
#include "index/journal.h"
#include "index/key_hash.h"
#include "index/relation.h"
#include "index/return_codes.h"
#include "index/tree_directory.h"

namespace vorn {
namespace {

bool writeWholePage(void *stream, const uint8_t *image) { return cbFwrite(image, kPageSize, 1, stream) == 1; }

// The sequence number is 0 because a free page belongs to no sequence.
void initFreePage(uint8_t *image, uint32_t number, uint32_t next) {
  initPageHeader(image, number, kFreePage, 0);
  setNextPage(image, next);
}

// Writes free pages first .. last, chained in ascending order.
bool writeFreePages(void *stream, uint32_t first, uint32_t last) {
  // Pages go out from the stream's current position, so the caller must already stand at page
  // first. For 2 to 9 the links are 2 to 3, 3 to 4 and so on, and page 9 gets 0, which ends the
  // list.
  uint8_t image[kPageSize];
  for (uint32_t page = first; page <= last; ++page) {
    initFreePage(image, page, page == last ? 0 : page + 1);
    if (!writeWholePage(stream, image)) return false;
  }
  return true;
}

// Everything is written front to back with no seek in between, so the order of the writes is the
// layout of the file. With 10 initial pages: header block, page 0 the directory, page 1 the root
// of the first sequence, pages 2 to 9 free. The directory's entries for first free page 2, last
// page 9 and root 1 must agree with that order.
int writeNewFile(void *stream, const FileCreation &creation, const char *creator) {
  if (!writeNewHeaderBlock(stream, creator)) return kDbNoSpace;
  uint8_t image[kPageSize];
  initPageHeader(image, 0, kDirectoryPage, 0);
  setDirFirstFree(image, 2);
  setDirLastPage(image, static_cast<uint32_t>(creation.initialPages - 1));
  setDirExtension(image, static_cast<uint16_t>(creation.extensionPages));
  setDirSequenceCount(image, 1);
  setDirRoot(image, creation.indexNumber, 1);
  if (!writeWholePage(stream, image)) return kDbNoSpace;
  initRootPage(image, 1, creation.indexNumber, keyTypeCode(creation.keyType), keyBitsOf(creation.keyLength));
  if (!writeWholePage(stream, image)) return kDbNoSpace;
  if (!writeFreePages(stream, 2, static_cast<uint32_t>(creation.initialPages - 1))) return kDbNoSpace;
  return cbFflush(stream) == 0 ? kDbOk : kDbNoSpace;
}

// The minimum of 10 initial pages guarantees that page 2, which writeNewFile names as the first
// free page, exists.
bool creationIsValid(const FileCreation &creation) {
  return creation.initialPages >= kMinFilePages && creation.extensionPages >= kMinFilePages &&
         keyLettersValid(creation.keyType, creation.keyLength);
}

enum LockMode : int32_t { kUnlock = 0, kSharedLock = 1, kExclusiveLock = 2 };

// On failure the stream stays open and locked stays as it was; closeIndexFile then closes the
// stream without giving up a lock that was not obtained.
int lockFile(FileControl *file, LockMode mode) {
  if (cbLock(file->stream, mode) != 0) {
    msgPrint("Index file %s is in use by another process\n", file->fileName);
    return kDbInUse;
  }
  file->locked = 1;
  return kDbOk;
}

// Returns the code as well as reporting, so that a check can fail in a single return statement.
int fileDamaged(const FileControl *file, const char *problem) {
  msgPrint("Index file %s is damaged: %s.  Restore it from a copy or build it anew\n", file->fileName, problem);
  return kDbNotFound;
}

enum class Contents { kNone, kSome, kUnreadable };

// A file that is empty or holds no more than the start of a header block,
// as a first write that was cut short leaves it, has no contents.
Contents contentsOf(void *stream) {
  // One byte more than a header block is requested: a full read proves that something follows the
  // block, while a file of exactly one page comes back short and is judged by its first bytes.
  uint8_t start[kPageSize + 1];
  cbRewind(stream);
  size_t length = cbFread(start, 1, sizeof start, stream);
  if (length == sizeof start) return Contents::kSome;
  // A short read without end of file is a read error. It must not pass for an empty file, or
  // openForUpdate would write new contents over it.
  if (cbFeof(stream) == 0) return Contents::kUnreadable;
  uint8_t written[8];
  setHeaderStart(written);
  // Only the bytes that exist are compared, at most 8. A 5-byte file must match the first 5 bytes
  // of a header start, and an empty file compares equal over 0 bytes, so it counts as kNone.
  return std::memcmp(start, written, std::min(length, sizeof written)) == 0 ? Contents::kNone : Contents::kSome;
}

int makeNewContents(FileControl *file, const FileCreation &creation, const char *creator, bool resumed) {
  if (!creationIsValid(creation)) return kDbBadParameter;
  // The journal has to record the creation before the first byte of the new file is written; if it
  // cannot, nothing is written.
  if (!journalCreation(file, resumed)) return kDbNoSpace;
  int code = writeNewFile(file->stream, creation, creator);
  if (code == kDbOk) return commitJournal(file);
  msgPrintShort("Invalid write, new file %s.  Check for available disk space\n", file->fileName);
  return code;
}

// Closes and deletes a file whose new contents could not be completed.
void discardNewFile(FileControl *file) {
  // The stream is closed before the removal because some systems refuse to delete an open file.
  // The journal goes last, so an interruption in between cannot leave a half-made index file
  // without its journal.
  closeIndexFile(file);
  cbRemove(file->fileName);
  discardJournal(file);
}

// Opens the file for update and locks it, making a new index file when
// there is none.  A file with contents is never truncated, even when it
// could not be opened for update a moment ago: "ab" makes a missing file
// without touching one that is there.  A journal is rolled back first.
int openForUpdate(FileControl *file, const FileCreation &creation, const char *creator, bool *created) {
  file->stream = cbFopen(file->fileName, "r+b");
  if (file->stream == nullptr) {
    // Checked before the "ab" open, so that bad parameters do not leave an empty file behind.
    if (!creationIsValid(creation)) return kDbBadParameter;
    void *probe = cbFopen(file->fileName, "ab");
    if (probe == nullptr) {
      msgPrintShort("Index file %s cannot be created, OpenFile.  Check the folder and its permissions\n", file->fileName);
      return kDbNoSpace;
    }
    cbFclose(probe);
    // Opened again because a stream in append mode puts every write at the end of the file,
    // whereas pages are written at their own offsets.
    file->stream = cbFopen(file->fileName, "r+b");
    if (file->stream == nullptr) {
      msgPrintShort("Index file %s cannot be opened for update, OpenFile\n", file->fileName);
      return kDbBadParameter;
    }
  }
  // The lock comes before the look at the contents: two processes that both find the file missing
  // cannot both fill it, as the second is turned away here.
  int code = lockFile(file, kExclusiveLock);
  if (code != kDbOk) return code;
  Contents contents = contentsOf(file->stream);
  if (contents == Contents::kUnreadable) return fileDamaged(file, "it cannot be read");
  bool needsNewContents = contents == Contents::kNone;
  // Recovery can itself ask for new contents, although the file holds some; makeNewContents is
  // then told so through resumed. A failed recovery returns below without deleting the file.
  if (!needsNewContents) code = recoverJournal(file, &needsNewContents);
  if (code != kDbOk || !needsNewContents) return code;
  *created = true;
  code = makeNewContents(file, creation, creator, contents == Contents::kSome);
  if (code != kDbOk) discardNewFile(file);
  return code;
}

int openReadOnly(FileControl *file) {
  file->stream = cbFopen(file->fileName, "rb");
  if (file->stream == nullptr) {
    msgPrintShort("Index file %s cannot be opened\n", file->fileName);
    return kDbNotFound;
  }
  int code = lockFile(file, kSharedLock);
  if (code != kDbOk) return code;
  // Rolling a journal back means writing to the file, which this stream cannot do, so the open is
  // refused instead.
  if (!journalNeedsRecovery(file)) return kDbOk;
  msgPrint("Index file %s has a journal: open it for update once to recover it\n", file->fileName);
  return kDbNeedsRecovery;
}

// Checks what every later page request relies on: the problem found, or null.
const char *directoryProblem(const uint8_t *dir, char *text, size_t size) {
  // The result is either a literal or text itself, so the caller's buffer must live as long as the
  // message is used.
  uint32_t last = dirLastPage(dir);
  if (pageNumberOf(dir) != 0 || pageTypeOf(dir) != kDirectoryPage) return "page 0 is not a directory page";
  // The last page is at least 1, since page 0 is the directory and page 1 the first root in a new
  // file.
  if (last < 1 || last > kMaxPageNumber) {
    std::snprintf(text, size, "the directory's last page %u is out of range", last);
    return text;
  }
  if (dirExtension(dir) == 0) return "the directory's extension count is 0";
  if (dirSequenceCount(dir) > kMaxSequences) return "the directory counts more sequences than a file holds";
  // All kMaxSequences slots are checked, not just as many as the directory counts; a slot holding
  // 0 passes.
  for (int number = 0; number < kMaxSequences; ++number) {
    if (dirRoot(dir, number) > last) {
      std::snprintf(text, size, "the root page %u of sequence %d lies beyond the last page %u", dirRoot(dir, number),
                    number, last);
      return text;
    }
  }
  return nullptr;
}

bool readPageStart(void *stream, uint32_t page, uint8_t *bytes, size_t length) {
  return seekToPage(stream, page) && cbFread(bytes, length, 1, stream) == 1;
}

// The file must hold every page up to the directory's last one.
const char *lengthProblem(FileControl *file, char *text, size_t size) {
  uint8_t page[kPageSize];
  // A seek past the end of a file can succeed, so only reading the last page in full proves the
  // length.
  if (readPageStart(file->stream, lastPageOf(file), page, kPageSize)) return nullptr;
  std::snprintf(text, size, "the file ends before page %u, the last page of its directory", lastPageOf(file));
  return text;
}

// Walks the free list, each page in range and free, with no loop.
const char *freeListProblem(FileControl *file, char *text, size_t size) {
  uint32_t last = lastPageOf(file);
  // Page 0 cannot be on the list, as 0 ends it, so at most last different pages can. With last
  // page 9, a link still followed after nine steps must lead to a page already seen.
  uint32_t steps = 0;
  for (uint32_t page = dirFirstFree(file->directory); page != kNoPage; ++steps) {
    uint8_t header[kPageHeaderSize];
    if (page > last) {
      std::snprintf(text, size, "free-list page %u lies beyond the last page %u", page, last);
    } else if (steps >= last) {
      std::snprintf(text, size, "the free list loops at page %u", page);
    } else if (!readPageStart(file->stream, page, header, sizeof header) || pageNumberOf(header) != page ||
               pageTypeOf(header) != kFreePage) {
      std::snprintf(text, size, "page %u on the free list is not a free page", page);
    } else {
      // The sole way on to the next page; the other branches have filled text and fall through to
      // the return.
      page = nextPageOf(header);
      continue;
    }
    return text;
  }
  return nullptr;
}

int readDirectory(FileControl *file, bool created) {
  HeaderBlock header;
  // A file just created skips this check, having had its header block written moments ago, but its
  // directory is still read and checked like any other.
  if (!created && (!readHeaderBlock(file->stream, &header) || !headerIsValid(header)))
    return fileDamaged(file, "its header block is not that of an index file");
  if (!readPageStart(file->stream, 0, file->directory, kPageSize))
    return fileDamaged(file, "it ends before its directory page");
  char text[160];
  const char *problem = directoryProblem(file->directory, text, sizeof text);
  // The order matters: the length and free-list checks rely on a last page that directoryProblem
  // has found to be in range.
  if (problem == nullptr) problem = lengthProblem(file, text, sizeof text);
  if (problem == nullptr) problem = freeListProblem(file, text, sizeof text);
  return problem == nullptr ? kDbOk : fileDamaged(file, problem);
}

// Appends the directory's extension count of free pages to the file.
bool extendFile(FileControl *file) {
  if (!isWritable(file)) {
    msgPrintShort("Index open for write (ExtendFile)\n");
    return false;
  }
  // With last page 9 and an extension of 10, pages 10 to 19 are appended and 10 becomes the first
  // free page. That replaces the old list head, so this may run only when the free list is empty,
  // as in takeFreePage.
  uint32_t last = lastPageOf(file);
  uint32_t first = last + 1;
  uint32_t newLast = last + dirExtension(file->directory);
  if (newLast > kMaxPageNumber || !seekToPage(file->stream, first)) {
    msgPrintShort("Invalid seek page %u, ExtendFile.  Check for available disk space\n", first);
    return false;
  }
  if (!writeFreePages(file->stream, first, newLast) || cbFflush(file->stream) != 0) {
    msgPrintShort("Invalid write, pages %u to %u, ExtendFile.  Check for available disk space\n", first, newLast);
    return false;
  }
  // The directory changes only after the pages have been written and flushed; after a failure it
  // still describes the file as it was. The change itself reaches the file with the next flush.
  setDirLastPage(file->directory, newLast);
  setDirFirstFree(file->directory, first);
  file->directoryDirty = 1;
  return true;
}

bool byPage(const FlushItem &a, const FlushItem &b) { return a.page < b.page; }

int writeFlushItems(FileControl *file, FlushItem *items, int count) {
  if (count == 0) return kDbOk;
  int code = kDbOk;
  // A failure does not stop the loop: the remaining pages are still written, and the failed one
  // keeps its dirty flag, so the next flush tries it again.
  for (int item = 0; item < count; ++item) {
    uint32_t page = items[item].page;
    if (!seekToPage(file->stream, page)) {
      msgPrintShort("Invalid seek page %u, VORN_dbFlush.  Check for available disk space\n", page);
      code = kDbNoSpace;
      continue;
    }
    // An image that carries another page's number must not overwrite this page.
    if (pageNumberOf(items[item].image) != page) {
      msgPrintShort("Page mismatch, VORN_dbFlush, BufCtl = %u, Buf = %u.  Check for available disk space\n", page,
                    pageNumberOf(items[item].image));
      code = kDbNoSpace;
      continue;
    }
    if (!isWritable(file) || !writeWholePage(file->stream, items[item].image)) {
      msgPrintShort("Invalid write, page %u, VORN_dbFlush.  Check for available disk space\n", page);
      code = kDbNoSpace;
      continue;
    }
    *items[item].dirty = 0;
  }
  // Counts write-outs, not pages; an empty list has returned above and is not counted.
  ++file->writeCount;
  if (cbFflush(file->stream) != 0) code = kDbNoSpace;
  return code;
}

}  // namespace

bool seekToPage(void *stream, uint32_t page) { return cbFseek(stream, pageOffset(page), 0) == 0; }

int openIndexFile(FileControl *file, int32_t accessMode, int bufferCount, const FileCreation &creation,
                  const char *creator) {
  if (bufferCount < kMinBuffers) return kDbBadParameter;
  // Must precede any step that can fail, because the error path below runs closeJournal through
  // closeIndexFile.
  initJournal(file);
  bool created = false;
  int code = accessMode == 1 ? openForUpdate(file, creation, creator, &created) : openReadOnly(file);
  if (code == kDbOk) code = readDirectory(file, created);
  // Set whatever the code so far: the pool starts from no buffers, and growBufferPool brings it up
  // to the requested count.
  file->bufferCount = 0;
  if (code == kDbOk && !growBufferPool(file, bufferCount)) {
    msgPrintShort("No memory for the page buffers of %s\n", file->fileName);
    code = kDbBadHandle;
  }
  if (code != kDbOk) {
    closeIndexFile(file);
    return code;
  }
  markCommitted(file);
  // isWritable reads this field, so it answers for the present opening only from here on.
  file->accessMode = accessMode;
  file->directoryDirty = 0;
  file->writeCount = file->physicalReads = file->writeRequests = file->readRequests = 0;
  // kDbFileCreated is a success too: the file is open, and callers must not take every nonzero
  // code for a failure.
  return created ? kDbFileCreated : kDbOk;
}

// Also cleans up after an open that failed halfway, hence the tests for a stream and a lock. The
// lock is released while the stream it belongs to is still open. Dirty pages are not written, so a
// caller that wants to keep changes flushes first.
void closeIndexFile(FileControl *file) {
  closeJournal(file);
  if (file->stream != nullptr) {
    if (file->locked) cbLock(file->stream, kUnlock);
    cbFclose(file->stream);
  }
  file->stream = nullptr;
  file->locked = 0;
  file->abandoned = 0;
  freeBufferPool(file);
  file->bufferCount = 0;
  freeDigests(file);
}

// Takes the head of the list: with 7, 4 on it, the call returns 7 and 4 becomes the first free
// page. On success page still holds its pin and is marked dirty, ready for the caller to fill.
uint32_t takeFreePage(FileControl *file, PageType type, int indexNumber, const char *caller, PageRef *page) {
  if (dirFirstFree(file->directory) == kNoPage && !extendFile(file)) return kNoPage;
  uint32_t first = dirFirstFree(file->directory);
  if (!page->readAny(file, first, "FreePage")) return kNoPage;
  // Checked before the page is unlinked, so a list that leads to a page in use is left alone and
  // that page is not overwritten.
  if (pageTypeOf(page->image) != kFreePage) {
    msgPrintShort("Page request is not free, FreePage %u, Caller = %s.  Check for available disk space.\n", first,
                  caller);
    page->release();
    return kNoPage;
  }
  // The link is read before initPageHeader builds a new header over the one that holds it.
  setDirFirstFree(file->directory, nextPageOf(page->image));
  file->directoryDirty = 1;
  initPageHeader(page->image, first, type, indexNumber);
  if (type == kRelationPage) initRelationPage(page->image, first);
  page->markDirty();
  return first;
}

// The page becomes the new head of the list, so the next takeFreePage hands it out first: with 4
// as the first free page, returning 7 gives 7, 4. The pin stays with the caller's PageRef. On a
// mismatch neither the page nor the list changes, and the message is the only sign.
void returnPage(FileControl *file, PageRef *page, const char *caller) {
  uint8_t *image = page->image;
  if (pageNumberOf(image) != page->number) {
    msgPrintShort("Page mismatch in ReturnPage from %s; Request %u, buff = %u.  Check for available disk space.\n",
                  caller, page->number, pageNumberOf(image));
    return;
  }
  setNextPage(image, dirFirstFree(file->directory));
  setPreviousPage(image, kNoPage);
  setPageType(image, kFreePage);
  setIndexNumber(image, 0);
  setDirFirstFree(file->directory, page->number);
  file->directoryDirty = 1;
  page->markDirty();
}

int flushIndexFile(FileControl *file, const RootImage *roots, int rootCount) {
  FlushItem *items = file->flushItems;
  int count = 0;
  // The directory is page 0 and therefore comes first after the sort.
  if (file->directoryDirty) items[count++] = {0, file->directory, &file->directoryDirty};
  // Root images come with their own dirty flags and are listed beside the pool's buffers; clean
  // ones are left out.
  for (int root = 0; root < rootCount; ++root)
    if (*roots[root].dirty) items[count++] = roots[root];
  count += gatherDirtyBuffers(file, items + count);
  // With no page dirty, an active or in-place journal still has to reach commitJournal, since
  // dirty pages can also get into the file by eviction, ahead of a flush.
  if (count == 0 && !file->journal.active && !file->journal.inPlace) return kDbOk;
  std::sort(items, items + count, byPage);
  // The journal must be ready before any page is overwritten. If that fails, no page has been
  // written here and every dirty flag is still set.
  if (!journalBeforeOverwrite(file, items, count)) return kDbNoSpace;
  int code = writeFlushItems(file, items, count);
  // After a failed write the journal is not committed, so the changes do not count as complete.
  if (code != kDbOk || !isWritable(file)) return code;
  return commitJournal(file);
}

}  // namespace vorn
