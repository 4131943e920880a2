// The pool of page buffers of an open index file: page requests with their
// least-recently-used order, the miss path that evicts and reads, pins and
// dirty marks.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "index/index_file.h"

namespace vorn {
namespace {

uint8_t *bufferImage(FileControl *file, int buffer) { return file->buffers + static_cast<size_t>(buffer) * kPageSize; }

int bufferOf(const FileControl *file, const uint8_t *image) {
  return static_cast<int>((image - file->buffers) / kPageSize);
}

int32_t *chainOf(FileControl *file, uint32_t page) { return &file->hashHeads[(page * 2654435761u) & (file->hashSize - 1)]; }

void hashIn(FileControl *file, int buffer) {
  int32_t *chain = chainOf(file, file->control[buffer].page);
  file->control[buffer].hashNext = *chain;
  *chain = buffer;
}

// Takes the buffer out of its chain and marks it empty.
void hashOut(FileControl *file, int buffer) {
  BufferControl *control = file->control;
  if (control[buffer].page == kEmptyBuffer) return;
  for (int32_t *link = chainOf(file, control[buffer].page); *link >= 0; link = &control[*link].hashNext) {
    if (*link == buffer) {
      *link = control[buffer].hashNext;
      break;
    }
  }
  control[buffer].page = kEmptyBuffer;
}

// Moves buffer to the most recently used end of the list.
void moveToTail(FileControl *file, int buffer) {
  if (buffer == file->mruTail) return;
  BufferControl *control = file->control;
  BufferControl &moved = control[buffer];
  if (moved.previous < 0) {
    file->lruHead = moved.next;
  } else {
    control[moved.previous].next = moved.next;
  }
  control[moved.next].previous = moved.previous;
  control[file->mruTail].next = buffer;
  moved.previous = file->mruTail;
  moved.next = -1;
  file->previousMru = file->mruTail;
  file->mruTail = buffer;
}

// The buffer that holds page, or -1.  The two most recently used buffers are
// tested first and keep their place; a buffer found elsewhere becomes the
// most recently used.  While the least recently used buffer is empty, it is
// the next victim whatever the order behind it, and a buffer found keeps
// its place: until the pool fills, buffers stand in the order of loading.
int findBuffer(FileControl *file, uint32_t page) {
  BufferControl *control = file->control;
  if (control[file->mruTail].page == page) return file->mruTail;
  if (control[file->previousMru].page == page) return file->previousMru;
  for (int buffer = *chainOf(file, page); buffer >= 0; buffer = control[buffer].hashNext) {
    if (control[buffer].page == page) {
      if (control[file->lruHead].page != kEmptyBuffer) moveToTail(file, buffer);
      return buffer;
    }
  }
  return -1;
}

// Writes a dirty victim out before its buffer is reused.  In read-only
// mode its changes are dropped.  When the victim's committed image must go
// to the journal first, the images of every dirty buffer go with it, so
// that the journal is settled once for many evictions.
bool writeVictim(FileControl *file, int buffer) {
  BufferControl &control = file->control[buffer];
  if (!isWritable(file)) {
    control.dirty = 0;
    dropDigest(file, control.page);
    return true;
  }
  const uint8_t *image = bufferImage(file, buffer);
  if (pageNumberOf(image) != control.page) {
    msgPrintShort("Page mismatch PhysIO, buffer %u, BufCtrl %u.  Check for available disk space\n",
                  pageNumberOf(image), control.page);
    return false;
  }
  if (pageNeedsJournal(file, control.page)) {
    int count = gatherDirtyBuffers(file, file->flushItems);
    if (!journalBeforeOverwrite(file, file->flushItems, count)) return false;
  }
  if (!seekToPage(file->stream, control.page)) {
    msgPrintShort("Invalid seek page %u, PhysIO.  Check for available disk space\n", control.page);
    return false;
  }
  // Flushed at once: page reads bypass the stream's buffer.
  if (cbFwrite(image, kPageSize, 1, file->stream) != 1 || cbFflush(file->stream) != 0) {
    msgPrintShort("Invalid write, page %u, PhysIO.  Check for available disk space\n", control.page);
    return false;
  }
  control.dirty = 0;
  ++file->writeCount;
  return true;
}

// The miss path: the least recently used unpinned buffer is written out if
// dirty and reloaded with page.  A victim that cannot be written keeps its
// page; a page that cannot be read leaves the buffer empty.
int loadPage(FileControl *file, uint32_t page, const char *caller) {
  BufferControl *control = file->control;
  int victim = file->lruHead;
  while (victim >= 0 && control[victim].pins > 0) victim = control[victim].next;
  if (victim < 0) {
    msgPrintShort("No free page buffer for page %u, %s\n", page, caller);
    return -1;
  }
  if (control[victim].dirty && !writeVictim(file, victim)) return -1;
  moveToTail(file, victim);
  hashOut(file, victim);
  uint8_t *image = bufferImage(file, victim);
  if (cbReadAt(file->stream, image, kPageSize, pageOffset(page)) != kPageSize) {
    msgPrintShort("Invalid read page %u PhysIO.  Check for available disk space\n", page);
    return -1;
  }
  if (pageNumberOf(image) != page) {
    msgPrintShort("Page mismatch ReadPage from %s, req = %u, found = %u.  Check for available disk space\n",
                  caller, page, pageNumberOf(image));
    return -1;
  }
  control[victim].page = page;
  hashIn(file, victim);
  ++file->physicalReads;
  return victim;
}

}  // namespace

bool pageDamaged(uint32_t page, const char *what, const char *caller) {
  msgPrintShort("Index page %u is damaged: %s (%s)\n", page, what, caller);
  return false;
}

uint8_t *requestPage(FileControl *file, uint32_t page, const char *caller) {
  if (page == kNoPage || page > lastPageOf(file)) {
    pageDamaged(page, "link beyond the last page", caller);
    return nullptr;
  }
  int buffer = findBuffer(file, page);
  if (buffer < 0) buffer = loadPage(file, page, caller);
  if (buffer < 0) return nullptr;
  ++file->readRequests;
  return bufferImage(file, buffer);
}

void pinImage(FileControl *file, const uint8_t *image) { ++file->control[bufferOf(file, image)].pins; }

void unpinImage(FileControl *file, const uint8_t *image) { --file->control[bufferOf(file, image)].pins; }

namespace {

// The buffer control of a pool image marked dirty, or null for the directory.
BufferControl *markControlDirty(FileControl *file, const uint8_t *image) {
  ++file->writeRequests;
  if (image == file->directory) {
    file->directoryDirty = 1;
    return nullptr;
  }
  BufferControl &control = file->control[bufferOf(file, image)];
  if (pageNumberOf(image) != control.page) {
    msgPrintShort("Page mismatch WritePage from %s, req = %u, found %u.  Check for available disk space.\n",
                  "markDirty", control.page, pageNumberOf(image));
    return nullptr;
  }
  control.dirty = 1;
  return &control;
}

}  // namespace

void markDirty(FileControl *file, const uint8_t *image) {
  BufferControl *control = markControlDirty(file, image);
  if (control != nullptr) dropDigest(file, control->page);
}

void markEntryDataDirty(FileControl *file, const uint8_t *image) { markControlDirty(file, image); }

namespace {

// The arrays of a pool of count buffers; the images are not cleared, as a
// buffer's image is read only after a page is loaded into it.
struct PoolArrays {
  uint8_t *buffers;
  BufferControl *control;
  FlushItem *flushItems;
  int32_t *hashHeads;
  uint32_t hashSize;
};

bool allocatePool(PoolArrays *pool, int count) {
  pool->hashSize = 16;
  while (pool->hashSize < static_cast<uint32_t>(count)) pool->hashSize *= 2;
  pool->buffers = static_cast<uint8_t *>(cbMalloc(static_cast<size_t>(count) * kPageSize));
  pool->control = allocZeroed<BufferControl>(count);
  pool->flushItems = allocZeroed<FlushItem>(count + kMaxSequences + 1);
  pool->hashHeads = allocZeroed<int32_t>(pool->hashSize);
  if (pool->buffers != nullptr && pool->control != nullptr && pool->flushItems != nullptr &&
      pool->hashHeads != nullptr)
    return true;
  cbFree(pool->buffers);
  cbFree(pool->control);
  cbFree(pool->flushItems);
  cbFree(pool->hashHeads);
  return false;
}

// Chains the empty buffers first .. count - 1 in front of the list.
void addEmptyBuffers(FileControl *file, int first, int count) {
  BufferControl *control = file->control;
  for (int buffer = first; buffer < count; ++buffer) {
    control[buffer] = {kEmptyBuffer, buffer + 1, buffer - 1, -1, 0, 0};
  }
  control[first].previous = -1;
  control[count - 1].next = file->bufferCount > 0 ? file->lruHead : -1;
  if (file->bufferCount > 0) {
    control[file->lruHead].previous = count - 1;
  } else {
    file->mruTail = file->previousMru = count - 1;
  }
  file->lruHead = first;
}

}  // namespace

bool growBufferPool(FileControl *file, int bufferCount) {
  int old = file->bufferCount;
  if (bufferCount <= old) return true;
  PoolArrays pool;
  if (!allocatePool(&pool, bufferCount)) return false;
  if (old > 0) std::memcpy(pool.control, file->control, static_cast<size_t>(old) * sizeof(BufferControl));
  // Only the images that hold pages, so that memory is taken as buffers come into use.
  for (int buffer = 0; buffer < old; ++buffer)
    if (pool.control[buffer].page != kEmptyBuffer)
      std::memcpy(pool.buffers + static_cast<size_t>(buffer) * kPageSize, bufferImage(file, buffer), kPageSize);
  freeBufferPool(file);
  file->buffers = pool.buffers;
  file->control = pool.control;
  file->flushItems = pool.flushItems;
  file->hashHeads = pool.hashHeads;
  file->hashSize = pool.hashSize;
  for (uint32_t chain = 0; chain < file->hashSize; ++chain) file->hashHeads[chain] = -1;
  for (int buffer = 0; buffer < old; ++buffer)
    if (file->control[buffer].page != kEmptyBuffer) hashIn(file, buffer);
  addEmptyBuffers(file, old, bufferCount);
  file->bufferCount = bufferCount;
  return true;
}

void freeBufferPool(FileControl *file) {
  cbFree(file->buffers);
  cbFree(file->control);
  cbFree(file->flushItems);
  cbFree(file->hashHeads);
  file->buffers = nullptr;
  file->control = nullptr;
  file->flushItems = nullptr;
  file->hashHeads = nullptr;
}

int gatherDirtyBuffers(FileControl *file, FlushItem *items) {
  int count = 0;
  for (int buffer = 0; buffer < file->bufferCount; ++buffer)
    if (file->control[buffer].dirty) items[count++] = {file->control[buffer].page, bufferImage(file, buffer),
                                                       &file->control[buffer].dirty};
  return count;
}

void dropPage(FileControl *file, uint32_t page) {
  for (int buffer = *chainOf(file, page); buffer >= 0; buffer = file->control[buffer].hashNext) {
    BufferControl &control = file->control[buffer];
    if (control.page != page || control.pins > 0) continue;
    control.dirty = 0;
    dropDigest(file, page);
    hashOut(file, buffer);
    return;
  }
}

bool PageRef::readAny(FileControl *file, uint32_t page, const char *caller) {
  release();
  uint8_t *found = requestPage(file, page, caller);
  if (found == nullptr) return false;
  hold(file, found);
  return true;
}

bool PageRef::read(FileControl *file, uint32_t page, PageType type, int indexNumber, const char *caller) {
  if (!readAny(file, page, caller)) return false;
  bool fits = pageTypeOf(image) == type && indexNumberOf(image) == indexNumber &&
              (type != kBucketPage || usedOf(image) <= kPageDataSize);
  if (fits) return true;
  release();
  return pageDamaged(page, "not a page of the expected kind", caller);
}

void PageRef::hold(FileControl *file, uint8_t *held) {
  release();
  file_ = file;
  image = held;
  number = pageNumberOf(held);
  pinImage(file, held);
}

void PageRef::release() {
  if (image != nullptr) unpinImage(file_, image);
  image = nullptr;
  file_ = nullptr;
  number = 0;
}

}  // namespace vorn
