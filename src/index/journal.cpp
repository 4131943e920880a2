// The rollback journal: its header and records, the bitmap of pages whose
// images it holds, the recovery at open and the commit that ends a flush.
#include "index/journal.h"

#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/messages.h"
#include "frame/text.h"
#include "index/index_file.h"
#include "index/return_codes.h"
#include "vorn/index.h"

namespace vorn {
namespace {

constexpr uint32_t kChecksumStart = 2166136261u;

// FNV-1a over bytes, going on from seed.
uint32_t checksum(uint32_t seed, const uint8_t *bytes, size_t length) {
  uint32_t hash = seed;
  for (size_t n = 0; n < length; ++n) hash = (hash ^ bytes[n]) * 16777619u;
  return hash;
}

// The sum runs over the header up to its checksum field and goes on over the directory page. The
// field itself is left out, so it can be filled in afterwards.
uint32_t headerChecksum(const uint8_t *header) {
  uint32_t start = checksum(kChecksumStart, header, kJournalChecksumOffset);
  return checksum(start, journalDirectory(header), kPageSize);
}

bool headerIsWhole(const uint8_t *header) {
  uint32_t kind = journalKindOf(header);
  return journalMagicOf(header) == kJournalMagic && (kind == kRollbackJournal || kind == kCreationJournal) &&
         journalLastPageOf(header) <= kMaxPageNumber && journalChecksumOf(header) == headerChecksum(header);
}

// The seed ties a record to its header: a record written under a header with another checksum does
// not match. The page limit keeps a record from being written back beyond the old last page.
bool recordIsWhole(uint32_t seed, uint32_t lastPage, const uint8_t *record) {
  uint32_t page = recordPageOf(record);
  return page != kNoPage && page <= lastPage &&
         recordChecksumOf(record) == checksum(seed, record, kRecordChecksumOffset);
}

// Page 19 is bit 3 of byte 2. The bitmap must exist and page must not exceed committedLast, as
// neither is checked here.
bool isJournaled(const Journal &journal, uint32_t page) {
  return (journal.journaled[page / 8] >> (page % 8) & 1) != 0;
}

void setJournaled(Journal *journal, uint32_t page) {
  journal->journaled[page / 8] = static_cast<uint8_t>(journal->journaled[page / 8] | 1 << (page % 8));
}

// Makes what was written to stream reach the system, and at the sync level the disk.
bool settle(const FileControl *file, void *stream) {
  if (cbFflush(stream) != 0) return false;
  // The flush has to come first, because a sync reaches only what has already left the stream's
  // buffer.
  return file->durability != VORN_DB_DURABLE_SYNC || cbFsync(stream) == 0;
}

// Returns false in every case, so that a caller can report and fail in one statement.
bool journalFailed(const FileControl *file, const char *what) {
  msgPrint("Index journal %s: %s.  Check for available disk space\n", file->journal.path, what);
  return false;
}

// Works in any state, even when no transaction runs. The journal file itself and the committed
// directory and last page are left alone.
void endTransaction(Journal *journal) {
  if (journal->stream != nullptr) cbFclose(journal->stream);
  journal->stream = nullptr;
  cbFree(journal->journaled);
  journal->journaled = nullptr;
  journal->active = false;
  journal->inPlace = false;
}

// Creates the journal file with its header; the caller settles it.
bool startJournal(FileControl *file, uint32_t kind) {
  Journal &journal = file->journal;
  // One bit for each page from 0 to committedLast: a last page of 16 needs 16 / 8 + 1 = 3 bytes.
  // Zeroed memory means that no page is saved yet.
  journal.journaled = allocZeroed<uint8_t>(journal.committedLast / 8 + 1);
  if (journal.journaled == nullptr) return journalFailed(file, "no memory for the list of saved pages");
  journal.stream = cbFopen(journal.path, "wb");
  if (journal.stream == nullptr) {
    endTransaction(&journal);
    return journalFailed(file, "cannot be created");
  }
  uint8_t header[kJournalHeaderSize] = {};
  setJournalHeader(header, kind, journal.committedLast);
  // A creation journal keeps a zeroed directory, as there is no completed flush to go back to.
  if (kind == kRollbackJournal) std::memcpy(journalDirectory(header), journal.committedDirectory, kPageSize);
  // Each record's checksum goes on from this value, so it must stay unchanged for the whole
  // transaction.
  journal.seed = headerChecksum(header);
  setJournalChecksum(header, journal.seed);
  journal.active = true;
  if (cbFwrite(header, kJournalHeaderSize, 1, journal.stream) == 1) return true;
  journalFailed(file, "invalid write of its header");
  // The stream is closed before the file is deleted, and the transaction is no longer active when
  // the caller sees the failure.
  endTransaction(&journal);
  discardJournal(file);
  return false;
}

// The journal stream of a running transaction, opened again for appending
// after a commit whose deletion failed had closed it.
void *appendStream(FileControl *file) {
  Journal &journal = file->journal;
  // Append mode keeps what the journal already holds, where "wb" would cut it off.
  if (journal.stream == nullptr) journal.stream = cbFopen(journal.path, "ab");
  return journal.stream;
}

// Appends page's image as the file holds it now, which is its committed image.
bool appendRecord(FileControl *file, uint32_t page) {
  uint8_t record[kRecordSize];
  setRecordPage(record, page);
  // This must run before the page is overwritten, since the old image is taken from the index file
  // itself. A short read fails the record.
  if (!seekToPage(file->stream, page) || cbFread(recordImage(record), kPageSize, 1, file->stream) != 1) {
    msgPrint("Invalid read page %u for the journal of %s.  Check for available disk space\n", page,
             file->fileName);
    return false;
  }
  // Computed last, once the page number and the image are in the record, because it covers both.
  setRecordChecksum(record, checksum(file->journal.seed, record, kRecordChecksumOffset));
  void *stream = appendStream(file);
  if (stream == nullptr || cbFwrite(record, kRecordSize, 1, stream) != 1)
    return journalFailed(file, "invalid write of a page image");
  return true;
}

bool writePageAt(void *stream, uint32_t page, const uint8_t *image) {
  return seekToPage(stream, page) && cbFwrite(image, kPageSize, 1, stream) == 1;
}

// Writes back every whole record and then the directory of the header.
int rollBack(FileControl *file, void *journalStream, const uint8_t *header) {
  uint32_t seed = journalChecksumOf(header);
  uint32_t lastPage = journalLastPageOf(header);
  uint8_t record[kRecordSize];
  while (cbFread(record, kRecordSize, 1, journalStream) == 1 && recordIsWhole(seed, lastPage, record)) {
    if (!writePageAt(file->stream, recordPageOf(record), recordImage(record))) {
      journalFailed(file, "a page image could not be written back");
      return kDbNoSpace;
    }
  }
  // The restored file is synced whatever the durability level, because the caller deletes the
  // journal next and the images would then exist nowhere else.
  if (!writePageAt(file->stream, 0, journalDirectory(header)) || cbFflush(file->stream) != 0 ||
      cbFsync(file->stream) != 0) {
    journalFailed(file, "the directory could not be written back");
    return kDbNoSpace;
  }
  return kDbOk;
}

}  // namespace

void initJournal(FileControl *file) {
  Journal &journal = file->journal;
  std::memset(&journal, 0, sizeof journal);
  copyText(journal.path, sizeof journal.path, file->fileName);
  size_t length = std::strlen(journal.path);
  copyText(journal.path + length, sizeof journal.path - length, "-journal");
}

// The directory is copied from memory, so this belongs after the file has been written out. The
// copy becomes the header of the next rollback journal, and committedLast decides which pages need
// a record.
void markCommitted(FileControl *file) {
  Journal &journal = file->journal;
  endTransaction(&journal);
  journal.committedLast = lastPageOf(file);
  std::memcpy(journal.committedDirectory, file->directory, kPageSize);
}

void closeJournal(FileControl *file) { endTransaction(&file->journal); }

// Only reads, so a read-only open can ask too.
bool journalNeedsRecovery(const FileControl *file) {
  void *stream = cbFopen(file->journal.path, "rb");
  if (stream == nullptr) return false;
  uint8_t header[kJournalHeaderSize];
  bool whole = cbFread(header, kJournalHeaderSize, 1, stream) == 1 && headerIsWhole(header);
  cbFclose(stream);
  return whole;
}

// The first open merely tests whether the file exists; a journal that is not there counts as
// discarded.
bool discardJournal(FileControl *file) {
  const char *path = file->journal.path;
  void *stream = cbFopen(path, "rb");
  if (stream == nullptr) return true;
  cbFclose(stream);
  if (cbRemove(path) == 0) return true;
  // Opening for writing cuts the file to nothing. The header read then fails, so no later open
  // takes it for a journal.
  stream = cbFopen(path, "wb");
  if (stream != nullptr && cbFsync(stream) == 0 && cbFclose(stream) == 0) return true;
  if (stream != nullptr) cbFclose(stream);
  return journalFailed(file, "can be neither deleted nor emptied");
}

// needsNewContents is only ever set to true here and is read again below, so the caller must pass
// it in as false.
int recoverJournal(FileControl *file, bool *needsNewContents) {
  void *stream = cbFopen(file->journal.path, "rb");
  if (stream == nullptr) return kDbOk;
  uint8_t header[kJournalHeaderSize];
  bool whole = cbFread(header, kJournalHeaderSize, 1, stream) == 1 && headerIsWhole(header);
  int code = kDbOk;
  if (whole && journalKindOf(header) == kCreationJournal) {
    *needsNewContents = true;
  } else if (whole) {
    code = rollBack(file, stream, header);
  }
  cbFclose(stream);
  // After a failed rollback the journal stays for another try. A creation journal stays too, so
  // that a second interruption while the contents are made anew is still noticed.
  if (code != kDbOk || *needsNewContents) return code;
  if (!discardJournal(file)) return kDbNoSpace;
  if (whole) msgPrint("Index file %s was brought back to its last completed flush from its journal\n", file->fileName);
  return kDbOk;
}

bool journalCreation(FileControl *file, bool resumed) {
  // With no committed pages, pages from 1 up are written without a record.
  file->journal.committedLast = 0;
  if (resumed) {
    // Marking it active without a stream or bitmap is enough: commitJournal then discards the
    // journal file that is already there.
    file->journal.active = true;
    return true;
  }
  // Without durability no journal is made, but an old one must go, or the next open would recover
  // from it.
  if (file->durability == VORN_DB_DURABLE_NONE) return discardJournal(file);
  if (!startJournal(file, kCreationJournal)) return false;
  return settle(file, file->journal.stream) || journalFailed(file, "invalid write of its header");
}

// A page needs saving when it existed at the last completed flush and has no record yet. The
// bitmap is consulted only while a journal is active.
bool pageNeedsJournal(const FileControl *file, uint32_t page) {
  const Journal &journal = file->journal;
  if (!isWritable(file) || journal.inPlace || page == kNoPage || page > journal.committedLast) return false;
  return !journal.active || !isJournaled(journal, page);
}

bool journalBeforeOverwrite(FileControl *file, const FlushItem *items, int count) {
  Journal &journal = file->journal;
  if (!isWritable(file) || journal.inPlace) return true;
  bool touchesCommitted = false;
  // Page 0, the directory, counts here as well. Its old image travels in the journal header, so
  // starting the journal saves it.
  for (int item = 0; item < count; ++item) touchesCommitted |= items[item].page <= journal.committedLast;
  if (!touchesCommitted) return true;
  if (!journal.active && file->durability == VORN_DB_DURABLE_NONE) {
    // The choice holds until the transaction ends, so later calls return at once and no journal
    // begins halfway, after pages have already been overwritten.
    journal.inPlace = true;
    return true;
  }
  // A new header has to be settled even when no record follows it.
  bool appended = !journal.active;
  if (!journal.active && !startJournal(file, kRollbackJournal)) return false;
  for (int item = 0; item < count; ++item) {
    uint32_t page = items[item].page;
    if (page == kNoPage || page > journal.committedLast || isJournaled(journal, page)) continue;
    if (!appendRecord(file, page)) return false;
    appended = true;
  }
  if (appended && !settle(file, journal.stream)) return journalFailed(file, "invalid write");
  // The bits are set in a second pass, after the settle, so a page counts as saved only once its
  // record is written out.
  for (int item = 0; item < count; ++item) {
    uint32_t page = items[item].page;
    if (page != kNoPage && page <= journal.committedLast) setJournaled(&journal, page);
  }
  return true;
}

int commitJournal(FileControl *file) {
  Journal &journal = file->journal;
  // The new contents must be out before the journal goes. In the other order, a crash in between
  // could leave a half-written file with nothing to restore it from.
  if (!settle(file, file->stream)) {
    msgPrint("Index file %s could not be written out.  Check for available disk space\n", file->fileName);
    return kDbNoSpace;
  }
  if (journal.active) {
    if (journal.stream != nullptr) cbFclose(journal.stream);
    journal.stream = nullptr;
    // On failure the transaction stays active with its bitmap, so pages already saved are not
    // saved again, which would record their new contents as the old ones.
    if (!discardJournal(file)) return kDbNoSpace;
  }
  markCommitted(file);
  return kDbOk;
}

}  // namespace vorn
