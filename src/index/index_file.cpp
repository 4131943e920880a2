// Index files as a whole: creation, opening and closing, the free-page list
// with its extension, and the flush write-out in page order.
#include "index/index_file.h"

#include <algorithm>
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "index/header_block.h"
#include "index/key_hash.h"
#include "index/relation.h"
#include "index/return_codes.h"
#include "index/tree_directory.h"

namespace vorn {
namespace {

bool writeWholePage(void *stream, const uint8_t *image) { return cbFwrite(image, kPageSize, 1, stream) == 1; }

void initPageHeader(uint8_t *image, uint32_t number, PageType type, int indexNumber) {
  std::memset(image, 0, kPageSize);
  put32(image + kPageNumberOffset, number);
  image[kIndexNumberOffset] = static_cast<uint8_t>(indexNumber);
  image[kPageTypeOffset] = type;
}

void initFreePage(uint8_t *image, uint32_t number, uint32_t next) {
  initPageHeader(image, number, kFreePage, 0);
  setNextPage(image, next);
}

// Writes free pages first .. last, chained in ascending order.
bool writeFreePages(void *stream, uint32_t first, uint32_t last) {
  uint8_t image[kPageSize];
  for (uint32_t page = first; page <= last; ++page) {
    initFreePage(image, page, page == last ? 0 : page + 1);
    if (!writeWholePage(stream, image)) return false;
  }
  return true;
}

int writeNewFile(void *stream, const FileCreation &creation, const char *creator) {
  if (!writeNewHeaderBlock(stream, creator)) return kDbNoSpace;
  uint8_t image[kPageSize];
  initPageHeader(image, 0, kDirectoryPage, 0);
  put32(image + kDirFirstFreeOffset, 2);
  put32(image + kDirLastPageOffset, static_cast<uint32_t>(creation.initialPages - 1));
  put16(image + kDirExtensionOffset, static_cast<uint16_t>(creation.extensionPages));
  put16(image + kDirSequenceCountOffset, 1);
  put32(image + kDirRootsOffset + 4 * creation.indexNumber, 1);
  if (!writeWholePage(stream, image)) return kDbNoSpace;
  initRootPage(image, 1, creation.indexNumber, keyTypeCode(creation.keyType), keyBitsOf(creation.keyLength));
  if (!writeWholePage(stream, image)) return kDbNoSpace;
  if (!writeFreePages(stream, 2, static_cast<uint32_t>(creation.initialPages - 1))) return kDbNoSpace;
  return cbFflush(stream) == 0 ? kDbOk : kDbNoSpace;
}

// Opens the file for update, making a new index file when there is none.
// A file that exists is never truncated, even when it could not be opened
// for update a moment ago: "ab" makes a missing file without touching one
// that is there, and only an empty file gets the new contents.
int createIndexFile(FileControl *file, const FileCreation &creation, const char *creator,
                    bool *created) {
  if (creation.initialPages < kMinFilePages || creation.extensionPages < kMinFilePages ||
      !keyLettersValid(creation.keyType, creation.keyLength))
    return kDbBadParameter;
  void *probe = cbFopen(file->fileName, "ab");
  if (probe == nullptr) {
    msgPrintShort("Index file %s cannot be created, OpenFile.  Check the folder and its permissions", file->fileName);
    return kDbNoSpace;
  }
  cbFclose(probe);
  file->stream = cbFopen(file->fileName, "r+b");
  if (file->stream == nullptr) {
    msgPrintShort("Index file %s cannot be opened for update, OpenFile", file->fileName);
    return kDbBadParameter;
  }
  if (cbFgetc(file->stream) != -1) return kDbOk;
  cbRewind(file->stream);
  *created = true;
  int code = writeNewFile(file->stream, creation, creator);
  if (code != kDbOk) msgPrintShort("Invalid write, new file %s.  Check for available disk space", file->fileName);
  return code;
}

// Checks what every later page request relies on.
bool directoryIsSound(const uint8_t *dir) {
  uint32_t last = dirLastPage(dir);
  if (pageNumberOf(dir) != 0 || pageTypeOf(dir) != kDirectoryPage) return false;
  if (last < 1 || last > kMaxPageNumber || dirFirstFree(dir) > last) return false;
  if (dirExtension(dir) == 0 || dirSequenceCount(dir) > kMaxSequences) return false;
  for (int number = 0; number < kMaxSequences; ++number)
    if (dirRoot(dir, number) > last) return false;
  return true;
}

int readDirectory(FileControl *file, bool created) {
  HeaderBlock header;
  if (!created && (!readHeaderBlock(file->stream, &header) || !headerIsValid(header))) {
    msgPrintShort("Index file %s has no valid header block", file->fileName);
    return kDbNotFound;
  }
  if (cbFseek(file->stream, static_cast<int32_t>(kPageSize), 0) != 0 ||
      cbFread(file->directory, kPageSize, 1, file->stream) != 1) {
    msgPrintShort("Invalid read, directory of %s", file->fileName);
    return kDbNotFound;
  }
  if (!directoryIsSound(file->directory)) {
    pageDamaged(0, "directory fields out of range", file->fileName);
    return kDbNotFound;
  }
  return kDbOk;
}

bool allocateBuffers(FileControl *file, int bufferCount) {
  file->hashSize = 16;
  while (file->hashSize < static_cast<uint32_t>(bufferCount)) file->hashSize *= 2;
  file->buffers = allocZeroed<uint8_t>(static_cast<size_t>(bufferCount) * kPageSize);
  file->control = allocZeroed<BufferControl>(bufferCount);
  file->flushItems = allocZeroed<FlushItem>(bufferCount + kMaxSequences + 1);
  file->hashHeads = allocZeroed<int16_t>(file->hashSize);
  if (file->buffers == nullptr || file->control == nullptr || file->flushItems == nullptr ||
      file->hashHeads == nullptr)
    return false;
  for (uint32_t chain = 0; chain < file->hashSize; ++chain) file->hashHeads[chain] = -1;
  for (int buffer = 0; buffer < bufferCount; ++buffer) {
    file->control[buffer].page = kEmptyBuffer;
    file->control[buffer].next = static_cast<int16_t>(buffer + 1 < bufferCount ? buffer + 1 : -1);
    file->control[buffer].previous = static_cast<int16_t>(buffer - 1);
    file->control[buffer].hashNext = -1;
  }
  file->bufferCount = static_cast<int16_t>(bufferCount);
  file->lruHead = 0;
  file->mruTail = file->previousMru = static_cast<int16_t>(bufferCount - 1);
  return true;
}

void freeBuffers(FileControl *file) {
  cbFree(file->buffers);
  cbFree(file->control);
  cbFree(file->flushItems);
  cbFree(file->hashHeads);
  file->buffers = nullptr;
  file->control = nullptr;
  file->flushItems = nullptr;
  file->hashHeads = nullptr;
  file->bufferCount = 0;
}

// Appends the directory's extension count of free pages to the file.
bool extendFile(FileControl *file) {
  if (!isWritable(file)) {
    msgPrintShort("Index open for write (ExtendFile)");
    return false;
  }
  uint32_t last = lastPageOf(file);
  uint32_t first = last + 1;
  uint32_t newLast = last + dirExtension(file->directory);
  if (newLast > kMaxPageNumber ||
      cbFseek(file->stream, static_cast<int32_t>((first + 1) * kPageSize), 0) != 0) {
    msgPrintShort("Invalid seek page %u, ExtendFile.  Check for available disk space", first);
    return false;
  }
  if (!writeFreePages(file->stream, first, newLast)) {
    msgPrintShort("Invalid write, pages %u to %u, ExtendFile.  Check for available disk space", first, newLast);
    return false;
  }
  put32(file->directory + kDirLastPageOffset, newLast);
  put32(file->directory + kDirFirstFreeOffset, first);
  file->directoryDirty = 1;
  return true;
}

bool byPage(const FlushItem &a, const FlushItem &b) { return a.page < b.page; }

}  // namespace

int openIndexFile(FileControl *file, int32_t accessMode, int bufferCount, const FileCreation &creation,
                  const char *creator) {
  if (bufferCount < kMinBuffers) return kDbBadParameter;
  bool created = false;
  file->stream = cbFopen(file->fileName, accessMode == 1 ? "r+b" : "rb");
  int code = kDbOk;
  if (file->stream == nullptr) {
    if (accessMode != 1) {
      msgPrintShort("Index file %s cannot be opened", file->fileName);
      return kDbNotFound;
    }
    code = createIndexFile(file, creation, creator, &created);
  }
  if (code == kDbOk) code = readDirectory(file, created);
  if (code == kDbOk && !allocateBuffers(file, bufferCount)) {
    msgPrintShort("No memory for the page buffers of %s", file->fileName);
    code = kDbBadHandle;
  }
  if (code != kDbOk) {
    closeIndexFile(file);
    return code;
  }
  file->accessMode = accessMode;
  file->directoryDirty = 0;
  file->writeCount = file->physicalReads = file->writeRequests = file->readRequests = 0;
  return created ? kDbFileCreated : kDbOk;
}

void closeIndexFile(FileControl *file) {
  if (file->stream != nullptr) cbFclose(file->stream);
  file->stream = nullptr;
  freeBuffers(file);
}

uint32_t takeFreePage(FileControl *file, PageType type, int indexNumber, const char *caller, PageRef *page) {
  if (dirFirstFree(file->directory) == kNoPage && !extendFile(file)) return kNoPage;
  uint32_t first = dirFirstFree(file->directory);
  if (!page->readAny(file, first, "FreePage")) return kNoPage;
  if (pageTypeOf(page->image) != kFreePage) {
    msgPrintShort("Page request is not free, FreePage %u, Caller = %s.  Check for available disk space.", first,
                  caller);
    page->release();
    return kNoPage;
  }
  put32(file->directory + kDirFirstFreeOffset, nextPageOf(page->image));
  file->directoryDirty = 1;
  initPageHeader(page->image, first, type, indexNumber);
  if (type == kRelationPage) initRelationPage(page->image, first);
  page->markDirty();
  return first;
}

void returnPage(FileControl *file, PageRef *page, const char *caller) {
  uint8_t *image = page->image;
  if (pageNumberOf(image) != page->number) {
    msgPrintShort("Page mismatch in ReturnPage from %s; Request %u, buff = %u.  Check for available disk space.",
                  caller, page->number, pageNumberOf(image));
    return;
  }
  setNextPage(image, dirFirstFree(file->directory));
  setPreviousPage(image, kNoPage);
  image[kPageTypeOffset] = kFreePage;
  image[kIndexNumberOffset] = 0;
  put32(file->directory + kDirFirstFreeOffset, page->number);
  file->directoryDirty = 1;
  page->markDirty();
}

int flushIndexFile(FileControl *file, const RootImage *roots, int rootCount) {
  FlushItem *items = file->flushItems;
  int count = 0;
  if (file->directoryDirty) items[count++] = {0, file->directory, &file->directoryDirty};
  for (int root = 0; root < rootCount; ++root)
    if (*roots[root].dirty) items[count++] = roots[root];
  for (int buffer = 0; buffer < file->bufferCount; ++buffer)
    if (file->control[buffer].dirty)
      items[count++] = {file->control[buffer].page, file->buffers + static_cast<size_t>(buffer) * kPageSize,
                        &file->control[buffer].dirty};
  if (count == 0) return kDbOk;
  std::sort(items, items + count, byPage);
  int code = kDbOk;
  for (int item = 0; item < count; ++item) {
    uint32_t page = items[item].page;
    if (cbFseek(file->stream, static_cast<int32_t>((page + 1) * kPageSize), 0) != 0) {
      msgPrintShort("Invalid seek page %u, VORN_dbFlush.  Check for available disk space", page);
      code = kDbNoSpace;
      continue;
    }
    if (pageNumberOf(items[item].image) != page) {
      msgPrintShort("Page mismatch, VORN_dbFlush, BufCtl = %u, Buf = %u.  Check for available disk space", page,
                    pageNumberOf(items[item].image));
      code = kDbNoSpace;
      continue;
    }
    if (!isWritable(file) || !writeWholePage(file->stream, items[item].image)) {
      msgPrintShort("Invalid write, page %u, VORN_dbFlush.  Check for available disk space", page);
      code = kDbNoSpace;
      continue;
    }
    *items[item].dirty = 0;
  }
  ++file->writeCount;
  if (cbFflush(file->stream) != 0) {
    msgPrintShort("Invalid flush, VORN_dbFlush.  Check for available disk space");
    code = kDbNoSpace;
  }
  return code;
}

}  // namespace vorn
