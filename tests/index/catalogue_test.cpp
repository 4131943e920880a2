// The catalogue, handles, open, flush, close and remove, the insert cache
// and the texts of the return codes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "index/catalogue.h"
#include "index_fixture.h"
#include "support/console.h"
#include "support/fault_injection.h"

namespace vorn::testing {
namespace {

using Catalogue = IndexTest;

// The index library is driven here from catalogue text, which names files and the numbered key
// sequences in them, down to the bytes of the pages. A test opens a sequence by name, inserts
// through the cache, and checks return codes and then the stored keys, often after a reopen. An
// open answers 0 for a sequence that exists, 1 when it made the file and 2 when it added a
// sequence to an existing file. All handles share the global catalogue, which the last close
// unloads, so a test that needs other catalogue text read must close its handles first.
TEST_F(Catalogue, HostTextNeedsItsEnd) {
  std::string file = "FILE " + namesFile() + "\r\nINDEX 0 NAMES\r\n";
  int32_t code = -1;
  EXPECT_EQ(openWith(file, "NAMES", 'R', 'S', 1, &code, 10), nullptr);
  EXPECT_EQ(code, 5);
  EXPECT_NE(openWith(file + "END", "names", 'R', 'S', 1, &code, 10), nullptr);
  EXPECT_EQ(code, 1);
}

TEST_F(Catalogue, LineErrors) {
  // The valid FILE line goes in front of each bad line, so that the refusal can come just from the
  // line under test.
  const std::string file = "FILE " + namesFile() + "\n";
  const char *lines[] = {
      "INDEX 249 NAMES\n",     "INDEX 0 NINECHARS\n",  "INDEX -1 NAMES\n", "INDEX 0\n",
      "INDEX X NAMES\n",       "INDEX 0 NAMES\nINDEX 1 names\n", "INDEX 0 NAMES\nINDEX 0 OTHER\n",
      "INCLUDE\n",
  };
  for (const char *line : lines) {
    int32_t code = -1;
    EXPECT_EQ(openWith(file + line + "END\n", "NAMES", 'R', 'S', 1, &code, 10), nullptr) << line;
    EXPECT_EQ(code, 5) << line;
  }
  int32_t code = -1;
  EXPECT_EQ(openWith("INDEX 0 NAMES\nEND\n", "NAMES", 'R', 'S', 1, &code, 10), nullptr);
  EXPECT_EQ(code, 5) << "INDEX before any FILE";
  EXPECT_EQ(openWith("FILE \nINDEX 0 NAMES\nEND\n", "NAMES", 'R', 'S', 1, &code, 10), nullptr);
  EXPECT_EQ(code, 5) << "FILE without a path";
  EXPECT_EQ(openWith("FILE " + std::string(256, 'p') + "\nEND\n", "NAMES", 'R', 'S', 1, &code, 10), nullptr);
  EXPECT_EQ(code, 5) << "a path of 256 characters";
  EXPECT_EQ(openWith(file + "REM " + std::string(300, 'x') + "\nINDEX 0 NAMES\nEND\n", "NAMES", 'R', 'S', 1, &code, 10),
            nullptr);
  EXPECT_EQ(code, 5) << "a line of 304 characters";
  EXPECT_EQ(openWith(file + "INCLUDE " + dir_.file("missing.xrf") + "\nEND\n", "NAMES", 'R', 'S', 1, &code, 10),
            nullptr);
  // An included file that cannot be found has its own code, apart from the 5 of a malformed line.
  EXPECT_EQ(code, 4);
  EXPECT_EQ(openWith(file + "INDEX 0 NAMES\nEND\n", "OTHER", 'R', 'S', 1, &code, 10), nullptr);
  EXPECT_EQ(code, 3) << "a name the catalogue lacks";
}

TEST_F(Catalogue, NumbersRepeatAcrossFilesAndPathsKeepTheirBlanks) {
  // Keywords are read in any case, and the empty line, the REMARK line and the words after PLACES
  // are passed over. Both sequences have number 0, which is allowed because a number needs to be
  // unique just within its file.
  std::string text = "file  " + namesFile() + "\nIndex 0 NAMES\n\nREMARK ignored\nFILE " + placesFile() +
                     "\nINDEX 0 PLACES trailing words\nend\n";
  int32_t code = -1;
  VORN_Index *places = openWith(text, "PLACES", 'R', 'S', 1, &code, 10);
  ASSERT_NE(places, nullptr);
  EXPECT_EQ(code, 1);
  CatalogueEntry *names = findCatalogueEntry("names");
  ASSERT_NE(names, nullptr);
  std::string path = " ";
  path += namesFile();
  EXPECT_EQ(std::string(names->file->fileName), path) << "the second blank starts the path";
  EXPECT_NE(names->file, places->file);
}

TEST_F(Catalogue, IncludedFilesAndTheDefaultCatalogueFile) {
  dir_.write("part.xrf", "FILE " + namesFile() + "\nINDEX 3 NAMES\nEND\nINDEX 4 CITY\n");
  std::string text = std::string("INCLUDE ") + dir_.file("part.xrf") + "\nFILE " + placesFile() + "\nINDEX 0 PLACES\nEND";
  int32_t code = -1;
  VORN_Index *city = openWith(text, "CITY", 'R', 'S', 1, &code, 10);
  ASSERT_NE(city, nullptr) << "END in an included file is an ordinary line";
  EXPECT_EQ(city->indexNumber, 4);
  // This was the one open handle, so closing it unloads the catalogue and lets the next open read
  // indxname.xrf.
  close(city);

  dir_.write("indxname.xrf", "FILE " + namesFile() + "\nINDEX 7 NAMES\nEND\nINDEX 8 CITY\n");
  std::filesystem::path saved = std::filesystem::current_path();
  // The default catalogue file is looked up in the current directory, so the change must come
  // before the opens. Numbers 7 and 8, instead of the 3 and 4 of part.xrf, show which file was
  // read.
  std::filesystem::current_path(dir_.path());
  const char *emptyText[] = {"", nullptr};
  VORN_Index *names = VORN_dbOpen("NAMES", 'R', 'S', &code, 10, 10, 10, emptyText, "", 1);
  VORN_Index *cityToo = VORN_dbOpen("CITY", 'R', 'S', &code, 10, 10, 10, nullptr, "", 1);
  // The directory is put back before the assertions, because a failing ASSERT leaves the test at
  // once.
  std::filesystem::current_path(saved);
  ASSERT_NE(names, nullptr);
  ASSERT_NE(cityToo, nullptr);
  // These handles came straight from VORN_dbOpen, so they are entered in the fixture's list by
  // hand.
  handles_.push_back(names);
  handles_.push_back(cityToo);
  EXPECT_EQ(names->indexNumber, 7);
  EXPECT_EQ(cityToo->indexNumber, 8);
}

TEST_F(Catalogue, SameNameSameHandleUntilTheLastClose) {
  VORN_Index *first = open("NAMES");
  ASSERT_NE(first, nullptr);
  int32_t code = -1;
  // A second open of the name, in any case, returns the handle already there and adds to its count
  // of users; it then takes two closes to end it.
  VORN_Index *second = open("names", 'R', 'S', 1, &code);
  EXPECT_EQ(second, first);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(VORN_dbInsert(first, "KEY", 1, 0), 0);
  close(second);
  EXPECT_EQ(VORN_dbInsert(first, "KEY", 2, 0), 0) << "still open";
  EXPECT_TRUE(catalogue.loaded);
  close(first);
  EXPECT_FALSE(catalogue.loaded) << "the last close unloads the catalogue";
  // 13 answers both a handle already given back and a null argument.
  EXPECT_EQ(VORN_dbClose(&first), 13);
  EXPECT_EQ(VORN_dbClose(nullptr), 13);
}

TEST_F(Catalogue, NewSequenceInAnExistingFileIsOnDiskAtOnce) {
  VORN_Index *names = open("NAMES");
  ASSERT_NE(names, nullptr);
  int32_t code = -1;
  VORN_Index *city = open("CITY", 'S', 'S', 1, &code);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(code, 2);
  // The directory page is read from disk while both handles are still open, so neither a flush by
  // the test nor a close can have put the new sequence there.
  std::string dir = pageBytes(namesFile(), 0);
  EXPECT_EQ(dir[26], 2) << "two sequences";
  // The root page numbers start at byte 28 of the directory, four bytes each, so the root of
  // sequence 1 is at byte 32. Zero would mean that it has none.
  uint32_t root = word(dir, 28 + 4);
  EXPECT_NE(root, 0u);
  std::string rootPage = pageBytes(namesFile(), root);
  EXPECT_EQ(rootPage[14], 1);
  EXPECT_EQ(word(rootPage, 16), 1u) << "key type S";
  close(city);
  close(names);
  EXPECT_NE(open("CITY", 'R', 'S', 1, &code), nullptr) << "the catalogue is read again";
  EXPECT_EQ(code, 0) << "and the sequence is there";
}

TEST_F(Catalogue, ReadOnlyIndexRefusesChanges) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbInsert(index, "KEY", 1, 0), 0);
  // An open name hands back its existing handle, so the writable one must go before the read-only
  // open.
  close(index);
  int32_t code = -1;
  index = open("NAMES", 'R', 'S', 0, &code);
  ASSERT_NE(index, nullptr);
  ConsoleCapture console;
  EXPECT_EQ(VORN_dbInsert(index, "KEY", 2, 0), 9);
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 1), 9);
  EXPECT_EQ(VORN_dbDeleteAll(index, "KEY"), 9);
  EXPECT_NE(console.text().find("Index open for write (VORN_dbInsert)"), std::string::npos);
  EXPECT_EQ(pointersOf(index, "KEY"), (std::set<uint32_t>{1}));
  // CITY is in the catalogue but not yet in the file, and creating it would need a write; the
  // answer is the same 3 as for an unknown name.
  EXPECT_EQ(open("CITY", 'R', 'S', 0, &code), nullptr);
  EXPECT_EQ(code, 3) << "no sequence is created in a read-only file";
  EXPECT_NE(console.text().find("Read/write access on index create"), std::string::npos);
}

// Collects what follows the backslash in each key that matches the pattern, in the order the index
// returns them. "SMITH\C" gives "C" for the pattern SMITH. No match, or a failed search, gives an
// empty list.
std::vector<std::string> payloadsOf(VORN_Index *index, const char *pattern) {
  std::vector<std::string> payloads;
  char out[84];
  if (VORN_dbFindMatch(index, pattern) != 0) return payloads;
  while (VORN_dbNextMatch(index, out) == 0) payloads.push_back(out);
  return payloads;
}

TEST_F(Catalogue, SmallCacheKeepsInsertionOrderLargerOneSorts) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbSetInsertCacheSize(index, 3), 0);
  // The pointer is 1 in each insert, so just the payloads can show the order.
  for (const char *key : {"SMITH\\C", "SMITH\\A", "SMITH\\B"}) ASSERT_EQ(VORN_dbInsert(index, key, 1, 0), 0);
  EXPECT_EQ(payloadsOf(index, "SMITH"), (std::vector<std::string>{"C", "A", "B"}));
  ASSERT_EQ(VORN_dbSetInsertCacheSize(index, 5), 0);
  // Four items leave one of the five places free, so nothing is written yet. The fifth fills the
  // cache, and the flush sorts all five: inserted E to A, they come back A to E.
  for (const char *key : {"JONES\\E", "JONES\\D", "JONES\\C", "JONES\\B"}) ASSERT_EQ(VORN_dbInsert(index, key, 1, 0), 0);
  EXPECT_EQ(index->cache.count, 4) << "still cached";
  ASSERT_EQ(VORN_dbInsert(index, "JONES\\A", 1, 0), 0) << "the fifth item flushes";
  EXPECT_EQ(payloadsOf(index, "JONES"), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(Catalogue, CacheSortsPointersAsUnsignedValues) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbSetInsertCacheSize(index, 6), 0);
  // The sixth insert fills the cache and flushes it. Compared as signed numbers, 0x80000001 and
  // 0xFFFFFFF0 would sort before 1. The results are not checked because the second 5 is a
  // duplicate, which the index stores once.
  for (uint32_t pointer : {0x80000001u, 5u, 0xFFFFFFF0u, 0x7FFFFFFFu, 5u, 1u}) VORN_dbInsert(index, "KEY", pointer, 0);
  EXPECT_EQ(pointersOf(index, "KEY"), (std::set<uint32_t>{1, 5, 0x7FFFFFFF, 0x80000001u, 0xFFFFFFF0u}));
  // pointersOf returns a set, which sorts by itself and so proves nothing about the stored order.
  // Its search leaves the entry of KEY in index->found, and from there the raw cell can be
  // reached.
  EntryData data = index->found.data;
  ASSERT_EQ(data.kind, kRelationEntry);
  PageRef page;
  ASSERT_TRUE(page.read(index->file, data.value, kRelationPage, 0, "test"));
  // Cells of 44 bytes follow a 16-byte page header, so cell 2 would start at 16 + 88 = 104. Within
  // a cell each pointer takes four bytes.
  const uint8_t *cell = page.image + 16 + 44 * data.cell;
  std::vector<uint32_t> order;
  for (int slot = 0; slot < 5; ++slot) order.push_back(get32(cell + 4 * slot));
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 5, 0x7FFFFFFF, 0x80000001u, 0xFFFFFFF0u}));
}

TEST_F(Catalogue, CachedInsertsAreSeenByEveryOtherOperationAndByClose) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  // With room for 100 items the cache never fills in this test, so it is the search, the delete,
  // the group insert or the close that has to flush it.
  ASSERT_EQ(VORN_dbSetInsertCacheSize(index, 100), 0);
  ASSERT_EQ(VORN_dbInsert(index, "KEY\\1", 1, 0), 0);
  EXPECT_EQ(VORN_dbFindMatch(index, "KEY"), 0);
  ASSERT_EQ(VORN_dbInsert(index, "GONE", 1, 0), 0);
  EXPECT_EQ(VORN_dbDelete(index, "GONE", 1), 0);
  ASSERT_EQ(VORN_dbInsert(index, "KEPT", 3, 0), 0);
  // The zero ends the group and is not stored as a pointer.
  const uint32_t group[] = {1, 2, 0};
  EXPECT_EQ(VORN_dbInsertGroup(index, "GROUP", group), 0);
  index = reopen(index, "NAMES");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(pointersOf(index, "KEPT"), (std::set<uint32_t>{3}));
  EXPECT_EQ(pointersOf(index, "GROUP"), (std::set<uint32_t>{1, 2}));
  // -1 says that the index has no entry for the key.
  EXPECT_EQ(entryKind(index, "GONE"), -1);
  EXPECT_EQ(VORN_dbSetInsertCacheSize(nullptr, 4), 13);
  EXPECT_EQ(VORN_dbFlushInsertCache(nullptr), 13);
}

TEST_F(Catalogue, ShrinkingTheCacheReportsAFailedFlush) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbSetInsertCacheSize(index, 3000), 0);
  for (int n = 0; n < 2000; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("K", n).c_str(), 1, 0), 0);
  // The faults start after the inserts: all 2000 items are still in the cache of 3000, and the
  // flush forced by the smaller size meets the first failing write.
  FaultyStreams streams;
  ConsoleCapture console;
  streams.failFrom(StreamOp::kWrite, 0);
  EXPECT_EQ(VORN_dbSetInsertCacheSize(index, 1), 9) << "the file cannot grow";
  // The new size holds and the cache is empty even though the call answered 9.
  EXPECT_EQ(index->cache.capacity, 1);
  EXPECT_EQ(index->cache.count, 0);
}

TEST_F(Catalogue, RemoveFreesTheSequencesPagesOnly) {
  VORN_Index *names = open("NAMES");
  VORN_Index *city = open("CITY");
  ASSERT_NE(names, nullptr);
  ASSERT_NE(city, nullptr);
  for (int n = 0; n < 500; ++n) {
    ASSERT_EQ(VORN_dbInsert(names, numbered("N", n).c_str(), n + 1, 0), 0);
    // The numbers 0 to 499 are spread over seven keys. Those with remainder 3 run from 3 to 493,
    // which makes the 71 pointers expected of C3 below.
    ASSERT_EQ(VORN_dbInsert(city, numbered("C", n % 7).c_str(), n + 1, 0), 0);
  }
  auto held = std::find(handles_.begin(), handles_.end(), names);
  // The remove ends the handle, so the handle leaves the fixture's list beforehand.
  handles_.erase(held);
  EXPECT_EQ(VORN_dbRemove(&names), 0);
  EXPECT_EQ(names, nullptr);
  // Page 0 is the directory and belongs to no single sequence, so the walk starts at 1. Each other
  // page must be free or carry number 1, that of CITY.
  for (uint32_t number = 1; number <= lastPageOf(city->file); ++number) {
    PageRef page;
    ASSERT_TRUE(page.readAny(city->file, number, "test"));
    EXPECT_TRUE(pageTypeOf(page.image) == kFreePage || indexNumberOf(page.image) == 1) << number;
  }
  EXPECT_EQ(pointersOf(city, "C3").size(), 71u);
  int32_t code = -1;
  names = open("NAMES", 'R', 'S', 1, &code);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(code, 2) << "the sequence is gone";
  EXPECT_TRUE(storedKeys(names).empty());
  EXPECT_EQ(VORN_dbRemove(nullptr), 13);
}

TEST_F(Catalogue, RemoveLeavesTheOtherOpenSequencesIntact) {
  std::string text = "FILE " + namesFile() + "\nINDEX 0 A\nINDEX 1 B\nINDEX 2 C\nEND\n";
  VORN_Index *a = openWith(text, "A", 'R', 'S', 1, nullptr, 10);
  VORN_Index *b = openWith(text, "B", 'R', 'S', 1, nullptr, 10);
  ASSERT_NE(openWith(text, "C", 'R', 'S', 1, nullptr, 10), nullptr) << "keeps the file open";
  ASSERT_TRUE(a != nullptr && b != nullptr);
  ASSERT_EQ(VORN_dbInsert(a, "X", 1, 0), 0);
  handles_.erase(std::find(handles_.begin(), handles_.end(), a));
  ASSERT_EQ(VORN_dbRemove(&a), 0);
  // B grows after the pages of A were freed. If the remove had touched B's pages or its place in
  // the directory, the reopen below would lose keys or find wrong pointers; key n must hold
  // exactly n + 1.
  for (int n = 0; n < 300; ++n) ASSERT_EQ(VORN_dbInsert(b, numbered("K", n).c_str(), n + 1, 0), 0);
  close(b);
  b = openWith(text, "B", 'R', 'S', 1, nullptr, 10);
  ASSERT_NE(b, nullptr);
  for (int n = 0; n < 300; ++n) ASSERT_EQ(pointersOf(b, numbered("K", n)), (std::set<uint32_t>{n + 1u})) << n;
}

TEST_F(Catalogue, RemoveUnderADirectoryThatCountsNoSequenceKeepsTheFileUsable) {
  VORN_Index *names = open("NAMES");
  ASSERT_NE(names, nullptr);
  close(names);
  std::string file = readFile(namesFile());
  // The directory page starts at byte 1024 of the file, and its byte 26 is the count of sequences.
  // With the count at 0, the remove has nothing to take one from. The handle was closed first so
  // that the edited bytes are what the next open reads.
  file[1024 + 26] = 0;
  dir_.write("names.idx", file);
  names = open("NAMES");
  ASSERT_NE(names, nullptr);
  handles_.erase(std::find(handles_.begin(), handles_.end(), names));
  ASSERT_EQ(VORN_dbRemove(&names), 0);
  int32_t code = -1;
  EXPECT_NE(open("CITY", 'R', 'S', 1, &code), nullptr);
  EXPECT_EQ(code, 2);
}

TEST_F(Catalogue, CodeTexts) {
  // Room for a text of 64 characters and its terminator.
  char text[65];
  VORN_dbQueryCodeEnum(0, text);
  EXPECT_STREQ(text, "");
  VORN_dbQueryCodeEnum(12, text);
  EXPECT_STREQ(text, "User record pointer already exists in index or key/ptr null");
  VORN_dbQueryCodeEnum(18, text);
  EXPECT_STREQ(text, "Bitmask will be converted to relation");
  VORN_dbQueryCodeEnum(19, text);
  EXPECT_STREQ(text, "Index file is in use by another process");
  VORN_dbQueryCodeEnum(20, text);
  EXPECT_STREQ(text, "Index file has a journal: open it for update once to recover it");
  VORN_dbQueryCodeEnum(21, text);
  EXPECT_STREQ(text, "Return code undefined");
  VORN_dbQueryCodeEnum(-1, text);
  EXPECT_STREQ(text, "Return code undefined");
}

TEST_F(Catalogue, FailedAllocationsLeakNothing) {
  std::string text = catalogueText();
  const char *blocks[] = {text.c_str(), nullptr};
  // An allocation may fail at any point of this body, so it must accept two outcomes: an open that
  // returns null with a code and no catalogue left loaded, or a handle that can be used and
  // closed.
  sweepAllocationFailures([&](long) {
    int32_t code = -1;
    VORN_Index *index = VORN_dbOpen("NAMES", 'R', 'S', &code, 10, 10, 10, blocks, "", 1);
    if (index == nullptr) {
      EXPECT_NE(code, 0);
      EXPECT_FALSE(catalogue.loaded);
      return;
    }
    VORN_dbSetInsertCacheSize(index, 3);
    // Forty inserts over four keys give each key ten pointers and flush the small cache again and
    // again. Their results go unchecked because any of them may meet the failure; what counts is
    // that the close still unloads the catalogue.
    for (int n = 0; n < 40; ++n) VORN_dbInsert(index, numbered("K", n % 4).c_str(), n + 1, 0);
    VORN_dbClose(&index);
    EXPECT_FALSE(catalogue.loaded);
  });
}

TEST_F(Catalogue, FailedWritesAreReported) {
  struct Case {
    // At level 0 a flush writes the pages directly; at levels 1 and 2 the journal comes before
    // them, so its header is the first write to fail.
    int32_t level;
    const char *message;  // the first write that fails: a page, or the journal's header
  } cases[] = {{0, "Invalid write, page"}, {1, "invalid write of its header"}, {2, "invalid write of its header"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.level);
    VORN_Index *index = open("NAMES");
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(VORN_dbSetDurability(index, c.level), 0);
    // The file is kept from case to case, so each level inserts a key of its own. The insert comes
    // before the faults, which leaves changed pages for the flush to write.
    ASSERT_EQ(VORN_dbInsert(index, numbered("KEY", c.level).c_str(), 1, 0), 0);
    {
      // The faults last until the end of this block, so the flush after it writes normally.
      FaultyStreams streams;
      ConsoleCapture console;
      streams.failFrom(StreamOp::kWrite, 0);
      EXPECT_EQ(VORN_dbFlush(index), 9);
      EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
    }
    EXPECT_EQ(VORN_dbFlush(index), 0) << "the pages stayed dirty and are written now";
    index = reopen(index, "NAMES");
    EXPECT_EQ(pointersOf(index, numbered("KEY", c.level)), (std::set<uint32_t>{1}));
    close(index);
  }
}

}  // namespace
}  // namespace vorn::testing
