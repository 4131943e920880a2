// Duplicate lists: relation cells, bitmaps, every transition between the
// forms, the relation limit, and the segments that queries load.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "index/bitmap.h"
#include "index/bucket.h"
#include "index/key_lists.h"
#include "index/relation.h"
#include "index/segment_stack.h"
#include "index_fixture.h"

namespace vorn::testing {
namespace {

// Takes a key's pointer list through its three stored forms and back: a direct entry for one
// pointer, a chain of relation cells for several, and a chain of bitmap pages once the relation
// limit is passed. The tests change the list through the VORN_db calls and then look below them:
// dataOf gives the form and page, cellOf the raw cell, pointersOf the contents in whatever form.
// relationLimit is shared by the whole process, so a test that lowers it must first build the
// lists that have to stay relations.
class KeyLists : public IndexTest {
 protected:
  // Tests change relationLimit directly or through VORN_dbSetNumRecords; without the reset, the
  // next test in the process would change form at the wrong count.
  void TearDown() override {
    relationLimit = kDefaultRelationLimit;
    IndexTest::TearDown();
  }

  // The ten slots, state and next byte of relation cell `cell`.
  std::vector<uint32_t> cellOf(VORN_Index *index, CellRef cell) {
    PageRef page;
    EXPECT_TRUE(page.read(index->file, cell.page, kRelationPage, index->indexNumber, "test"));
    // Cell n starts at byte 16 + 44 * n, so cell 2 starts at byte 104. Its ten 4-byte slots fill
    // the first 40 bytes; byte 40 is the state and byte 41 the next cell's index, which become
    // values[10] and values[11].
    const uint8_t *bytes = page.image + 16 + 44 * cell.index;
    std::vector<uint32_t> values;
    for (int slot = 0; slot < 10; ++slot) values.push_back(get32(bytes + 4 * slot));
    values.push_back(bytes[40]);
    values.push_back(bytes[41]);
    return values;
  }

  // The data is copied out of index->found, which the next findEntry overwrites. The search also
  // leaves the bucket page's number in index->found.page, and the 98th-append test reads it after
  // calling here.
  EntryData dataOf(VORN_Index *index, const char *key) {
    EXPECT_EQ(findEntry(index, SearchMode::kExact, key), Search::kFound);
    return index->found.data;
  }

  // Both ends are included, so equal bounds insert one pointer. A failed ASSERT returns from this
  // helper but not from the calling test.
  void insertRange(VORN_Index *index, const char *key, uint32_t from, uint32_t to) {
    for (uint32_t pointer = from; pointer <= to; ++pointer) ASSERT_EQ(VORN_dbInsert(index, key, pointer, 0), 0) << pointer;
  }

  std::set<uint32_t> range(uint32_t from, uint32_t to) {
    std::set<uint32_t> values;
    for (uint32_t pointer = from; pointer <= to; ++pointer) values.insert(pointer);
    return values;
  }
};

TEST_F(KeyLists, SecondPointerMakesACellAndDeletingItMakesTheEntryDirect) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbInsert(index, "KEY", 5, 0), 0);
  ASSERT_EQ(VORN_dbInsert(index, "KEY", 9, 0), 0);
  EntryData data = dataOf(index, "KEY");
  ASSERT_EQ(data.kind, kRelationEntry);
  EXPECT_EQ(cellOf(index, {data.value, data.cell}), (std::vector<uint32_t>{5, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 9), 0);
  data = dataOf(index, "KEY");
  EXPECT_EQ(data.kind, kDirectEntry);
  EXPECT_EQ(data.value, 5u);
  // Code 8 means the key exists without that pointer and 7 that the key is absent; pointer 0 also
  // gives 7, although KEY is still stored here.
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 9), 8);
  EXPECT_EQ(VORN_dbDelete(index, "NOKEY", 9), 7);
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 0), 7);
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 5), 0);
  EXPECT_EQ(entryKind(index, "KEY"), -1);
}

TEST_F(KeyLists, CellsFillContinueAndCloseUpOnDelete) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  // Ten pointers fill a cell. The eleventh turns slot 9 into a link to the next cell's page, so
  // pointer 10 moves out and starts the second cell with 11 behind it.
  insertRange(index, "KEY", 1, 11);
  EntryData data = dataOf(index, "KEY");
  std::vector<uint32_t> first = cellOf(index, {data.value, data.cell});
  CellRef second = {first[9], static_cast<uint8_t>(first[11])};
  EXPECT_EQ(first[10], kCellContinued);
  EXPECT_EQ(std::vector<uint32_t>(first.begin(), first.begin() + 9), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(cellOf(index, second), (std::vector<uint32_t>{10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  ASSERT_EQ(VORN_dbInsert(index, "KEY", 12, 0), 0);
  ASSERT_EQ(VORN_dbDelete(index, "KEY", 3), 0);
  first = cellOf(index, {data.value, data.cell});
  EXPECT_EQ(std::vector<uint32_t>(first.begin(), first.begin() + 9), (std::vector<uint32_t>{1, 2, 4, 5, 6, 7, 8, 9, 10}))
      << "the second cell's first pointer moves into slot 8";
  EXPECT_EQ(cellOf(index, second), (std::vector<uint32_t>{11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Eleven pointers are left before this delete and ten after it, which one cell can hold, so slot
  // 9 changes from a link back to a pointer.
  ASSERT_EQ(VORN_dbDelete(index, "KEY", 1), 0);
  first = cellOf(index, {data.value, data.cell});
  EXPECT_EQ(first, (std::vector<uint32_t>{2, 4, 5, 6, 7, 8, 9, 10, 11, 12, kCellLast, 0}))
      << "the last pointer moves into slot 9 and the second cell is freed";
  EXPECT_EQ(pointersOf(index, "KEY"), (std::set<uint32_t>{2, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // The root page keeps the head of the free cell list, page at byte 32 and cell index at byte 36;
  // the cell just released must be there.
  CellRef freed = {get32(index->root + 32), static_cast<uint8_t>(get32(index->root + 36))};
  EXPECT_EQ(freed.page, second.page);
  EXPECT_EQ(freed.index, second.index);
}

TEST_F(KeyLists, APointerInAnEarlierCellIsNeverStoredTwice) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  insertRange(index, "KEY", 1, 30);
  EXPECT_EQ(VORN_dbInsert(index, "KEY", 5, 0), 12);
  EXPECT_EQ(VORN_dbInsert(index, "KEY", 30, 0), 12);
  ASSERT_EQ(VORN_dbInsert(index, "KEY", 100, 0), 0);
  EXPECT_EQ(VORN_dbInsert(index, "KEY", 1, 0), 12);
  // 40 is stored, 7 is refused and 41 is not tried, so the expected set below gains 40 but not 41.
  // The zero ends the group.
  const uint32_t group[] = {40, 7, 41, 0};
  EXPECT_EQ(VORN_dbInsertGroup(index, "KEY", group), 12) << "a group stops at a pointer the key holds";
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 5), 0);
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 5), 8) << "one delete removes it";
  std::set<uint32_t> expected = range(1, 30);
  expected.erase(5);
  expected.insert({40, 100});
  EXPECT_EQ(pointersOf(index, "KEY"), expected);
}

TEST_F(KeyLists, ShortKeyRelationBecomesABitmapAtThe98thAppend) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  // The first two pointers make the relation. Each later append is estimated one above the true
  // count, so pointer 3 counts as 4 and pointer 99 as 100, which is still within the limit.
  insertRange(index, "KEY", 1, 2);
  insertRange(index, "KEY", 3, 99);
  EXPECT_EQ(entryKind(index, "KEY"), kRelationEntry) << "97 appends: estimates 4 to 100";
  insertRange(index, "KEY", 100, 100);
  EXPECT_EQ(entryKind(index, "KEY"), kBitmapEntry);
  EXPECT_EQ(pointersOf(index, "KEY"), range(1, 100));
  EntryData data = dataOf(index, "KEY");
  PageRef first;
  ASSERT_TRUE(first.read(index->file, data.value, kBitmapPage, 0, "test"));
  EXPECT_EQ(usedOf(first.image), 100) << "the pointer count";
  EXPECT_EQ(previousPageOf(first.image), index->found.page) << "the first page names the bucket page";
}

TEST_F(KeyLists, EveryInsertUnderAShortKeyCountsTowardsTheEstimate) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  // This leaves the estimate at 99. The refused insert of 5 raises it to 100 without storing
  // anything, so the next new pointer reaches 101 and the list becomes a bitmap with 99 pointers,
  // one fewer than in the test above.
  insertRange(index, "KEY", 1, 98);
  EXPECT_EQ(VORN_dbInsert(index, "KEY", 5, 0), 12) << "estimate 100";
  EXPECT_EQ(entryKind(index, "KEY"), kRelationEntry);
  insertRange(index, "KEY", 99, 99);
  EXPECT_EQ(entryKind(index, "KEY"), kBitmapEntry) << "estimate 101";
  EXPECT_EQ(pointersOf(index, "KEY"), range(1, 99));
}

// Searches ignore case, so one entry answers to several spellings; its
// list's tail is the same whichever spelling reaches it.
TEST_F(KeyLists, SpellingsOfOneKeyShareItsTail) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  // Ten pointers fill the first cell, so 11 under one spelling opens the second and 12 under
  // another must be appended there.
  insertRange(index, "KEY", 1, 10);
  ASSERT_EQ(VORN_dbInsert(index, "key", 11, 0), 0) << "a second cell";
  EXPECT_EQ(VORN_dbInsert(index, "KEY", 12, 0), 0);
  EXPECT_EQ(VORN_dbInsert(index, "Key", 13, 0), 0);
  EXPECT_EQ(VORN_dbDelete(index, "key", 13), 0);
  EXPECT_EQ(VORN_dbDelete(index, "key", 12), 0) << "the second cell is freed";
  insertRange(index, "OTHER", 100, 101);
  EXPECT_EQ(VORN_dbInsert(index, "KEY", 14, 0), 0);
  EXPECT_EQ(pointersOf(index, "OTHER"), (std::set<uint32_t>{100, 101}));
  std::set<uint32_t> expected = range(1, 11);
  expected.insert(14);
  EXPECT_EQ(pointersOf(index, "KEY"), expected);
}

TEST_F(KeyLists, LongKeyRelationCountsExactly) {
  VORN_Index *index = open("NAMES", 'R', 'L');
  ASSERT_NE(index, nullptr);
  // 671 records divided by 32, rounded down, give a limit of 20. The call needs no index because
  // the limit is not kept per index.
  EXPECT_EQ(VORN_dbSetNumRecords(nullptr, 20 * 32 + 31), 20);
  insertRange(index, "KEY", 1, 20);
  EXPECT_EQ(entryKind(index, "KEY"), kRelationEntry);
  // The count must outlast a close: the 21st pointer, inserted through a new handle, still has to
  // tip the list over.
  index = reopen(index, "NAMES");
  insertRange(index, "KEY", 21, 21);
  EXPECT_EQ(entryKind(index, "KEY"), kBitmapEntry) << "21 pointers pass the limit of 20";
  EXPECT_EQ(pointersOf(index, "KEY"), range(1, 21));
}

TEST_F(KeyLists, BitmapPagesCoverEverySegmentUpToTheHighest) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  relationLimit = 1;
  ASSERT_EQ(VORN_dbInsert(index, "KEY", 3, 0), 0);
  ASSERT_EQ(VORN_dbInsert(index, "KEY", 20000, 0), 0);
  ASSERT_EQ(VORN_dbInsert(index, "KEY", 40000, 0), 0);
  ASSERT_EQ(entryKind(index, "KEY"), kBitmapEntry);
  EntryData data = dataOf(index, "KEY");
  std::vector<uint32_t> chain;
  for (uint32_t number = data.value; number != 0;) {
    PageRef page;
    ASSERT_TRUE(page.read(index->file, number, kBitmapPage, 0, "test"));
    chain.push_back(number);
    number = nextPageOf(page.image);
  }
  // A segment covers 8064 pointers: 3 falls in segment 0, 20000 in 2 and 40000 in 4. Segments 1
  // and 3 hold nothing but still have a page each.
  EXPECT_EQ(chain.size(), 5u) << "segments 0 to 4";
  EXPECT_EQ(pointersOf(index, "KEY"), (std::set<uint32_t>{3, 20000, 40000}));
  PageRef first;
  ASSERT_TRUE(first.read(index->file, data.value, kBitmapPage, 0, "test"));
  EXPECT_EQ(usedOf(first.image), 3);
  first.release();
  EXPECT_EQ(VORN_dbInsert(index, "KEY", 20000, 0), 12);
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 20001), 8);
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 99999), 8);
  ASSERT_TRUE(first.read(index->file, data.value, kBitmapPage, 0, "test"));
  EXPECT_EQ(usedOf(first.image), 3) << "a refused insert or delete leaves the count";
}

TEST_F(KeyLists, BitmapBelow75PointersBecomesARelationAgain) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  relationLimit = 10;
  std::set<uint32_t> expected;
  for (uint32_t n = 0; n < 76; ++n) {
    uint32_t pointer = n < 40 ? n + 1 : 32768 + n * 1000;
    ASSERT_EQ(VORN_dbInsert(index, "KEY", pointer, 0), 0);
    expected.insert(pointer);
  }
  ASSERT_EQ(entryKind(index, "KEY"), kBitmapEntry);
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 1), 0) << "75 left";
  expected.erase(1);
  // Code 18 is a success that also reports the change of form. The threshold of 75 is apart from
  // relationLimit, which is 10 here, so the new relation may hold 74 pointers.
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 2), 18) << "74 left";
  expected.erase(2);
  EXPECT_EQ(entryKind(index, "KEY"), kRelationEntry);
  EXPECT_EQ(pointersOf(index, "KEY"), expected) << "pointers above 32767 survive";
}

TEST_F(KeyLists, TinyBitmapsConvertToDirectEntries) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  relationLimit = 0;
  insertRange(index, "KEY", 1, 2);
  ASSERT_EQ(entryKind(index, "KEY"), kRelationEntry);
  insertRange(index, "KEY", 3, 3);
  ASSERT_EQ(entryKind(index, "KEY"), kBitmapEntry);
  // Two pointers are left, far below 75, so the first delete already changes the form.
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 3), 18);
  EXPECT_EQ(entryKind(index, "KEY"), kRelationEntry);
  EXPECT_EQ(VORN_dbDelete(index, "KEY", 2), 0);
  EXPECT_EQ(entryKind(index, "KEY"), kDirectEntry);
  EXPECT_EQ(pointersOf(index, "KEY"), (std::set<uint32_t>{1}));
}

TEST_F(KeyLists, DeleteAllReleasesCellsAndPages) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  // REL is built before the limit drops to 5; built afterwards, its 50 pointers would have become
  // a bitmap.
  insertRange(index, "REL", 1, 50);
  relationLimit = 5;
  insertRange(index, "BITS", 1, 20);
  ASSERT_EQ(entryKind(index, "BITS"), kBitmapEntry);
  uint32_t bitmapPage = dataOf(index, "BITS").value;
  EXPECT_EQ(VORN_dbDeleteAll(index, "BITS"), 0);
  EXPECT_EQ(dirFirstFree(index->file->directory), bitmapPage);
  EXPECT_EQ(VORN_dbDeleteAll(index, "REL"), 0);
  EXPECT_EQ(VORN_dbDeleteAll(index, "REL"), 7);
  insertRange(index, "REL", 1, 2);
  insertRange(index, "BITS", 1, 20);
  EXPECT_EQ(pointersOf(index, "REL"), range(1, 2));
  EXPECT_EQ(pointersOf(index, "BITS"), range(1, 20));
}

TEST_F(KeyLists, GroupInsertFillsEveryForm) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  std::vector<uint32_t> group;
  for (uint32_t pointer = 1; pointer <= 150; ++pointer) group.push_back(pointer * 3);
  group.push_back(0);
  EXPECT_EQ(VORN_dbInsertGroup(index, "KEY", group.data()), 0);
  EXPECT_EQ(entryKind(index, "KEY"), kBitmapEntry);
  std::set<uint32_t> expected(group.begin(), group.end() - 1);
  EXPECT_EQ(pointersOf(index, "KEY"), expected);
  const uint32_t empty[] = {0};
  EXPECT_EQ(VORN_dbInsertGroup(index, "OTHER", empty), 0);
  EXPECT_EQ(entryKind(index, "OTHER"), -1);
  // An empty key is refused with 12 here, whereas VORN_dbInsert ignores one and returns 0.
  EXPECT_EQ(VORN_dbInsertGroup(index, "", empty), 12);
  EXPECT_EQ(VORN_dbInsertGroup(nullptr, "KEY", empty), 13);
}

TEST_F(KeyLists, SegmentsOfEveryForm) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(VORN_dbInsert(index, "DIRECT", 20000, 0), 0);
  // The range crosses the boundary at 8064, so four pointers fall in segment 0 and seven in
  // segment 1; 30000 falls in segment 3.
  insertRange(index, "REL", 8060, 8070);
  ASSERT_EQ(VORN_dbInsert(index, "REL", 30000, 0), 0);
  relationLimit = 2;
  for (uint32_t pointer : {5u, 9000u, 9001u}) ASSERT_EQ(VORN_dbInsert(index, "BITS", pointer, 0), 0);
  SegmentStack *stack = segmentStackOf(index);
  ASSERT_NE(stack, nullptr);

  EntryState direct = entryStateOf(dataOf(index, "DIRECT"));
  uint32_t next = 0;
  stackReset(stack);
  // Segment 0 is loaded as an empty image, and next names segment 2, the nearest that holds a
  // pointer, so a caller can skip segment 1.
  EXPECT_EQ(loadSegment(stack, index, &direct, 0, &next), SegmentLoad::kMore);
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(stackNextBit(stack), -1);
  stackReset(stack);
  // Nothing follows segment 2, hence kExhausted. Bits count from the segment's start, so 20000
  // becomes bit 3872.
  EXPECT_EQ(loadSegment(stack, index, &direct, 2, &next), SegmentLoad::kExhausted);
  EXPECT_EQ(stackNextBit(stack), static_cast<int32_t>(20000 - 2 * 8064));

  EntryState relation = entryStateOf(dataOf(index, "REL"));
  stackReset(stack);
  EXPECT_EQ(loadSegment(stack, index, &relation, 0, &next), SegmentLoad::kMore);
  EXPECT_EQ(next, 1u);
  std::vector<int32_t> bits;
  for (int32_t bit; (bit = stackNextBit(stack)) >= 0;) bits.push_back(bit);
  EXPECT_EQ(bits, (std::vector<int32_t>{8060, 8061, 8062, 8063}));
  stackReset(stack);
  EXPECT_EQ(loadSegment(stack, index, &relation, 1, &next), SegmentLoad::kMore);
  EXPECT_EQ(next, 3u);
  EXPECT_EQ(stackNextBit(stack), 0);

  EntryData bitmap = dataOf(index, "BITS");
  ASSERT_EQ(bitmap.kind, kBitmapEntry);
  EntryState bitmapState = entryStateOf(bitmap);
  stackReset(stack);
  EXPECT_EQ(loadSegment(stack, index, &bitmapState, 0, &next), SegmentLoad::kMore);
  EXPECT_EQ(next, 1u);
  EXPECT_EQ(stackNextBit(stack), 5);
  // No reset comes before this load, so its image joins that of segment 0 on the stack. Those two
  // and the three zero images below fill it, and a sixth image is refused.
  EXPECT_EQ(loadSegment(stack, index, &bitmapState, 1, &next), SegmentLoad::kExhausted);
  EXPECT_EQ(stackNextBit(stack), static_cast<int32_t>(9000 - 8064));
  for (int n = 2; n < 5; ++n) EXPECT_NE(stackPushZero(stack), nullptr);
  EXPECT_EQ(stackPushZero(stack), nullptr) << "five images at most";
  EXPECT_TRUE(stackCombine(stack, '/'));
}

}  // namespace
}  // namespace vorn::testing
