// Crash safety of index files: the journal rolls an interrupted change back
// to the last completed flush, torn journals are handled, the durability
// levels, the lock of one writer, the checks of the directory at open, and
// files whose creation never completed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "index_fixture.h"
#include "support/console.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Stream slots under which the process "dies" at a chosen write call: that
// write reaches its file only in its first half, and from then on no byte
// reaches any file and nothing is deleted, while every call reports
// success, as if the process had ended there.  Streams are unbuffered, so
// that what a write call hands over is what the file gets.
struct CrashState {
  long crashAt = -1;         // the write call, counting from 0, that is cut short; -1 never
  bool journalOnly = false;  // count only writes to journals
  // Counted writes so far, which is also the number of the next one; with journalOnly, writes to
  // other files leave it alone.
  long writes = 0;
  long fsyncs = 0;
  long journalsMade = 0;
  bool dead = false;
  // The streams opened on a journal path, since a write call gets just the stream and not its
  // path.
  std::set<void *> journals;
} crash;

bool isJournalPath(const char *path) {
  size_t length = std::strlen(path);
  return length > 8 && std::strcmp(path + length - 8, "-journal") == 0;
}

void *crashFopen(const char *path, const char *mode) {
  // Modes that start with r, "r+b" included, neither create nor truncate a file, so they may open
  // the real path even after the crash.
  bool changesFile = mode[0] != 'r';
  // After the crash a creating open gets /dev/null: the caller has a working stream, but the real
  // file is neither made nor emptied.
  FILE *file = std::fopen(crash.dead && changesFile ? "/dev/null" : path, mode);
  if (file == nullptr) return nullptr;
  std::setvbuf(file, nullptr, _IONBF, 0);
  // The C library may reuse the address of a closed stream, so an old journal entry must not stick
  // to a new file.
  crash.journals.erase(file);
  if (isJournalPath(path)) {
    crash.journals.insert(file);
    // Counts journals that are created; opening an existing one to read it back does not add to
    // the number.
    crash.journalsMade += std::strcmp(mode, "wb") == 0;
  }
  return file;
}

size_t crashFwrite(const void *buffer, size_t size, size_t count, void *stream) {
  if (crash.dead) return count;
  bool counted = !crash.journalOnly || crash.journals.count(stream) != 0;
  // The count is compared before it is raised, so crashAt 0 cuts the very first counted write. A
  // write that is not counted leaves the number unchanged.
  if (counted && crash.writes++ == crash.crashAt) {
    crash.dead = true;
    // Written as single bytes so that half an item can be stored: one record of 1032 bytes leaves
    // 516. The caller is still told that everything was written.
    std::fwrite(buffer, 1, size * count / 2, static_cast<FILE *>(stream));
    return count;
  }
  return std::fwrite(buffer, size, count, static_cast<FILE *>(stream));
}

int crashRemove(const char *path) { return crash.dead ? 0 : std::remove(path); }

// Passes buffered bytes to the system without forcing them to the device, which is enough where
// only the end of a process is imitated. Calls after the simulated crash are counted too.
int countingFsync(void *stream) {
  ++crash.fsyncs;
  return std::fflush(static_cast<FILE *>(stream));
}

// Puts the crashing functions into the callback slots for its lifetime. The functions share the
// global crash state, which the constructor resets, so two of these must not be alive at once.
// Checks that need real file access belong after its scope.
class CrashingStreams {
 public:
  explicit CrashingStreams(long crashAt = -1, bool journalOnly = false) {
    for (int slot : kSlots) saved_[slot] = VORN_cbGet(slot);
    crash = CrashState();
    crash.crashAt = crashAt;
    crash.journalOnly = journalOnly;
    VORN_cbSet(VORN_CB_FOPEN, reinterpret_cast<VORN_Callback>(crashFopen));
    VORN_cbSet(VORN_CB_FWRITE, reinterpret_cast<VORN_Callback>(crashFwrite));
    VORN_cbSet(VORN_CB_REMOVE, reinterpret_cast<VORN_Callback>(crashRemove));
    VORN_cbSet(VORN_CB_FSYNC, reinterpret_cast<VORN_Callback>(countingFsync));
  }
  ~CrashingStreams() {
    for (int slot : kSlots) VORN_cbSet(slot, saved_[slot]);
  }
  CrashingStreams(const CrashingStreams &) = delete;
  CrashingStreams &operator=(const CrashingStreams &) = delete;

  bool died() const { return crash.dead; }
  long writes() const { return crash.writes; }

 private:
  static constexpr int kSlots[] = {VORN_CB_FOPEN, VORN_CB_FWRITE, VORN_CB_REMOVE, VORN_CB_FSYNC};
  // Indexed by slot number, hence the full size although just the slots in kSlots are filled.
  VORN_Callback saved_[VORN_CB_COUNT] = {};
};

// SetUp commits a known file, change alters it, and expectCommitted opens it again and compares it
// with the bytes kept in committed_.
class Journal : public IndexTest {
 protected:
  std::string journalFile() const { return namesFile() + "-journal"; }
  bool journalThere() const { return std::filesystem::exists(journalFile()); }

  // The committed state: 200 keys flushed and closed.
  void SetUp() override {
    // With five buffers the index has to write pages out before its flush, which is when a journal
    // is needed.
    VORN_Index *index = open("NAMES", 'R', 'S', 1, nullptr, 5);
    ASSERT_NE(index, nullptr);
    for (int n = 0; n < 200; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("K", n).c_str(), n + 1, 0), 0);
    close(index);
    // Read after the close, so that the copy holds the finished flush.
    committed_ = readFile(namesFile());
  }

  // A change that evicts, extends the file and frees pages, then closes.
  void change(int32_t level) {
    VORN_Index *index = open("NAMES", 'R', 'S', 1, nullptr, 5);
    ASSERT_NE(index, nullptr);
    // Set before the first insert, because a change already begun in place gets no journal until
    // its flush.
    VORN_dbSetDurability(index, level);
    // The results go unchecked here and below: once a simulated crash drops writes, pages read
    // back may be stale and a call may fail.
    for (int n = 200; n < 500; ++n) VORN_dbInsert(index, numbered("K", n).c_str(), n + 1, 0);
    for (int n = 0; n < 60; ++n) VORN_dbDeleteAll(index, numbered("K", n).c_str());
    // Forty pointers under one key, so that the change also covers an entry that has outgrown a
    // single pointer.
    for (int n = 0; n < 40; ++n) VORN_dbInsert(index, "SAME", n + 1, 0);
    close(index);
  }

  // The file as the next open sees it is as at the commit: the keys that
  // the commit held, and its bytes up to the committed last page.
  void expectCommitted() {
    // This opens for update, which is what replays or deletes a journal; a read-only open would do
    // neither.
    VORN_Index *index = open("NAMES");
    ASSERT_NE(index, nullptr);
    // Keys 0 and 59 are the ends of the range that change deletes, and 199 is the last committed
    // key. K200 below is the first key that change adds.
    for (int n : {0, 59, 199}) EXPECT_EQ(pointersOf(index, numbered("K", n)), std::set<uint32_t>{n + 1u}) << n;
    EXPECT_EQ(entryKind(index, "K200"), -1);
    close(index);
    std::string now = readFile(namesFile());
    // Pages appended by the interrupted change may remain at the end, so the file may be longer
    // and just its committed part is compared.
    ASSERT_GE(now.size(), committed_.size());
    EXPECT_TRUE(now.compare(0, committed_.size(), committed_) == 0) << "the committed pages are back";
    EXPECT_FALSE(journalThere());
  }

  void restoreCommitted() {
    dir_.write("names.idx", committed_);
    // A journal left from the round before would otherwise be replayed over the fresh copy.
    // Removing one that does not exist is no error.
    std::filesystem::remove(journalFile());
  }

  std::string committed_;
};

TEST_F(Journal, ACrashAtAnyWriteLeavesTheFileAsAtItsLastFlush) {
  for (int32_t level : {VORN_DB_DURABLE_JOURNAL, VORN_DB_DURABLE_SYNC}) {
    SCOPED_TRACE(level);
    long writes;
    {
      // A run without a crash first counts the writes, which gives the range of crash points for
      // this level.
      CrashingStreams streams;
      change(level);
      writes = streams.writes();
    }
    ASSERT_GT(writes, 50);
    long step = writes / 120 + 1;
    // Samples the writes in steps and then takes the last ones singly. With 600 writes the step is
    // 6: 0, 6 and so on to 594, then 595 to 599 one by one.
    for (long crashAt = 0; crashAt < writes; crashAt += crashAt + 8 >= writes ? 1 : step) {
      SCOPED_TRACE(crashAt);
      // Each round must start from the same bytes, or its writes would not line up with the
      // counted run.
      restoreCommitted();
      {
        CrashingStreams streams(crashAt);
        ConsoleCapture console;
        change(level);
        // Shows that the chosen write was reached; without it a round that never crashed would be
        // judged as a recovery.
        ASSERT_TRUE(streams.died());
      }
      ConsoleCapture console;
      expectCommitted();
    }
    // The next level's counting run also needs the exact committed file, not a recovered one that
    // may be longer.
    restoreCommitted();
  }
}

// The process really ends at the chosen write: what its stream buffers
// held is lost, as when it is killed.
long exitAtWrite = -1;
long writesSoFar = 0;
size_t exitingFwrite(const void *buffer, size_t size, size_t count, void *stream) {
  // _exit does not flush stdio buffers, so bytes of earlier writes can be lost too. Status 0 tells
  // the parent that the child stopped here and not at the end of its change.
  if (writesSoFar++ == exitAtWrite) _exit(0);
  return std::fwrite(buffer, size, count, static_cast<FILE *>(stream));
}

TEST_F(Journal, AProcessEndedAtAnyWriteWithItsBuffersLostLeavesTheFileAsAtItsLastFlush) {
  writesSoFar = 0;
  // No write has the number -1, so this first run in the test process itself goes through and just
  // counts.
  exitAtWrite = -1;
  VORN_Callback savedWrite = VORN_cbGet(VORN_CB_FWRITE);
  VORN_cbSet(VORN_CB_FWRITE, reinterpret_cast<VORN_Callback>(exitingFwrite));
  change(VORN_DB_DURABLE_JOURNAL);
  VORN_cbSet(VORN_CB_FWRITE, savedWrite);
  long writes = writesSoFar;
  ASSERT_GT(writes, 20);
  // With 200 writes the step is 6, and from write 196 on each one is tried.
  for (long exitAt = 0; exitAt < writes; exitAt += exitAt + 4 >= writes ? 1 : writes / 40 + 1) {
    SCOPED_TRACE(exitAt);
    restoreCommitted();
    pid_t child = fork();
    // The child changes its own copy of the counters and slots, so the parent's stay as they were
    // and its recovery check runs with the saved write callback.
    if (child == 0) {
      writesSoFar = 0;
      exitAtWrite = exitAt;
      VORN_cbSet(VORN_CB_FWRITE, reinterpret_cast<VORN_Callback>(exitingFwrite));
      change(VORN_DB_DURABLE_JOURNAL);
      // Reached only when the change finished without meeting the chosen write; the parent then
      // fails on the status.
      _exit(1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended at its write";
    ConsoleCapture console;
    expectCommitted();
  }
  restoreCommitted();
}

// The counterpart of the crash tests: it shows that change really alters the file when nothing
// stops it.
TEST_F(Journal, ACompletedChangeLeavesNoJournal) {
  change(VORN_DB_DURABLE_JOURNAL);
  EXPECT_FALSE(journalThere());
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(pointersOf(index, "K499"), std::set<uint32_t>{500});
  EXPECT_EQ(entryKind(index, "K0"), -1);
  EXPECT_EQ(pointersOf(index, "SAME").size(), 40u);
}

// Abandoning drops what the handles changed since the last flush, pages
// already written included, while the process goes on: another handle of
// the file cannot flush it, and the next update open finds the commit.
TEST_F(Journal, AnAbandonedChangeLeavesTheFileAsAtItsLastFlush) {
  VORN_Index *made = open("CITY");
  close(made);
  // Opening CITY for the first time altered the file, so the state to return to is read again.
  committed_ = readFile(namesFile());
  VORN_Index *names = open("NAMES", 'R', 'S', 1, nullptr, 5);
  VORN_Index *city = open("CITY", 'R', 'S', 1, nullptr, 5);
  ASSERT_NE(names, nullptr);
  ASSERT_NE(city, nullptr);
  // These handles end in VORN_dbAbandon and not in close, so TearDown must not find them in the
  // list.
  handles_.clear();
  for (int n = 200; n < 500; ++n) ASSERT_EQ(VORN_dbInsert(names, numbered("K", n).c_str(), n + 1, 0), 0);
  for (int n = 0; n < 60; ++n) ASSERT_EQ(VORN_dbDeleteAll(names, numbered("K", n).c_str()), 0);
  ASSERT_EQ(VORN_dbInsert(city, "BOSTON", 1, 0), 0);
  EXPECT_TRUE(journalThere()) << "the change wrote pages before its flush";
  EXPECT_EQ(VORN_dbAbandon(&names), 0);
  EXPECT_EQ(names, nullptr);
  {
    ConsoleCapture console;
    // Both handles share the file, so once one has abandoned its changes the other must not be
    // able to commit what is left of them.
    EXPECT_EQ(VORN_dbFlush(city), VORN_DB_NO_SPACE);
    EXPECT_NE(console.text().find("its changes were abandoned"), std::string::npos) << console.text();
  }
  EXPECT_EQ(VORN_dbAbandon(&city), 0);
  expectCommitted();
  VORN_Index *again = open("CITY");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(entryKind(again, "BOSTON"), -1);

  VORN_Index *none = nullptr;
  EXPECT_EQ(VORN_dbAbandon(&none), VORN_DB_BAD_HANDLE);
  EXPECT_EQ(VORN_dbAbandon(nullptr), VORN_DB_BAD_HANDLE);
}

TEST_F(Journal, TornRecordIsIgnoredAndTheWholeOnesAreWrittenBack) {
  {
    CrashingStreams streams(6, true);  // the header, then records: the seventh journal write is cut short
    change(VORN_DB_DURABLE_JOURNAL);
    ASSERT_TRUE(streams.died());
  }
  size_t journalSize = std::filesystem::file_size(journalFile());
  // Takes off the 1040 bytes of the header and then whole records of 1032. Five records and a half
  // make 6716 bytes: 5676 is left after the header, and 5676 % 1032 is 516.
  EXPECT_EQ((journalSize - 1040) % 1032, 516u) << "a torn last record";
  // Makes sure that recovery has something to undo; an untouched file would pass the check below
  // without any replay.
  EXPECT_NE(readFile(namesFile()).compare(0, committed_.size(), committed_), 0) << "pages were overwritten";
  ConsoleCapture console;
  expectCommitted();
  EXPECT_NE(console.text().find("was brought back to its last completed flush"), std::string::npos);
}

TEST_F(Journal, TornHeaderIsDeletedWithoutReplay) {
  // All three are shorter than the 1040 bytes of a whole header, the last by a single byte.
  for (const std::string &journal : {std::string(), std::string(500, 'x'), committed_.substr(0, 1039)}) {
    dir_.write("names.idx-journal", journal);
    VORN_Index *index = open("NAMES", 'R', 'S', 0);
    ASSERT_NE(index, nullptr) << "a read-only open sees no journal";
    close(index);
    EXPECT_TRUE(journalThere());
    // The update open in here deletes the journal that the read-only open left in place.
    expectCommitted();
  }
}

TEST_F(Journal, ReadOnlyOpenOfAFileWithAJournalAsksForAnUpdateOpen) {
  {
    CrashingStreams streams(40);
    change(VORN_DB_DURABLE_JOURNAL);
  }
  ASSERT_TRUE(journalThere());
  {
    ConsoleCapture console;
    int32_t code = -1;
    // Replaying would mean writing to the file, so the read-only open is refused with code 20 and
    // the journal stays for an update open.
    EXPECT_EQ(open("NAMES", 'R', 'S', 0, &code), nullptr);
    EXPECT_EQ(code, 20);
    EXPECT_EQ(console.text(), "Index file " + namesFile() + " has a journal: open it for update once to recover it\n");
  }
  ConsoleCapture console;
  expectCommitted();
  VORN_Index *index = open("NAMES", 'R', 'S', 0);
  EXPECT_NE(index, nullptr);
}

TEST_F(Journal, LevelsDecideOnJournalAndSync) {
  struct Case {
    int32_t level;
    long journals;
    bool synced;
  } cases[] = {{VORN_DB_DURABLE_NONE, 0, false}, {VORN_DB_DURABLE_JOURNAL, 1, false}, {VORN_DB_DURABLE_SYNC, 1, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.level);
    VORN_Index *index = open("NAMES");
    ASSERT_NE(index, nullptr);
    // The level is set through CITY while the change goes through NAMES, which shows that it
    // applies to the whole file.
    VORN_Index *city = open("CITY");
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(VORN_dbSetDurability(city, c.level), 0) << "the level is the file's";
    // Installed after both opens, so that the counts cover just the insert and its flush.
    CrashingStreams streams;
    ASSERT_EQ(VORN_dbInsert(index, numbered("NEW", c.level).c_str(), 9, 0), 0);
    ASSERT_EQ(VORN_dbFlush(index), 0);
    EXPECT_EQ(crash.journalsMade, c.journals);
    // Compares two truth values: the sync level must reach at least two syncs, and the other
    // levels must stay below two. The exact number is left open.
    EXPECT_EQ(crash.fsyncs >= 2, c.synced) << crash.fsyncs;
    EXPECT_FALSE(journalThere());
    close(city);
    close(index);
  }
}

TEST_F(Journal, AChangeBegunInPlaceGetsNoJournalBeforeItsFlush) {
  VORN_Index *index = open("NAMES", 'R', 'S', 1, nullptr, 5);
  ASSERT_NE(index, nullptr);
  CrashingStreams streams;
  ASSERT_EQ(VORN_dbSetDurability(index, VORN_DB_DURABLE_NONE), 0);
  // Goes past 300 if need be until a page has been written, because the case depends on the file
  // having been changed without a journal.
  for (int n = 200; n < 300 || streams.writes() == 0; ++n)
    ASSERT_EQ(VORN_dbInsert(index, numbered("K", n).c_str(), n + 1, 0), 0);
  ASSERT_EQ(VORN_dbSetDurability(index, VORN_DB_DURABLE_JOURNAL), 0);
  for (int n = 0; n < 100; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("L", n).c_str(), n + 1, 0), 0);
  EXPECT_EQ(crash.journalsMade, 0) << "a journal now could roll back only part of the change";
  // This flush ends the change begun in place; the next change starts from a commit and gets the
  // one journal expected below.
  ASSERT_EQ(VORN_dbFlush(index), 0);
  for (int n = 0; n < 100; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("M", n).c_str(), n + 1, 0), 0);
  ASSERT_EQ(VORN_dbFlush(index), 0);
  EXPECT_EQ(crash.journalsMade, 1);
}

TEST_F(Journal, EmptySlotsSyncAndLockNothing) {
  VORN_Callback savedSync = VORN_cbGet(VORN_CB_FSYNC);
  VORN_Callback savedLock = VORN_cbGet(VORN_CB_LOCK);
  // Both slots are emptied before the open, because the lock is taken there.
  VORN_cbSet(VORN_CB_FSYNC, nullptr);
  VORN_cbSet(VORN_CB_LOCK, nullptr);
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(VORN_dbSetDurability(index, VORN_DB_DURABLE_SYNC), 0);
  EXPECT_EQ(VORN_dbInsert(index, "NEW", 9, 0), 0);
  EXPECT_EQ(VORN_dbFlush(index), 0);
  VORN_cbSet(VORN_CB_FSYNC, savedSync);
  VORN_cbSet(VORN_CB_LOCK, savedLock);
  index = reopen(index, "NAMES");
  EXPECT_EQ(pointersOf(index, "NEW"), std::set<uint32_t>{9});
}

TEST_F(Journal, SetDurabilityChecksItsArguments) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  for (int32_t level : {-1, 3, 1000}) EXPECT_EQ(VORN_dbSetDurability(index, level), 6) << level;
  EXPECT_EQ(VORN_dbSetDurability(nullptr, 1), 13);
  // A zeroed structure that no open returned must be refused with the same code as a null handle.
  VORN_Index forged = {};
  EXPECT_EQ(VORN_dbSetDurability(&forged, 1), 13);
  for (int32_t level : {0, 1, 2}) EXPECT_EQ(VORN_dbSetDurability(index, level), 0);
}

// Sent through a pipe as raw bytes, so it must stay free of pointers and strings. A code of -1
// means that nothing was reported.
struct ChildCodes {
  int32_t update;
  int32_t readOnly;
  bool inUseMessage;
};

class OneWriter : public IndexTest {
 public:
  // Public because the helper below is a free function and cannot reach the protected open.
  VORN_Index *openFor(int32_t mode) { return open("NAMES", 'R', 'S', mode); }
};

// Opens NAMES for update and then read-only in another process while this
// one holds it open in holderMode.
ChildCodes codesFromAnotherProcess(OneWriter *test, const std::string &catalogue, const std::string &inUse,
                                   int32_t holderMode) {
  int toChild[2], toParent[2];
  if (pipe(toChild) != 0 || pipe(toParent) != 0) return {-1, -1, false};
  // Forked before the parent opens the index, so the child inherits neither its stream nor its
  // lock and competes as a separate process.
  pid_t child = fork();
  if (child == 0) {
    char byte;
    ChildCodes codes = {-1, -1, false};
    // Blocks until the parent has the file open and sends its byte; otherwise the child might open
    // first.
    if (read(toChild[0], &byte, 1) == 1) {
      const char *blocks[] = {catalogue.c_str(), nullptr};
      ConsoleCapture console;
      VORN_Index *index = VORN_dbOpen("NAMES", 'R', 'S', &codes.update, 10, 10, 10, blocks, "", 1);
      codes.inUseMessage = console.text() == inUse;
      // Closed before the second open, so that the read-only result depends on the parent's hold
      // and not on the child's own.
      if (index != nullptr) VORN_dbClose(&index);
      index = VORN_dbOpen("NAMES", 'R', 'S', &codes.readOnly, 10, 10, 10, blocks, "", 0);
      if (index != nullptr) VORN_dbClose(&index);
    }
    // _exit keeps the child from running the test program's own cleanup.
    _exit(write(toParent[1], &codes, sizeof codes) == sizeof codes ? 0 : 1);
  }
  ChildCodes codes = {-1, -1, false};
  if (test->openFor(holderMode) != nullptr && write(toChild[1], "x", 1) == 1 &&
      read(toParent[0], &codes, sizeof codes) != sizeof codes)
    codes = {-1, -1, false};
  // If the parent's open failed, the child still waits for its byte, and its own copy of the
  // pipe's write end keeps that read from ending. The kill lets waitpid return.
  if (codes.update == -1) kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  for (int descriptor : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(descriptor);
  return codes;
}

TEST_F(OneWriter, AnUpdateOpenExcludesEveryOtherProcessAReadOnlyOpenOnlyWriters) {
  // Makes the file first, since one of the cases holds it through a read-only open.
  VORN_Index *made = open("NAMES");
  ASSERT_NE(made, nullptr);
  close(made);
  std::string inUse = "Index file " + namesFile() + " is in use by another process\n";
  struct Case {
    int32_t holderMode;
    bool lockSlotEmpty;
    ChildCodes expected;
  } cases[] = {
      {1, false, {19, 19, true}},
      {0, false, {19, 0, true}},
      {1, true, {0, 0, false}},
  };
  VORN_Callback savedLock = VORN_cbGet(VORN_CB_LOCK);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.holderMode * 10 + c.lockSlotEmpty);
    // Emptied before the helper forks, so that the child runs without the lock as well.
    if (c.lockSlotEmpty) VORN_cbSet(VORN_CB_LOCK, nullptr);
    ChildCodes codes = codesFromAnotherProcess(this, catalogueText(), inUse, c.holderMode);
    VORN_cbSet(VORN_CB_LOCK, savedLock);
    EXPECT_EQ(codes.update, c.expected.update);
    EXPECT_EQ(codes.readOnly, c.expected.readOnly);
    EXPECT_EQ(codes.inUseMessage, c.expected.inUseMessage);
    // Closes the parent's handle; its lock would otherwise carry over into the next case.
    TearDown();
  }
}

using OpenChecks = Journal;

TEST_F(OpenChecks, EachDamageOfTheDirectoryOrFreeListRefusesTheOpenWithOneMessage) {
  // The inverse of word: 261 becomes the bytes 05 01 00 00.
  auto le32 = [](uint32_t value) {
    return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 24)};
  };
  uint32_t last = word(pageBytes(namesFile(), 0), 20);
  uint32_t firstFree = word(pageBytes(namesFile(), 0), 16);
  // Two of the cases overwrite the link in the first free page, so the committed file must have a
  // free list.
  ASSERT_NE(firstFree, 0u);
  struct Case {
    uint32_t page;
    size_t offset;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {0, 20, le32(last + 5), "the file ends before page " + std::to_string(last + 5)},
      {0, 16, le32(last + 1), "free-list page " + std::to_string(last + 1) + " lies beyond the last page"},
      {0, 16, le32(1), "page 1 on the free list is not a free page"},
      {firstFree, 4, le32(firstFree), "the free list loops at page " + std::to_string(firstFree)},
      {firstFree, 4, le32(last + 9), "free-list page " + std::to_string(last + 9) + " lies beyond the last page"},
      {0, 32, le32(last + 1), "the root page " + std::to_string(last + 1) + " of sequence 1 lies beyond"},
      {0, 15, std::string("\x01", 1), "page 0 is not a directory page"},
      {0, 24, std::string(2, '\0'), "the directory's extension count is 0"},
      {-1u, 0, "NOT AN INDEX", "its header block is not that of an index file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.problem);
    std::string file = committed_;
    // Page -1u wraps to 0 when 1 is added and so addresses the header block. Offset 4 of page 2 is
    // byte 3 * 1024 + 4 = 3076.
    file.replace((c.page + 1) * 1024 + c.offset, c.bytes.size(), c.bytes);
    dir_.write("names.idx", file);
    for (int32_t mode : {1, 0}) {
      ConsoleCapture console;
      int32_t code = -1;
      EXPECT_EQ(open("NAMES", 'R', 'S', mode, &code), nullptr);
      EXPECT_EQ(code, 3);
      std::string expected = "Index file " + namesFile() + " is damaged: " + c.problem;
      // Only the start is compared, because some of the expected texts stop before the end of the
      // message.
      EXPECT_EQ(console.text().compare(0, expected.size(), expected), 0) << console.text();
      // The first line break is also the last character, so exactly one line was printed.
      EXPECT_EQ(console.text().find('\n'), console.text().size() - 1) << "one message";
    }
    EXPECT_EQ(readFile(namesFile()), file) << "nothing written";
  }
}

class NewContents : public IndexTest {
 protected:
  // Opens NAMES for update: a file with new contents must come back with 1.
  void expectNewContents() {
    // Preset to a value that differs from the expected 1, so that a code left unset would show.
    int32_t code = -1;
    VORN_Index *index = open("NAMES", 'R', 'S', 1, &code);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(VORN_dbInsert(index, "SMITH", 3, 0), 0);
    index = reopen(index, "NAMES");
    EXPECT_EQ(pointersOf(index, "SMITH"), std::set<uint32_t>{3});
    close(index);
    EXPECT_FALSE(std::filesystem::exists(namesFile() + "-journal"));
  }
};

TEST_F(NewContents, EmptyAndHeaderOnlyFilesGetNewContentsOthersAreKept) {
  // One header block of 1024 bytes with no directory page after it. The explicit length keeps the
  // zero bytes, which would otherwise end the literal early.
  std::string header = std::string("\x41\xCE\xAE\x19\x40\x06\0\0", 8) + std::string(1016, ' ');
  struct Case {
    std::string file;
    std::string journal;  // beside the file; empty for none
    bool madeAnew;
  } cases[] = {
      {"", "", true},
      {header, "", true},
      {header.substr(0, 6), "", true},
      {"", std::string(3000, 'j'), true},  // a journal of other contents is not replayed
      {"plain text", "", false},
      {header + "x", "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file.size());
    dir_.write("names.idx", c.file);
    if (!c.journal.empty()) dir_.write("names.idx-journal", c.journal);
    if (c.madeAnew) {
      expectNewContents();
      continue;
    }
    ConsoleCapture console;
    int32_t code = -1;
    EXPECT_EQ(open("NAMES", 'R', 'S', 1, &code), nullptr);
    EXPECT_EQ(code, 3);
    // A file with other contents must survive the refused open byte for byte, even though the open
    // was for update.
    EXPECT_EQ(readFile(namesFile()), c.file);
  }
}

TEST_F(NewContents, AFileThatCannotBeReadIsNeverMadeAnew) {
  expectNewContents();
  std::string before = readFile(namesFile());
  {
    FaultyStreams streams;
    ConsoleCapture console;
    // All reads fail from the first on. The open must not take a file that it cannot read for an
    // empty one and write new contents over it.
    streams.failFrom(StreamOp::kRead, 0);
    int32_t code = -1;
    EXPECT_EQ(open("NAMES", 'R', 'S', 1, &code), nullptr);
    EXPECT_EQ(code, 3);
    EXPECT_NE(console.text().find("is damaged: it cannot be read"), std::string::npos) << console.text();
  }
  EXPECT_EQ(readFile(namesFile()), before);
}

TEST_F(NewContents, ACreationThatFailsLeavesNoFile) {
  // Moves the first failing write on by one each round. If creation takes 5 writes, rounds 0 to 4
  // fail and round 5 meets no fault, which ends the test.
  for (long failFrom = 0; failFrom < 100; ++failFrom) {
    SCOPED_TRACE(failFrom);
    FaultyStreams streams;
    ConsoleCapture console;
    streams.failFrom(StreamOp::kWrite, failFrom);
    int32_t code = -1;
    VORN_Index *index = open("NAMES", 'R', 'S', 1, &code);
    if (!streams.injected()) {
      EXPECT_EQ(code, 1);
      close(index);
      return;
    }
    EXPECT_EQ(index, nullptr);
    EXPECT_EQ(code, 9);
    // A failed creation must also close what it opened, besides deleting the file and its journal.
    EXPECT_EQ(streams.openStreams(), 0);
    EXPECT_FALSE(std::filesystem::exists(namesFile()));
    EXPECT_FALSE(std::filesystem::exists(namesFile() + "-journal"));
  }
  ADD_FAILURE() << "the creation never completed";
}

TEST_F(NewContents, ACreationCutShortAtAnyWriteIsMadeAnew) {
  long writes;
  {
    CrashingStreams streams;
    ASSERT_NE(open("NAMES"), nullptr);
    // Read before TearDown, so the range covers the writes of the open itself and not those of the
    // close.
    writes = streams.writes();
    TearDown();
  }
  for (long crashAt = 0; crashAt < writes; ++crashAt) {
    SCOPED_TRACE(crashAt);
    // Each round starts without a file, so that its first open goes through the same writes as the
    // counted one.
    std::filesystem::remove(namesFile());
    for (long crashAgainAt : {crashAt, 0L}) {  // and the open that makes it anew is cut short too
      CrashingStreams streams(crashAgainAt);
      ConsoleCapture console;
      open("NAMES");
      // Closes the handle if the open returned one, still under the crashing streams, so that
      // nothing more reaches the file.
      TearDown();
      ASSERT_TRUE(streams.died());
    }
    expectNewContents();
  }
}

}  // namespace
}  // namespace vorn::testing
