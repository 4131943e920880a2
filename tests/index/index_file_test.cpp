// Index files: the layout of a new file, the free list and its extension,
// the buffer pool, the flush order, and the header block operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "index_fixture.h"
#include "support/console.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

using IndexFile = IndexTest;

// Lower-case key type and length letters are accepted here, and code 1 marks a file that this open
// created. The handle is closed before the bytes are read, so the checks see what reached the
// disk.
TEST_F(IndexFile, NewFileHasTheDocumentedLayout) {
  int32_t code = -1;
  VORN_Index *index = open("CITY", 'r', 's', 1, &code);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(code, 1);
  close(index);

  std::string file = readFile(namesFile());
  // One header block and pages 0 to 9, of 1024 bytes each. Page p therefore starts at (p + 1) *
  // 1024.
  ASSERT_EQ(file.size(), 11u * 1024);
  std::string header = file.substr(0, 1024);
  EXPECT_EQ(word(header, 0), 0x19AECE41u);
  EXPECT_EQ(word(header, 4), 1600u);
  EXPECT_EQ(header.substr(8, 10), "vorn tests");
  EXPECT_EQ(header.find_first_not_of(' ', 18), std::string::npos) << "blank padding to the end";

  // Page 0 is the directory. It heads the free list, and from offset 28 it holds one word per
  // sequence with that sequence's root page, where entry 0 is unused and stays 0.
  std::string dir = pageBytes(namesFile(), 0);
  EXPECT_EQ(word(dir, 0), 0u);
  EXPECT_EQ(dir[15], 5);
  EXPECT_EQ(word(dir, 16), 2u) << "first free page";
  EXPECT_EQ(word(dir, 20), 9u) << "last page";
  // These fields are two bytes wide with the low byte first, so they are put together by hand
  // instead of with word().
  EXPECT_EQ(dir[24] | dir[25] << 8, 10) << "extension";
  EXPECT_EQ(dir[26] | dir[27] << 8, 1) << "sequence count";
  EXPECT_EQ(word(dir, 28), 0u);
  EXPECT_EQ(word(dir, 32), 1u) << "root of sequence 1";

  std::string root = pageBytes(namesFile(), 1);
  EXPECT_EQ(word(root, 0), 1u);
  EXPECT_EQ(root[14], 1) << "index number";
  EXPECT_EQ(root[15], 1) << "node page";
  EXPECT_EQ(word(root, 16), 2u) << "key type R";
  EXPECT_EQ(word(root, 20), 4u) << "first free node";
  EXPECT_EQ(word(root, 24), 16u);
  // Offset 40 is node slot 3, since slot s lies at 16 + 8 * s. The three slots before it are taken
  // up by the fields at offsets 16 to 39, which is why the first free node is 4.
  EXPECT_EQ(word(root, 40), 0u);
  EXPECT_EQ(word(root, 44), 0u) << "the tree root is an empty leaf";
  // A free node has all bits set in its first word and the next free slot in its second. Slot 125
  // is the last that fits, as 16 + 8 * 126 = 1024, and its link of 0 ends the list.
  for (uint32_t slot = 4; slot < 126; ++slot) {
    EXPECT_EQ(word(root, 16 + 8 * slot), 0xFFFFFFFFu);
    EXPECT_EQ(word(root, 20 + 8 * slot), slot == 125 ? 0 : slot + 1);
  }
  // Pages 2 to 9 form the free list in ascending order, linked through the word at offset 4, with
  // 0 as the end.
  for (uint32_t page = 2; page <= 9; ++page) {
    std::string free = pageBytes(namesFile(), page);
    EXPECT_EQ(word(free, 0), page);
    EXPECT_EQ(word(free, 4), page == 9 ? 0 : page + 1);
    EXPECT_EQ(free[15], 2);
  }
}

// A new file has eight free pages, 2 to 9, so the ninth request finds the list empty and makes the
// file grow. The last page goes from 9 to 19, page 10 answers the request and page 11 heads the
// new list.
TEST_F(IndexFile, FreeListRunsDryAndTheFileGrowsByTheExtension) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  FileControl *file = index->file;
  std::vector<uint32_t> taken;
  for (int i = 0; i < 9; ++i) {
    PageRef page;
    taken.push_back(takeFreePage(file, kBucketPage, 0, "test", &page));
  }
  EXPECT_EQ(taken, (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(lastPageOf(file), 19u);
  EXPECT_EQ(dirFirstFree(file->directory), 11u);
  {
    // The block ends this reference before the next page is taken.
    PageRef page;
    ASSERT_TRUE(page.readAny(file, 3, "test"));
    returnPage(file, &page, "test");
  }
  PageRef again;
  // A returned page goes to the head of the list, so page 3 comes back before page 11. The kind
  // byte at offset 15 is set to the kind asked for, whatever the page was before.
  EXPECT_EQ(takeFreePage(file, kRelationPage, 0, "test", &again), 3u);
  EXPECT_EQ(again.image[15], kRelationPage);
}

TEST_F(IndexFile, PoolKeepsTheTwoLatestInPlaceAndMovesOthersToTheEnd) {
  VORN_Index *index = open("NAMES", 'R', 'S', 1, nullptr, 5);
  ASSERT_NE(index, nullptr);
  FileControl *file = index->file;
  // Five different pages fill the five buffers exactly, so the requests up to page 7 are hits.
  for (uint32_t page = 2; page <= 6; ++page) ASSERT_NE(requestPage(file, page, "test"), nullptr);
  // Lists the pages from the least to the most recently used by following the next links; a
  // negative index ends the chain.
  auto order = [file] {
    std::vector<uint32_t> pages;
    for (int buffer = file->lruHead; buffer >= 0; buffer = file->control[buffer].next)
      pages.push_back(file->control[buffer].page);
    return pages;
  };
  EXPECT_EQ(order(), (std::vector<uint32_t>{2, 3, 4, 5, 6}));
  // Page 5 is next to last in the order, and a hit on either of the last two buffers moves
  // nothing.
  requestPage(file, 5, "test");
  EXPECT_EQ(order(), (std::vector<uint32_t>{2, 3, 4, 5, 6})) << "a hit on the previous MRU stays";
  requestPage(file, 3, "test");
  EXPECT_EQ(order(), (std::vector<uint32_t>{2, 4, 5, 6, 3}));
  requestPage(file, 7, "test");
  EXPECT_EQ(order(), (std::vector<uint32_t>{4, 5, 6, 3, 7})) << "the LRU head is the victim";
  // Pinning goes by the address of the page image, which is worked out here from the buffer's
  // index. The head holds page 4, so page 5 behind it is evicted for page 8, while page 4 keeps
  // its place.
  const uint8_t *head = file->buffers + file->lruHead * kPageSize;
  pinImage(file, head);
  requestPage(file, 8, "test");
  EXPECT_EQ(order(), (std::vector<uint32_t>{4, 6, 3, 7, 8})) << "a pinned buffer is passed over";
  unpinImage(file, head);
}

// The file is created and closed first, because a read-only open does not create one.
TEST_F(IndexFile, ReadOnlyPoolDropsAnEvictedChange) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  close(index);
  index = open("NAMES", 'R', 'S', 0, nullptr, 5);
  ASSERT_NE(index, nullptr);
  FileControl *file = index->file;
  uint8_t *image = requestPage(file, 2, "test");
  ASSERT_NE(image, nullptr);
  image[100] = 0x5A;
  markDirty(file, image);
  // Seven other pages pass through five buffers, so page 2 must leave the pool. Reading it again
  // gives the byte on disk, which shows that the change was not written.
  for (uint32_t page = 3; page <= 9; ++page) requestPage(file, page, "test");
  image = requestPage(file, 2, "test");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image[100], 0);
}

std::vector<long> seekOffsets;
// Stands in for the seek callback: it notes the offset and then does the real seek, so that the
// flush still works.
int recordingSeek(void *stream, int32_t offset, int32_t origin) {
  seekOffsets.push_back(offset);
  return std::fseek(static_cast<FILE *>(stream), offset, origin);
}

TEST_F(IndexFile, FlushWritesInAscendingPageOrder) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbSetDurability(index, VORN_DB_DURABLE_NONE), 0) << "no reads of the old images in between";
  FileControl *file = index->file;
  // The pages are dirtied out of order, and their reads happen before the recording callback is
  // set, so they leave no offsets in the list.
  for (uint32_t page : {7u, 3u, 9u, 5u}) markDirty(file, requestPage(file, page, "test"));
  // The directory and the root page have dirty flags of their own, yet they must take their places
  // in the same ascending order.
  file->directoryDirty = 1;
  index->rootDirty = 1;
  VORN_Callback saved = VORN_cbGet(VORN_CB_FSEEK);
  VORN_cbSet(VORN_CB_FSEEK, reinterpret_cast<VORN_Callback>(recordingSeek));
  seekOffsets.clear();
  EXPECT_EQ(VORN_dbFlush(index), 0);
  VORN_cbSet(VORN_CB_FSEEK, saved);
  // Each offset is (page + 1) * 1024, for pages 0, 1, 3, 5, 7 and 9.
  EXPECT_EQ(seekOffsets, (std::vector<long>{1024, 2048, 4096, 6144, 8192, 10240}));
}

TEST_F(IndexFile, OpenChecksItsParameters) {
  struct Case {
    char keyType, keyLength;
    int16_t buffers, pages, extension;
    int32_t mode, expected;
  } cases[] = {
      {'R', 'S', 4, 10, 10, 1, 6},   // fewer than 5 buffers
      {'R', 'S', 5, 9, 10, 1, 6},    // fewer than 10 pages
      {'R', 'S', 5, 10, 9, 1, 6},    // extension below 10
      {'X', 'S', 5, 10, 10, 1, 6},   // key type
      {'R', 'M', 5, 10, 10, 1, 6},   // key length
      {'S', 'L', 5, 10, 10, 1, 6},   // long keys have only the Pearson hash
      {'U', 'L', 5, 10, 10, 1, 6},
      {'Z', 'L', 5, 10, 10, 1, 6},
      {'R', 'S', 5, 10, 10, 0, 3},   // read only and missing
  };
  for (const Case &c : cases) {
    // Starting from -1 shows that the open itself stored the code.
    int32_t code = -1;
    EXPECT_EQ(openWith(catalogueText(), "NAMES", c.keyType, c.keyLength, c.mode, &code, c.buffers, c.pages,
                       c.extension),
              nullptr);
    EXPECT_EQ(code, c.expected) << c.keyType << c.keyLength << " " << c.buffers << " " << c.pages;
  }
  int32_t code = -1;
  // The smallest permitted sizes are accepted. Code 1 also shows that none of the refused opens
  // above left a file behind.
  EXPECT_NE(openWith(catalogueText(), "NAMES", 'r', 'l', 1, &code, 5, 10, 10), nullptr);
  EXPECT_EQ(code, 1);
}

// Refuses the first open for update, as a file system may for a moment.
int refusedUpdates = 0;
void *refuseFirstUpdate(const char *path, const char *mode) {
  // The counter is reached only when the mode is "r+b", so it counts the update attempts and no
  // other opens.
  if (std::strcmp(mode, "r+b") == 0 && refusedUpdates++ == 0) return nullptr;
  return std::fopen(path, mode);
}

// A refused update must not be taken for a missing file, since creating one would lose the stored
// keys. The open tries again: two attempts are counted, the code is 0 for an existing file instead
// of 1, and pointer 7 is still there.
TEST_F(IndexFile, AFileThatCouldNotBeOpenedForUpdateIsNeverMadeAnew) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbInsert(index, "SMITH", 7, 0), 0);
  close(index);

  VORN_Callback savedOpen = VORN_cbGet(VORN_CB_FOPEN);
  refusedUpdates = 0;
  VORN_cbSet(VORN_CB_FOPEN, reinterpret_cast<VORN_Callback>(refuseFirstUpdate));
  int32_t code = -1;
  index = openWith(catalogueText(), "NAMES", 'R', 'S', 1, &code, 10);
  // The callback is restored before the assertion, so a failure here cannot leave it in place for
  // later tests.
  VORN_cbSet(VORN_CB_FOPEN, savedOpen);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(refusedUpdates, 2);
  EXPECT_EQ(pointersOf(index, "SMITH"), std::set<uint32_t>{7});
}

TEST_F(IndexFile, ValidFileWantsMagicVersionAndTheExactCreator) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  close(index);
  std::string path = namesFile();
  EXPECT_EQ(VORN_dbIsValidFile(path.c_str(), "vorn tests"), 1);
  // The creator name must match in case and in full; a leading part of it is not enough.
  EXPECT_EQ(VORN_dbIsValidFile(path.c_str(), "VORN TESTS"), 0);
  EXPECT_EQ(VORN_dbIsValidFile(path.c_str(), "vorn"), 0);
  EXPECT_EQ(VORN_dbIsValidFile(dir_.file("missing").c_str(), "vorn tests"), 0);

  std::string bytes = readFile(path);
  // The version is stored low byte first at offset 4: 1700 is 0x06A4, giving the bytes A4 and 06.
  bytes[4] = static_cast<char>(1700 & 0xFF);
  bytes[5] = static_cast<char>(1700 >> 8);
  dir_.write("names.idx", bytes);
  EXPECT_EQ(VORN_dbIsValidFile(path.c_str(), "vorn tests"), 1);
  index = open("NAMES");
  EXPECT_NE(index, nullptr) << "version 1700 opens";
  close(index);
  // With the high byte still 06 the version becomes 0x0601, or 1537, which both the check and the
  // open refuse.
  bytes[4] = 1;
  dir_.write("names.idx", bytes);
  EXPECT_EQ(VORN_dbIsValidFile(path.c_str(), "vorn tests"), 0);
  int32_t code = -1;
  EXPECT_EQ(open("NAMES", 'R', 'S', 1, &code), nullptr);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(VORN_dbIsValidFile(dir_.write("short", "abc").c_str(), ""), 0);
}

TEST_F(IndexFile, CreatorNameIsCutTo255Characters) {
  std::string catalogue = catalogueText();
  // The array holds a pointer into the catalogue string, so that string must stay alive during the
  // open. A null pointer ends the list.
  const char *blocks[] = {catalogue.c_str(), nullptr};
  std::string creator(300, 'c');
  int32_t code;
  VORN_Index *index = VORN_dbOpen("NAMES", 'R', 'S', &code, 10, 10, 10, blocks, creator.c_str(), 1);
  ASSERT_NE(index, nullptr);
  // This open bypasses the fixture's helper, so the handle is added to its list by hand.
  handles_.push_back(index);
  close(index);
  EXPECT_EQ(VORN_dbIsValidFile(namesFile().c_str(), std::string(255, 'c').c_str()), 1);
}

TEST_F(IndexFile, MetadataIsCutAndPaddedAndReadBackByLength) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  close(index);
  std::string pathText = namesFile();
  const char *path = pathText.c_str();
  // Room for the 799 characters asked for below and the closing NUL.
  char text[800] = "";
  EXPECT_EQ(VORN_dbSetMetadata(path, "first metadata text"), 0);
  EXPECT_EQ(VORN_dbSetMetadata(path, "second"), 0);
  EXPECT_EQ(VORN_dbGetMetadata(path, text, 799), 0);
  EXPECT_STREQ(text, "second") << "the old text's tail is blanked";
  // The length limits how many characters are copied, and the result is NUL-terminated even at
  // length 0.
  EXPECT_EQ(VORN_dbGetMetadata(path, text, 0), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(VORN_dbGetMetadata(path, text, 6), 0);
  EXPECT_STREQ(text, "second");
  EXPECT_EQ(VORN_dbGetMetadata(path, text, 3), 0);
  EXPECT_STREQ(text, "sec");

  EXPECT_EQ(VORN_dbSetMetadata(path, std::string(800, 'm').c_str()), 0);
  EXPECT_EQ(VORN_dbGetMetadata(path, text, 799), 0);
  // Of 800 characters 759 are kept. The creator name before them and the blank in the last byte of
  // the header block are left as they were.
  EXPECT_EQ(std::string(text), std::string(759, 'm'));
  std::string header = readFile(pathText).substr(0, 1024);
  EXPECT_EQ(header.substr(8, 10), "vorn tests") << "the creator name stays";
  EXPECT_EQ(header[1023], ' ');
  EXPECT_EQ(VORN_dbIsValidFile(path, "vorn tests"), 1);

  EXPECT_EQ(VORN_dbGetMetadata(dir_.file("missing").c_str(), text, 10), 3);
  EXPECT_EQ(VORN_dbSetMetadata(dir_.file("missing").c_str(), "x"), 3);
}

}  // namespace
}  // namespace vorn::testing
