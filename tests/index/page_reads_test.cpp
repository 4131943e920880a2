// How pages come back from the file: read at their offsets on the default
// streams, through the seek and read slots on a host's own streams, with
// pages that evictions have just written read back as written; and
// growing the pool of page buffers; and the order in which the insert
// cache hands its triples to the pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "index_fixture.h"
#include "support/console.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"
#include "vorn/frame.h"

namespace vorn::testing {
namespace {

int hostReads = 0;
bool hostReadsShort = false;

// A host's read slot: its streams are then read by seeking and reading.
size_t hostRead(void *buffer, size_t size, size_t count, void *stream) {
  ++hostReads;
  if (hostReadsShort) count /= 2;
  return std::fread(buffer, size, count, static_cast<FILE *>(stream));
}

std::string keyOf(uint32_t rest, uint32_t payload) {
  char key[32];
  std::snprintf(key, sizeof key, "K%u\\%u", rest, payload);
  return key;
}

class PageReads : public IndexTest {
 protected:
  void SetUp() override {
    saved_ = VORN_cbGet(VORN_CB_FREAD);
    hostReads = 0;
    hostReadsShort = false;
  }
  void TearDown() override {
    VORN_cbSet(VORN_CB_FREAD, saved_);
    IndexTest::TearDown();
  }

  // 5 buffers for many pages: every page is evicted, written and read again.
  void insertMany(VORN_Index *index) {
    for (uint32_t pointer = 1; pointer <= 3000; ++pointer) {
      std::string key = keyOf(pointer % 400, pointer % 7);
      ASSERT_EQ(VORN_dbInsert(index, key.c_str(), pointer, 0), 0) << key;
    }
  }
  void expectAll(VORN_Index *index) {
    for (uint32_t rest = 0; rest < 400; ++rest) {
      for (uint32_t payload = 0; payload < 7; ++payload) {
        std::string key = keyOf(rest, payload);
        std::set<uint32_t> expected;
        for (uint32_t pointer = 1; pointer <= 3000; ++pointer)
          if (pointer % 400 == rest && pointer % 7 == payload) expected.insert(pointer);
        EXPECT_EQ(pointersOf(index, key), expected) << key;
      }
    }
  }

  VORN_Callback saved_ = nullptr;
};

struct ReadCase {
  const char *name;
  VORN_Callback read;  // the read slot: the library's own, or a host's
};

TEST_F(PageReads, EvictedPagesReadBackAsWrittenOnDefaultAndHostStreams) {
  std::string reference;
  const ReadCase cases[] = {{"default streams", saved_}, {"host streams", reinterpret_cast<VORN_Callback>(hostRead)}};
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(namesFile().c_str());
    VORN_cbSet(VORN_CB_FREAD, c.read);
    VORN_Index *index = open("NAMES", 'R', 'S', 1, nullptr, 5);
    ASSERT_NE(index, nullptr);
    insertMany(index);
    if (HasFatalFailure()) return;
    expectAll(index);
    close(index);
    index = open("NAMES", 'R', 'S', 0, nullptr, 5);
    ASSERT_NE(index, nullptr);
    expectAll(index);
    close(index);
    std::string bytes = readFile(namesFile());
    if (reference.empty()) reference = bytes;
    EXPECT_TRUE(bytes == reference) << "the file differs from the one made with the default streams";
  }
  EXPECT_GT(hostReads, 100);
}

TEST_F(PageReads, AShortReadIsAFailedReadWithAMessage) {
  VORN_Index *index = open("NAMES", 'R', 'S', 1, nullptr, 5);
  ASSERT_NE(index, nullptr);
  insertMany(index);
  close(index);
  VORN_cbSet(VORN_CB_FREAD, reinterpret_cast<VORN_Callback>(hostRead));
  index = open("NAMES", 'R', 'S', 0, nullptr, 5);
  ASSERT_NE(index, nullptr);
  hostReadsShort = true;
  ConsoleCapture console;
  for (uint32_t rest = 0; rest < 400; ++rest) EXPECT_NE(VORN_dbFind(index, keyOf(rest, rest % 7).c_str()), 0);
  EXPECT_NE(console.text().find("Invalid read page"), std::string::npos) << console.text();
}

// The pool grows while it holds changed pages: they stay, and the file
// comes out as it does with the pool the open made.
TEST_F(PageReads, GrowingThePoolKeepsItsPagesAndChanges) {
  std::string unchanged;
  for (int32_t grownTo : {0, 6, 3000}) {
    SCOPED_TRACE(grownTo);
    std::remove(namesFile().c_str());
    VORN_Index *index = open("NAMES", 'R', 'S', 1, nullptr, 5);
    ASSERT_NE(index, nullptr);
    for (uint32_t pointer = 1; pointer <= 1500; ++pointer)
      VORN_dbInsert(index, keyOf(pointer % 400, pointer % 7).c_str(), pointer, 0);
    if (grownTo > 0) {
      EXPECT_EQ(VORN_dbSetBufferPages(index, grownTo), 0);
    }
    for (uint32_t pointer = 1501; pointer <= 3000; ++pointer)
      VORN_dbInsert(index, keyOf(pointer % 400, pointer % 7).c_str(), pointer, 0);
    expectAll(index);
    close(index);
    if (grownTo == 0) unchanged = readFile(namesFile());
    EXPECT_TRUE(readFile(namesFile()) == unchanged) << "the grown pool changed the file";
  }
}

TEST_F(PageReads, ThePoolGrowsOnlyWithinItsBoundsAndMemory) {
  VORN_Index *index = open("NAMES", 'R', 'S', 1, nullptr, 5);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(VORN_dbSetBufferPages(nullptr, 100), VORN_DB_BAD_HANDLE);
  for (int32_t pages : {-1, 4, (1 << 20) + 1}) {
    EXPECT_EQ(VORN_dbSetBufferPages(index, pages), VORN_DB_BAD_PARAMETER) << pages;
  }
  EXPECT_EQ(VORN_dbSetBufferPages(index, 5), 0);
  insertMany(index);
  {
    FaultyMemory memory(0);
    ConsoleCapture console;
    EXPECT_EQ(VORN_dbSetBufferPages(index, 1 << 20), VORN_DB_BAD_HANDLE);
    EXPECT_NE(console.text().find("No memory for 1048576 page buffers"), std::string::npos) << console.text();
  }
  expectAll(index);
  close(index);
  index = open("NAMES", 'R', 'S', 0, nullptr, 5);
  ASSERT_NE(index, nullptr);
  expectAll(index);
}

// Keys that agree up to and past the 16 bytes the sort compares as words,
// of 15, 16 and 17 characters, with bytes above 127: the cache must insert
// them in strcmp order, as inserting them one by one in that order does.
TEST_F(PageReads, TheInsertCacheInsertsInTheKeysByteOrder) {
  std::vector<std::string> keys = {"ABCDEFGHIJKLMNO\\1", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO",
                                   "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPR", "ABCDEFGHIJKLMN\xC9", "ABCDEFGH\xE9",
                                   "ABCDEFGHIJKLMNOPQRSTU\\2", "ABCDEFGHIJKLMNOPQRSTU\\1", "ABCDEFGH", "B"};
  std::vector<std::pair<std::string, uint32_t>> triples;
  for (uint32_t pointer = 1; pointer <= 400; ++pointer) triples.emplace_back(keys[(pointer * 7) % keys.size()], pointer);
  std::vector<std::pair<std::string, uint32_t>> sorted = triples;
  std::sort(sorted.begin(), sorted.end());
  std::string oneByOne;
  for (bool cached : {false, true}) {
    std::remove(namesFile().c_str());
    VORN_Index *index = open("NAMES", 'R', 'L', 1, nullptr, 5);
    ASSERT_NE(index, nullptr);
    if (cached) VORN_dbSetInsertCacheSize(index, 1000);
    for (const auto &[key, pointer] : cached ? triples : sorted) VORN_dbInsert(index, key.c_str(), pointer, 0);
    close(index);
    if (!cached) oneByOne = readFile(namesFile());
  }
  EXPECT_TRUE(readFile(namesFile()) == oneByOne) << "the cache inserted in another order";
}

}  // namespace
}  // namespace vorn::testing
