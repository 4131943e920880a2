// The rollback journal of an index file.  Before a page that the file held
// at its last completed flush is first overwritten, its image goes to the
// journal NAME-journal beside the file; the flush that completes deletes
// the journal, and that deletion is the commit.  An update open that finds
// a journal writes its images and its directory back, so whatever instant
// a process dies, the next open sees the file as at its last completed
// flush.  The index file's own bytes are the same with or without it.  A
// journal that cannot be deleted is emptied instead, which commits as well.
//
// The journal file's bytes are laid out in file_format.h.
//
// The header reaches the file (and at the sync level the disk) before any
// page of the index file is overwritten, and each record before its page.
// So a torn header means nothing was overwritten yet: the journal is
// deleted unread, or ignored by a read-only open.  Records are written back up to the first one that is
// short or fails its checksum: its page was never overwritten.  Pages past
// the old last page need no record, since the old directory does not reach
// them, and the file is not cut back: a later extension writes them anew.
// A creation journal (kind 2) means the file's contents are not complete:
// the recovering open makes them anew.
#ifndef VORN_INDEX_JOURNAL_H
#define VORN_INDEX_JOURNAL_H

#include <cstdint>

#include "index/file_format.h"

namespace vorn {

struct FileControl;
struct FlushItem;

constexpr int kJournalPathSize = 256 + 8;  // the file name and "-journal"

// The journal state of an open index file.  A transaction runs from one
// completed flush to the next.
struct Journal {
  char path[kJournalPathSize];
  void *stream;            // open while the transaction has a journal file
  bool active;             // the journal file holds this transaction's header
  bool inPlace;            // this transaction wrote pages without a journal
  uint32_t seed;           // the header's checksum, where each record's checksum starts
  uint32_t committedLast;  // last page at the last completed flush
  uint8_t *journaled;      // one bit per page 0..committedLast: its image is in the journal
  uint8_t committedDirectory[kPageSize];
};

// Sets the journal's path; no transaction is running.
void initJournal(FileControl *file);
// Takes the file's directory as the last completed flush.
void markCommitted(FileControl *file);
// Closes the journal stream and frees its memory; a journal file stays.
void closeJournal(FileControl *file);
// Whether a journal with a whole header lies beside the file.  One whose
// header is torn or that was emptied is no journal: nothing was overwritten.
bool journalNeedsRecovery(const FileControl *file);

// Brings the file back to its last completed flush when a journal lies
// beside it.  needsNewContents is set when the file's creation did not
// complete.  0, or 9 after a message.
int recoverJournal(FileControl *file, bool *needsNewContents);
// Starts the journal of a file about to get new contents, or, resumed,
// keeps the creation journal that a creation cut short left.
bool journalCreation(FileControl *file, bool resumed);
// Deletes the journal, if any, or where it cannot be deleted empties it,
// which takes away its header as well; false after a message.
bool discardJournal(FileControl *file);

// Whether page, written now, must first pass journalBeforeOverwrite.
bool pageNeedsJournal(const FileControl *file, uint32_t page);
// Puts the committed image of each item's page into the journal, unless it
// is there already or lies past the committed last page, and makes sure
// the journal is on disk before any page is overwritten.  False after a
// message: nothing may be written.
bool journalBeforeOverwrite(FileControl *file, const FlushItem *items, int count);
// Commits what the file now holds: writes out what its stream holds (and
// at the sync level syncs it), then deletes the journal.  0, or 9 after a
// message.
int commitJournal(FileControl *file);

}  // namespace vorn

#endif
