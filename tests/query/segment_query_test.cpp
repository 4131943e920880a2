// Segment-wise evaluation: VORN_dbList, VORN_dbGetNext and VORN_dbFind over
// direct, relation and bitmap entries across segments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "index/key_lists.h"
#include "query_fixture.h"
#include "vorn/frame.h"

namespace vorn::testing {
namespace {

// An allocator that hands a freed handle's block to the next handle, as
// allocators that reuse the latest block of a size do.  It puts the
// previous slots back when it ends.
class HandleReusingMemory {
 public:
  // Create this before opening any handle, so that the handles come from allocate, and close them
  // before it ends.
  HandleReusingMemory() : savedMalloc_(VORN_cbGet(VORN_CB_MALLOC)), savedFree_(VORN_cbGet(VORN_CB_FREE)) {
    VORN_cbSet(VORN_CB_MALLOC, reinterpret_cast<VORN_Callback>(allocate));
    VORN_cbSet(VORN_CB_FREE, reinterpret_cast<VORN_Callback>(release));
  }
  ~HandleReusingMemory() {
    // The callbacks go back first; the parked block came from std::malloc and is therefore given
    // to std::free directly.
    VORN_cbSet(VORN_CB_MALLOC, savedMalloc_);
    VORN_cbSet(VORN_CB_FREE, savedFree_);
    std::free(freed);
    freed = nullptr;
    handles.clear();
  }

 private:
  static void *allocate(size_t size) {
    // A handle is recognised by its size alone. Blocks of other sizes pass straight through and
    // are not tracked.
    if (size != sizeof(VORN_Index)) return std::malloc(size);
    void *block = freed != nullptr ? freed : std::malloc(size);
    freed = nullptr;
    handles.insert(block);
    return block;
  }
  static void release(void *block) {
    // One block at most is parked. Another handle released meanwhile goes to std::free, as does
    // every block that was not handed out as a handle.
    if (handles.erase(block) == 1 && freed == nullptr) {
      freed = block;
    } else {
      std::free(block);
    }
  }

  // Static, since the callbacks are plain functions without an object. Two of these objects alive
  // at once would share the state.
  static inline std::set<void *> handles;
  static inline void *freed = nullptr;
  VORN_Callback savedMalloc_;
  VORN_Callback savedFree_;
};

// Covers the runs that evaluate a program one segment of 8064 record numbers at a time.
// VORN_dbList starts the parsed program and VORN_dbFind a single key; VORN_dbGetNext then hands
// out pointers in ascending order, -1 once at the end, and -2 when nothing is running or the run
// has failed. Evaluation goes on while pointers are fetched, so closing a sequence or inserting
// between calls can matter, and several tests do just that.
class SegmentQuery : public IndexTest {
 protected:
  void TearDown() override {
    relationLimit = kDefaultRelationLimit;
    IndexTest::TearDown();
  }

  void insert(VORN_Index *index, const char *key, std::initializer_list<uint32_t> pointers) {
    for (uint32_t pointer : pointers) ASSERT_EQ(VORN_dbInsert(index, key, pointer, 0), 0) << key << " " << pointer;
  }

  std::vector<int64_t> query(VORN_Index *index, const char *text) {
    EXPECT_EQ(VORN_dbParse(index, text, 0, nullptr), 0) << text;
    return segmentWise(index);
  }
};

TEST_F(SegmentQuery, FindListsOneKeyAcrossSegments) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(VORN_dbGetNext(index), -2) << "nothing started";
  insert(index, "DIRECT", {20000});
  ASSERT_EQ(VORN_dbFind(index, "DIRECT"), 0);
  EXPECT_EQ(VORN_dbGetNext(index), 20000);
  EXPECT_EQ(VORN_dbGetNext(index), -1);
  // The end is reported once; after that the handle counts as having nothing started.
  EXPECT_EQ(VORN_dbGetNext(index), -2);
  // 8063 is the last number of segment 0 and 8064 the first of segment 1. Inserted out of order,
  // they check both the sorting and the step from one segment to the next.
  insert(index, "REL", {70000, 3, 8064, 8063, 400000});
  ASSERT_EQ(VORN_dbFind(index, "REL"), 0);
  std::vector<int32_t> found;
  for (int32_t next; (next = VORN_dbGetNext(index)) > 0;) found.push_back(next);
  EXPECT_EQ(found, (std::vector<int32_t>{3, 8063, 8064, 70000, 400000}));
  EXPECT_EQ(VORN_dbFind(index, "ABSENT"), 7);
  // The failed search also ends the listing of REL begun before it.
  EXPECT_EQ(VORN_dbGetNext(index), -2);
  // 80 characters are one more than a key may have, and the answer is the same 7 as for an absent
  // key.
  EXPECT_EQ(VORN_dbFind(index, std::string(80, 'K').c_str()), 7);
  EXPECT_EQ(VORN_dbGetNext(index), -2);
  EXPECT_EQ(VORN_dbFind(nullptr, "REL"), 13);
}

TEST_F(SegmentQuery, RelationsInAnyOrderAcrossSegments) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  std::vector<int32_t> pointers;
  // The multiples run from 97 to 38800 and so cover segments 0 to 4.
  for (int32_t n = 1; n <= 400; ++n) pointers.push_back(n * 97);
  relationLimit = 1000;
  for (int32_t pointer : pointers) ASSERT_EQ(VORN_dbInsert(index, "ASCENDING", pointer, 0), 0);
  // 7 and 400 share no factor, so the step visits each pointer exactly once, in an order that
  // moves back and forth between segments.
  for (size_t n = 0; n < pointers.size(); ++n)
    ASSERT_EQ(VORN_dbInsert(index, "MIXED", pointers[(n * 7) % pointers.size()], 0), 0);
  for (const char *key : {"ASCENDING", "MIXED"}) {
    ASSERT_EQ(VORN_dbFind(index, key), 0);
    std::vector<int32_t> found;
    for (int32_t next; (next = VORN_dbGetNext(index)) > 0;) found.push_back(next);
    EXPECT_EQ(found, pointers) << key;
  }
  EXPECT_EQ(query(index, "ASCENDING $ MIXED"), (std::vector<int64_t>{}));
}

TEST_F(SegmentQuery, OperatorsOverEveryForm) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  insert(index, "A", {3, 9, 12, 20000});
  insert(index, "B", {9, 40, 20000, 30000});
  // Four pointers exceed a limit of 2, so BITS becomes a bitmap while A and B, inserted before,
  // stay relations.
  relationLimit = 2;
  insert(index, "BITS", {9, 12, 17000, 30000});
  EXPECT_EQ(query(index, "A / B"), (std::vector<int64_t>{3, 9, 12, 40, 20000, 30000}));
  EXPECT_EQ(query(index, "A & B"), (std::vector<int64_t>{9, 20000}));
  EXPECT_EQ(query(index, "A $ B"), (std::vector<int64_t>{3, 12, 40, 30000}));
  // A and BITS both have data in segment 2, 20000 and 17000, but no common pointer there, so the
  // run has to pass over a segment that comes out empty.
  EXPECT_EQ(query(index, "A & BITS"), (std::vector<int64_t>{9, 12}));
  EXPECT_EQ(query(index, "(A / B) & BITS"), (std::vector<int64_t>{9, 12, 30000}));
  // A has nothing in segment 3, yet its complement keeps 30000, because BITS causes that segment
  // to be visited.
  EXPECT_EQ(query(index, "BITS & #A"), (std::vector<int64_t>{17000, 30000}));
  EXPECT_EQ(query(index, "A & MISSING"), (std::vector<int64_t>{}));
  EXPECT_EQ(query(index, "A / MISSING"), (std::vector<int64_t>{3, 9, 12, 20000}));
}

TEST_F(SegmentQuery, NotCoversTheSegmentsThatAreVisited) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  insert(index, "A", {3, 5});
  std::vector<int64_t> result = query(index, "#A");
  // Segment 0 offers 1 .. 8063, since 0 is no pointer; without 3 and 5 that makes 8061.
  ASSERT_EQ(result.size(), 8063u - 2);
  EXPECT_EQ(result.front(), 1);
  EXPECT_EQ(std::set<int64_t>(result.begin(), result.end()).count(3), 0u);
  EXPECT_EQ(result.back(), 8063);
  insert(index, "FAR", {20000});
  result = query(index, "#FAR");
  EXPECT_EQ(result.size(), 8063u + 8063u) << "segment 0 and the segment of 20000";
  // Segment 1 has no data and is skipped, so the entry after 8063 is 16128, the start of segment
  // 2.
  EXPECT_EQ(result[8063], 2 * 8064);
  insert(index, "HIGHEST", {0xFFFFFFFEu, 0xFFFFFFFFu});
  result = query(index, "#HIGHEST");
  // The last segment has only 256 valid numbers, from 4294967040 up; without the two stored ones
  // 254 remain.
  ASSERT_EQ(result.size(), 8063u + 254u) << "the last segment ends with the record numbers";
  EXPECT_EQ(result[8063], int64_t{532610} * 8064);
  EXPECT_EQ(result.back(), 0xFFFFFFFDu);
}

TEST_F(SegmentQuery, AtMostFiveImages) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  insert(index, "A", {1});
  insert(index, "F", {6});
  // The brackets hold back every operator until all six operands are on the stack. The parse
  // accepts this; the limit applies when the program is run.
  ASSERT_EQ(VORN_dbParse(index, "A / (B / (C / (D / (E / F))))", 0, nullptr), 0);
  EXPECT_EQ(VORN_dbList(index), -2);
  EXPECT_EQ(VORN_dbGetNext(index), -2);
  // Without brackets each operator runs as soon as it has two operands, so six terms need only two
  // images.
  EXPECT_EQ(query(index, "A / B / C / D / E / F"), (std::vector<int64_t>{1, 6}));
  // Five operands wait at once here, which is the most allowed.
  EXPECT_EQ(query(index, "A / (B / (C / (D / F)))"), (std::vector<int64_t>{1, 6}));
}

TEST_F(SegmentQuery, ProgramsAcrossSequencesAndClosedOnes) {
  VORN_Index *names = open("NAMES");
  VORN_Index *city = open("CITY");
  ASSERT_NE(names, nullptr);
  ASSERT_NE(city, nullptr);
  insert(names, "SMITH", {1, 2, 3});
  insert(city, "BOSTON", {2, 3, 4});
  EXPECT_EQ(query(names, "SMITH & CITY = BOSTON"), (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(resultSet(names), (std::vector<uint32_t>{2, 3}));
  // The program belongs to the handle that parsed it; being named in a query gives CITY none.
  EXPECT_EQ(VORN_dbList(city), -2) << "no program yet";
  insert(city, "FAR", {4, 20000});
  ASSERT_EQ(VORN_dbParse(names, "SMITH / CITY = FAR", 0, nullptr), 0);
  ASSERT_EQ(VORN_dbList(names), 0);
  EXPECT_EQ(VORN_dbGetNext(names), 1);
  close(city);
  EXPECT_EQ(VORN_dbGetNext(names), 2) << "segment 0 was evaluated before the close";
  EXPECT_EQ(VORN_dbGetNext(names), 3);
  EXPECT_EQ(VORN_dbGetNext(names), 4);
  // The pointers of segment 0 are used up, and 20000 in segment 2 has to come from CITY. The
  // answer is -2 and not -1, so a caller can tell a broken run from a finished one.
  EXPECT_EQ(VORN_dbGetNext(names), -2) << "the next segment needs the closed sequence";
  EXPECT_EQ(VORN_dbGetNext(names), -2);
  EXPECT_EQ(VORN_dbList(names), -2) << "the program names a closed sequence";
  // The result set refuses the closed sequence as well: {0} stands for no set at all.
  EXPECT_EQ(resultSet(names), (std::vector<uint32_t>{0}));
}

TEST_F(SegmentQuery, AHandleReusedForAnotherSequenceIsNotTheClosedOne) {
  HandleReusingMemory memory;
  VORN_Index *names = open("NAMES");
  VORN_Index *city = open("CITY");
  ASSERT_NE(names, nullptr);
  ASSERT_NE(city, nullptr);
  ASSERT_EQ(VORN_dbParse(names, "CITY = BOSTON", 0, nullptr), 0);
  // Kept only to compare addresses after the close; it is not followed.
  VORN_Index *cityHandle = city;
  close(city);
  VORN_Index *places = open("PLACES");
  // The test proves nothing unless the new handle has the old address, so this is checked first.
  ASSERT_EQ(places, cityHandle) << "the allocator gave the closed handle's block again";
  // With the same key in PLACES, a program that trusted the address alone would list 9 instead of
  // failing.
  insert(places, "BOSTON", {9});
  EXPECT_EQ(VORN_dbList(names), -2) << "BOSTON is not looked up in PLACES";
  EXPECT_EQ(resultSet(names), (std::vector<uint32_t>{0}));
  // Both handles are closed while memory still exists, so release receives the blocks that
  // allocate gave out.
  close(places);
  close(names);
}

TEST_F(SegmentQuery, CachedInsertsAreSeenByQueries) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  // Three pointers stay well below a cache of 100, so reaching that size cannot be what makes them
  // visible to the queries.
  ASSERT_EQ(VORN_dbSetInsertCacheSize(index, 100), 0);
  insert(index, "A", {7, 8});
  EXPECT_EQ(query(index, "A"), (std::vector<int64_t>{7, 8}));
  // This insertion comes after a query has already read the key, and VORN_dbFind must cope with it
  // just as a parsed query does.
  insert(index, "A", {9});
  ASSERT_EQ(VORN_dbFind(index, "A"), 0);
  EXPECT_EQ(VORN_dbGetNext(index), 7);
}

}  // namespace
}  // namespace vorn::testing
