// An open index file: its control block with the pool of page buffers,
// page requests with their pins, the free-page list, and the write-out of
// dirty pages.
#ifndef VORN_INDEX_INDEX_FILE_H
#define VORN_INDEX_INDEX_FILE_H

#include <cstdint>

#include "index/bucket_digest.h"
#include "index/file_format.h"
#include "index/journal.h"

namespace vorn {

constexpr uint32_t kEmptyBuffer = 0xFFFFFFFFu;
constexpr int kMinBuffers = 5;
constexpr int kMaxBuffers = 1 << 20;
constexpr int kMinFilePages = 10;

// One entry per page buffer.  The buffers form a list from the least
// recently used (the next victim) to the most recently used, and buffers
// holding a page are found through a hash table of chains.
struct BufferControl {
  uint32_t page;      // kEmptyBuffer while the buffer holds no page
  int32_t next;       // next buffer towards the most recently used, -1 at the end
  int32_t previous;   // next buffer towards the least recently used, -1 at the head
  int32_t hashNext;   // next buffer in the same hash chain, -1 at the end
  uint16_t dirty;
  uint16_t pins;      // page references being held; a pinned buffer is never a victim
};

// A page image of the flush write-out with the dirty flag that a
// successful write clears.
struct FlushItem {
  uint32_t page;
  const uint8_t *image;
  uint16_t *dirty;
};
using RootImage = FlushItem;

// The file control block, one per FILE line of the catalogue.
struct FileControl {
  char fileName[256];
  int16_t openCount;        // open sequences of this file
  void *stream;             // null while closed
  uint32_t writeCount;
  uint32_t physicalReads;
  uint32_t writeRequests;
  uint32_t readRequests;
  int32_t bufferCount;
  int32_t lruHead;
  int32_t mruTail;
  int32_t previousMru;
  uint8_t *buffers;         // bufferCount page images
  BufferControl *control;   // bufferCount entries
  int32_t *hashHeads;       // hashSize chains of buffers by page number
  uint32_t hashSize;        // a power of two
  FlushItem *flushItems;    // room for every buffer, every root page and the directory
  uint8_t directory[kPageSize];
  uint16_t directoryDirty;
  int32_t accessMode;       // 1 = read and write, else read only
  int32_t durability;       // a VORN_DB_DURABLE_ level, kept while the catalogue is loaded
  uint16_t locked;          // the stream holds the file's lock
  uint16_t abandoned;       // a handle dropped the changes since the last flush (VORN_dbAbandon)
  Journal journal;
  DigestTable digests;      // of bucket pages, in memory only
};

inline bool isWritable(const FileControl *file) { return file->accessMode == 1; }
inline uint32_t lastPageOf(const FileControl *file) { return dirLastPage(file->directory); }
inline const BucketDigest *digestOf(const FileControl *file, uint32_t page) { return validDigest(file->digests, page); }

// What a file needs when it is created: the first sequence and its keys.
struct FileCreation {
  int indexNumber;
  int initialPages;
  int extensionPages;
  char keyType;
  char keyLength;
};

// Opens the file of the control block (creating it in write mode when it is
// missing or empty), takes its lock, recovers it from its journal, checks
// its directory against the file and sets up its buffers: 0, 1 (created)
// or 3, 6, 9, 13, 19, 20.
int openIndexFile(FileControl *file, int32_t accessMode, int bufferCount, const FileCreation &creation,
                  const char *creator);
// Closes the stream and frees the buffers; unwritten changes are dropped,
// and a journal stays for the next open to roll them back.
void closeIndexFile(FileControl *file);

// Page requests.  The image stays in the pool while the request that holds
// it is pinned; everything is checked: the page must exist, be read in
// full and carry its own number.  Null (after a message) on any failure.
uint8_t *requestPage(FileControl *file, uint32_t page, const char *caller);
void pinImage(FileControl *file, const uint8_t *image);
void unpinImage(FileControl *file, const uint8_t *image);
// Marks a pool image dirty; its bytes reach the file on eviction or flush.
void markDirty(FileControl *file, const uint8_t *image);
// The same for a bucket page whose entries changed their data bytes only:
// its digest stays.
void markEntryDataDirty(FileControl *file, const uint8_t *image);
// Drops page from the pool, changes and all: the caller holds it elsewhere.
void dropPage(FileControl *file, uint32_t page);
// Grows the pool to bufferCount buffers (kMinBuffers .. kMaxBuffers),
// keeping the pages it holds and their changes; the new buffers are the
// first victims.  A smaller count leaves it.  Only while no page is
// pinned; false without memory, the pool as it was.
bool growBufferPool(FileControl *file, int bufferCount);
void freeBufferPool(FileControl *file);
// Lists every dirty buffer of the pool in items; gives their count.
int gatherDirtyBuffers(FileControl *file, FlushItem *items);

// A pinned page image: the buffer stays in the pool until release.
class PageRef {
 public:
  PageRef() = default;
  ~PageRef() { release(); }
  PageRef(const PageRef &) = delete;
  PageRef &operator=(const PageRef &) = delete;

  // Reads page and checks its type and owning sequence; false after a message.
  bool read(FileControl *file, uint32_t page, PageType type, int indexNumber, const char *caller);
  // Reads page whatever it holds.
  bool readAny(FileControl *file, uint32_t page, const char *caller);
  void hold(FileControl *file, uint8_t *image);
  void release();
  void markDirty() const { vorn::markDirty(file_, image); }
  void markEntryDataDirty() const { vorn::markEntryDataDirty(file_, image); }

  uint8_t *image = nullptr;
  uint32_t number = 0;

 private:
  FileControl *file_ = nullptr;
};

// Takes a page from the free list (extending the file when it is empty),
// initialises it for type and returns its number, or 0 when there is none.
uint32_t takeFreePage(FileControl *file, PageType type, int indexNumber, const char *caller, PageRef *page);
// Puts a page back on the free list.
void returnPage(FileControl *file, PageRef *page, const char *caller);

// Writes the directory, the given root images and every dirty buffer in
// ascending page order, under the journal, and commits them: 0, or 9 when
// a page could not be written.
int flushIndexFile(FileControl *file, const RootImage *roots, int rootCount);

// Moves stream to the start of page; false when the seek fails.
bool seekToPage(void *stream, uint32_t page);

// Reports a damaged page and gives false, for checks in expressions.
bool pageDamaged(uint32_t page, const char *what, const char *caller);

}  // namespace vorn

#endif
