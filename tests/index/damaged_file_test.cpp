// Damaged index files: truncation, links beyond the last page, counts and
// cell and node numbers out of range, keys without their NUL, loops, and
// random bytes changed anywhere.  Each gives an error code and a message,
// never a crash, an endless loop or a read outside a buffer.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "index/bitmap.h"
#include "index/bucket.h"
#include "index/key_lists.h"
#include "index/relation.h"
#include "index/segment_stack.h"
#include "index/tree_directory.h"
#include "index_fixture.h"
#include "support/console.h"

namespace vorn::testing {
namespace {

// Where the reference file keeps its structures.
struct Layout {
  uint32_t bucketPage;      // the page of "DIRECT"
  uint32_t relationPage;    // the first cell page of "REL"
  uint8_t relationCell;
  uint32_t bitmapPage;      // the first page of "BITS"
  uint32_t overflowPage;    // the leaf page of the SAME\n chain
};

class DamagedFile : public IndexTest {
 protected:
  // A file with direct entries over many bucket pages, a relation of
  // several cells, a bitmap of several pages and an overflow chain.
  void SetUp() override {
    VORN_Index *index = open("NAMES");
    ASSERT_NE(index, nullptr);
    for (int n = 0; n < 400; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("KEY", n).c_str(), n + 1, 0), 0);
    ASSERT_EQ(VORN_dbInsert(index, "DIRECT", 77, 0), 0);
    for (uint32_t p = 1; p <= 40; ++p) ASSERT_EQ(VORN_dbInsert(index, "REL", p * 11, 0), 0);
    for (uint32_t p = 1; p <= 150; ++p) ASSERT_EQ(VORN_dbInsert(index, "BITS", p * 200, 0), 0);
    for (int n = 0; n < 120; ++n) ASSERT_EQ(VORN_dbInsert(index, numbered("SAME\\", n).c_str(), n + 1, 0), 0);
    ASSERT_EQ(findEntry(index, SearchMode::kExact, "DIRECT"), Search::kFound);
    layout_.bucketPage = index->found.page;
    ASSERT_EQ(findEntry(index, SearchMode::kExact, "REL"), Search::kFound);
    ASSERT_EQ(index->found.data.kind, kRelationEntry);
    layout_.relationPage = index->found.data.value;
    layout_.relationCell = index->found.data.cell;
    ASSERT_EQ(findEntry(index, SearchMode::kExact, "BITS"), Search::kFound);
    ASSERT_EQ(index->found.data.kind, kBitmapEntry);
    layout_.bitmapPage = index->found.data.value;
    ASSERT_TRUE(walk(index, keyHashOf(index, "SAME"), &layout_.overflowPage));
    close(index);
    reference_ = readFile(namesFile());
  }

  // The reference file with bytes replaced at (page, offset).
  void damage(uint32_t page, size_t offset, const std::string &bytes) {
    std::string file = reference_;
    file.replace((page + 1) * 1024 + offset, bytes.size(), bytes);
    dir_.write("names.idx", file);
  }

  static std::string le32(uint32_t value) {
    return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 24)};
  }

  Layout layout_;
  std::string reference_;
};

// Runs everything an index offers over key; every code must be one the
// operation may give.
void exercise(VORN_Index *index, const std::string &key) {
  static const std::set<int32_t> insertCodes = {0, 9, 12};
  static const std::set<int32_t> deleteCodes = {0, 7, 8, 9, 18};
  EXPECT_TRUE(insertCodes.count(VORN_dbInsert(index, key.c_str(), 3, 0))) << key;
  EXPECT_TRUE(deleteCodes.count(VORN_dbDelete(index, key.c_str(), 11))) << key;
  char out[84];
  int32_t code = VORN_dbFindMatch(index, key.c_str());
  EXPECT_TRUE(code == 0 || code == 3 || code == 9) << code;
  for (int n = 0; code == 0 && n < 200; ++n) code = VORN_dbNextMatch(index, out);
  if (VORN_dbFind(index, key.c_str()) == 0)
    for (int n = 0; n < 100000 && VORN_dbGetNext(index) > 0; ++n) {
    }
  if (VORN_dbParse(index, (key + " / REL & #BITS").c_str(), 0, nullptr) == 0) {
    VORN_QueryResult *result = VORN_dbReturnQueryResult(index);
    for (int n = 0; result != nullptr && n < 2000000 && VORN_dbGetNextQueryResult(result) != 0; ++n) {
    }
    VORN_dbDeleteQueryResult(result);
  }
  if (findEntry(index, SearchMode::kExact, key.c_str()) == Search::kFound) {
    SegmentStack *stack = segmentStackOf(index);
    ASSERT_NE(stack, nullptr);
    EntryState state = entryStateOf(index->found.data);
    uint32_t next = 0;
    for (uint32_t segment = 0, loads = 0; loads < 100000; segment = next, ++loads) {
      stackReset(stack);
      if (loadSegment(stack, index, &state, segment, &next) != SegmentLoad::kMore || next <= segment) break;
    }
  }
}

const char *const kKeys[] = {"DIRECT", "REL", "BITS", "SAME\\3", "SAME\\119", "KEY7", "KEY399", "NEW"};

TEST_F(DamagedFile, TruncatedFileIsRefusedAtOpen) {
  dir_.write("names.idx", reference_.substr(0, reference_.size() / 2));
  for (int32_t mode : {1, 0}) {
    ConsoleCapture console;
    int32_t code = -1;
    EXPECT_EQ(open("NAMES", 'R', 'S', mode, &code), nullptr);
    EXPECT_EQ(code, 3);
    EXPECT_NE(console.text().find("Index file " + namesFile() + " is damaged: the file ends before page"),
              std::string::npos)
        << console.text();
  }
  EXPECT_EQ(readFile(namesFile()), reference_.substr(0, reference_.size() / 2)) << "nothing written";
}

TEST_F(DamagedFile, TargetedDamage) {
  struct Case {
    const char *what;
    uint32_t page;
    size_t offset;
    std::string bytes;
    const char *key;        // an operation on this key meets the damage
    const char *message;
  };
  size_t cell = 16 + 44u * layout_.relationCell;
  Case cases[] = {
      {"overflow link beyond the last page", layout_.overflowPage, 4, le32(999999), "SAME\\119", "beyond the last page"},
      {"bucket used count", layout_.bucketPage, 12, std::string("\xF0\x0F", 2), "DIRECT", "not a page of the expected kind"},
      {"key without its NUL", layout_.bucketPage, 16, std::string(1008, 'A'), "DIRECT", "key entry out of bounds"},
      {"cell index out of range", layout_.relationPage, cell + 41, std::string("\x7F", 1),
       "REL", "relation cell not in use"},
      {"relation chain loops", layout_.relationPage, cell + 36,
       le32(layout_.relationPage) + std::string("\x03", 1) + std::string(1, static_cast<char>(layout_.relationCell)),
       "REL", "loops"},
      {"bitmap chain loops", layout_.bitmapPage, 4, le32(layout_.bitmapPage), "BITS", "loops"},
      {"bitmap link to a bucket page", layout_.bitmapPage, 4, le32(layout_.bucketPage), "BITS",
       "not a page of the expected kind"},
      {"page carrying another number", layout_.bucketPage, 0, le32(3), "DIRECT", "Page mismatch ReadPage"},
      {"tree node out of range", 1, 40, le32(5000) + le32(5001), "DIRECT", "tree node number out of range"},
      {"free-node list names a node in use", 1, 20, le32(3), "NEWKEY", "free-node list names a node in use"},
      {"free list names a page in use", 0, 16, le32(1), "NEWKEY", "Page request is not free"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    damage(c.page, c.offset, c.bytes);
    ConsoleCapture console;
    int32_t code = -1;
    VORN_Index *index = open("NAMES", 'R', 'S', 1, &code);
    if (index == nullptr) {
      EXPECT_EQ(code, 3);
      continue;
    }
    for (int n = 0; n < 2000; ++n)  // enough new keys to need pages and nodes
      if (VORN_dbInsert(index, (std::string(c.key) + numbered("", n)).c_str(), 5, 0) == 9) break;
    for (const char *key : kKeys) exercise(index, key);
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text().substr(0, 300);
    close(index);
  }
}

TEST_F(DamagedFile, DamagedDirectoryOrRootPageRefusesTheOpen) {
  struct Case {
    uint32_t page;
    size_t offset;
    std::string bytes;
  } cases[] = {
      {0, 20, le32(0x7FFFFFFF)},  // last page beyond any file
      {0, 15, std::string("\x01", 1)},  // not a directory page
      {0, 28, le32(99999)},  // a root beyond the last page
      {1, 16, le32(9)},      // an unknown key type
      {1, 24, le32(20)},     // an unknown key length
      {1, 4, le32(1)},       // a node page chain that loops
      {1, 14, std::string("\x05", 1)},  // a root page of another sequence
  };
  for (const Case &c : cases) {
    damage(c.page, c.offset, c.bytes);
    ConsoleCapture console;
    int32_t code = -1;
    EXPECT_EQ(open("NAMES", 'R', 'S', 1, &code), nullptr) << c.page << ":" << c.offset;
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(console.text().empty());
  }
}

TEST_F(DamagedFile, RandomBytesChangedAnywhere) {
  std::mt19937 random(20240601);
  size_t pages = reference_.size() / 1024;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    std::string file = reference_;
    size_t page = random() % pages;
    for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n)
      file[page * 1024 + random() % 1024] = static_cast<char>(random());
    dir_.write("names.idx", file);
    ConsoleCapture console;
    int32_t code = -1;
    VORN_Index *index = open("NAMES", 'R', 'S', 1, &code, 5);
    if (index == nullptr) {
      EXPECT_TRUE(code == 3 || code == 9) << code;
      continue;
    }
    for (const char *key : kKeys) exercise(index, key);
    for (int n = 0; n < 400; n += 9) exercise(index, numbered("KEY", n));
    VORN_dbDeleteAll(index, "SAME\\5");
    VORN_dbDeleteAll(index, "REL");
    close(index);
  }
}

}  // namespace
}  // namespace vorn::testing
