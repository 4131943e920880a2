// Result sets: list and bitmap sets, every operator on every pair of
// forms, complements and iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "frame/memory.h"
#include "index/bucket.h"
#include "index/key_lists.h"
#include "index/query/result_set.h"
#include "index/relation.h"
#include "query_fixture.h"
#include "support/fault_injection.h"

namespace vorn::testing {
namespace {

// Runs queries as result sets over entries whose stored form is known, and reads the pointers back
// in order. The fixture stores the same two pointer lists twice, as relations L1 and L2 and as
// bitmaps B1 and B2, so an operator can be tried on each pairing of forms against one expected
// answer. A set comes from VORN_dbReturnQueryResult after a parse, is read with
// VORN_dbGetNextQueryResult until 0, and is released by VORN_dbDeleteQueryResult. Some tests build
// a set or a relation by hand to reach states that plain insertions do not give.
class ResultSets : public IndexTest {
 protected:
  void TearDown() override {
    // Tests may leave the limit raised, as the one over 600 pointers does.
    relationLimit = kDefaultRelationLimit;
    IndexTest::TearDown();
  }

  void SetUp() override {
    index_ = open("NAMES");
    ASSERT_NE(index_, nullptr);
    insert("L1", {3, 9, 12});
    insert("L2", {9, 40});
    // The form is settled while pointers are inserted: with a limit of 1 these keys become
    // bitmaps, and they stay so after the default returns.
    relationLimit = 1;
    insert("B1", {3, 9, 12});
    insert("B2", {9, 40});
    relationLimit = kDefaultRelationLimit;
  }

  void insert(const char *key, std::initializer_list<uint32_t> pointers) {
    for (uint32_t pointer : pointers) ASSERT_EQ(VORN_dbInsert(index_, key, pointer, 0), 0) << key;
  }

  std::vector<uint32_t> query(const char *text) {
    // A failed parse is reported but does not stop the helper; the result then reads as {0}, which
    // matches no expected list here.
    EXPECT_EQ(VORN_dbParse(index_, text, 0, nullptr), 0) << text;
    return resultSet(index_);
  }

  VORN_Index *index_ = nullptr;
};

TEST_F(ResultSets, EveryOperatorOnEveryPairOfForms) {
  // Without this check a changed limit could make both keys the same form, and the pairs below
  // would pass without covering the mixed cases.
  ASSERT_EQ(entryKind(index_, "B1"), 2);
  ASSERT_EQ(entryKind(index_, "L1"), 1);
  const char *firsts[] = {"L1", "B1"};
  const char *seconds[] = {"L2", "B2"};
  for (const char *a : firsts) {
    for (const char *b : seconds) {
      std::string pair = std::string(a) + " " + b;
      EXPECT_EQ(query((std::string(a) + " / " + b).c_str()), (std::vector<uint32_t>{3, 9, 12, 40})) << pair;
      EXPECT_EQ(query((std::string(a) + " & " + b).c_str()), (std::vector<uint32_t>{9})) << pair;
      EXPECT_EQ(query((std::string(a) + " $ " + b).c_str()), (std::vector<uint32_t>{3, 12, 40})) << pair;
      // The swapped order puts each form on the left as well as on the right of &.
      EXPECT_EQ(query((std::string(b) + " & " + a).c_str()), (std::vector<uint32_t>{9})) << pair;
    }
  }
}

TEST_F(ResultSets, EmptyAndAllOperands) {
  EXPECT_EQ(query("L1 & #MISSING"), (std::vector<uint32_t>{3, 9, 12}));
  EXPECT_EQ(query("#MISSING"), (std::vector<uint32_t>{VORN_DB_ALL_RECORDS}));
  EXPECT_EQ(query("B1 / MISSING"), (std::vector<uint32_t>{3, 9, 12}));
  EXPECT_EQ(query("MISSING / #OTHER"), (std::vector<uint32_t>{VORN_DB_ALL_RECORDS}));
  EXPECT_EQ(query("L1 & MISSING"), (std::vector<uint32_t>{}));
  EXPECT_EQ(query("##MISSING"), (std::vector<uint32_t>{}));
  EXPECT_EQ(query("##L1"), (std::vector<uint32_t>{3, 9, 12})) << "a second complement cancels the first";
  // Three complements count as one, so {9, 40} loses the 9 that L1 holds.
  EXPECT_EQ(query("###L1 & L2"), (std::vector<uint32_t>{40}));
  EXPECT_EQ(query("L2 $ #MISSING & L1"), (std::vector<uint32_t>{3, 12, 40})) << "L2 $ (all & L1)";
  // The brackets change the answer: all records but 9 and 40, met with {3, 9, 12}, leave {3, 12},
  // and 40 is gone.
  EXPECT_EQ(query("(L2 $ #MISSING) & L1"), (std::vector<uint32_t>{3, 12}));
  EXPECT_EQ(query(""), (std::vector<uint32_t>{}));
}

TEST_F(ResultSets, ComplementRunsToTheEndOfTheSlotRange) {
  insert("FIVE", {5});
  VORN_dbParse(index_, "#FIVE", 0, nullptr);
  VORN_QueryResult *result = VORN_dbReturnQueryResult(index_);
  ASSERT_NE(result, nullptr);
  uint32_t expected = 1;
  uint32_t count = 0;
  for (uint32_t next; (next = VORN_dbGetNextQueryResult(result)) != 0; ++expected, ++count) {
    // The expected number steps over 5, the one pointer the complement leaves out.
    if (expected == 5) ++expected;
    ASSERT_EQ(next, expected);
  }
  // 5 lies in segment 0, yet the complement covers all 128 segments: 1032192 slots less two are
  // 1032190.
  EXPECT_EQ(count, 128u * 8064 - 2) << "128 segments without 0 and 5";
  // Reading past the end goes on returning 0.
  EXPECT_EQ(VORN_dbGetNextQueryResult(result), 0u);
  VORN_dbDeleteQueryResult(result);
  EXPECT_EQ(query("#B1 & L2"), (std::vector<uint32_t>{40}));
  EXPECT_EQ(query("#L1 & B2"), (std::vector<uint32_t>{40}));
}

TEST_F(ResultSets, BitmapSetsEndWithTheRecordNumbers) {
  // The slot range of a complement of a pointer near the top reaches past it.
  constexpr uint32_t kSlots = 532736;
  // The set is put together by hand, because storing enough pointers to reach this range would be
  // slow; no index takes part.
  ResultSet *set = newResultSet(nullptr);
  ASSERT_NE(set, nullptr);
  set->state = kPlainSet;
  set->representation = kBitmapForm;
  // Slots left null stand for segments without records, so only the two filled below need a block.
  set->blocks = allocZeroed<uint32_t *>(kSlots);
  ASSERT_NE(set->blocks, nullptr);
  set->slots = kSlots;
  // 532610 * 8064 is 4294967040, which leaves 256 numbers up to 0xFFFFFFFF in that segment. The
  // last slot lies wholly beyond 32 bits; reading it would wrap round to small record numbers.
  for (uint32_t slot : {532610u, kSlots - 1}) {
    set->blocks[slot] = static_cast<uint32_t *>(cbMalloc((kBlockWords + 1) * sizeof(uint32_t)));
    ASSERT_NE(set->blocks[slot], nullptr);
    std::fill_n(set->blocks[slot], kBlockWords + 1, 0xFFFFFFFFu);
  }
  uint32_t count = 0;
  uint32_t last = 0;
  // The bound of 10000 keeps the loop finite if the set failed to end.
  for (uint32_t next; (next = VORN_dbGetNextQueryResult(set)) != 0 && count < 10000; ++count) last = next;
  EXPECT_EQ(count, 256u);
  EXPECT_EQ(last, 0xFFFFFFFFu);
  EXPECT_EQ(VORN_dbGetNextQueryResult(set), 0u);
  VORN_dbDeleteQueryResult(set);
}

TEST_F(ResultSets, ListsIterateInAscendingOrder) {
  std::vector<uint32_t> pointers;
  // 100003 is prime, so 600 different factors give 600 different remainders, none of them 0. The
  // shuffle then makes sure that ascending output comes from sorting and not from the order of
  // insertion.
  for (uint32_t n = 1; n <= 600; ++n) pointers.push_back(n * 7919 % 100003);
  std::shuffle(pointers.begin(), pointers.end(), std::mt19937(5));
  // Far above 600, so the key stays a relation and the list form is what gets tested.
  relationLimit = 100000;
  for (uint32_t pointer : pointers) ASSERT_EQ(VORN_dbInsert(index_, "MANY", pointer, 0), 0);
  ASSERT_EQ(entryKind(index_, "MANY"), 1);
  std::sort(pointers.begin(), pointers.end());
  EXPECT_EQ(query("MANY"), pointers);
  // Pointers with the top bit set go in before 2. Compared as signed numbers they would come out
  // ahead of it.
  for (uint32_t high : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u}) ASSERT_EQ(VORN_dbInsert(index_, "HIGH", high, 0), 0);
  ASSERT_EQ(VORN_dbInsert(index_, "HIGH", 2, 0), 0);
  EXPECT_EQ(query("HIGH"), (std::vector<uint32_t>{2, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u}))
      << "pointers at and above the block sentinel";
  // HIGH and MANY have no pointer in common, so the pointers of L1 alone remain.
  EXPECT_EQ(query("HIGH & MANY / L1"), (std::vector<uint32_t>{3, 9, 12}));
}

// A relation in a file may hold a pointer twice: a short-key append that
// searches only from the cell its tail cache names leaves such lists.
TEST_F(ResultSets, APointerHeldTwiceIsHandedOutOnce) {
  insert("TWICE", {5, 9, 12});
  ASSERT_EQ(findEntry(index_, SearchMode::kExact, "TWICE"), Search::kFound);
  // The entry is copied out of the handle's search state before further calls work on the handle.
  EntryData data = index_->found.data;
  RelationScan scan;
  ASSERT_EQ(scanRelation(index_, {data.value, data.cell}, 1, &scan), 0);
  // Appending straight to the last cell found by the scan stores 9 a second time.
  ASSERT_EQ(appendToRelation(index_, &scan.last, 9), 0);
  // $ shows a repeat most clearly: if each stored 9 flipped the record, two from TWICE and one
  // from L2 would leave it set, but {5, 12, 40} is expected.
  struct Case {
    const char *query;
    std::vector<uint32_t> pointers;
  } cases[] = {
      {"TWICE", {5, 9, 12}},          {"TWICE / L2", {5, 9, 12, 40}}, {"TWICE $ L2", {5, 12, 40}},
      {"TWICE $ B2", {5, 12, 40}},    {"B2 / TWICE", {5, 9, 12, 40}}, {"TWICE & B2", {9}},
  };
  for (const Case &c : cases) EXPECT_EQ(query(c.query), c.pointers) << c.query;
}

TEST_F(ResultSets, HandleWithoutProgramAndNullSets) {
  // A handle that has parsed nothing gives no set, and the calls on a set accept null: the next
  // pointer is 0 and deleting does nothing.
  EXPECT_EQ(VORN_dbReturnQueryResult(index_), nullptr);
  EXPECT_EQ(VORN_dbReturnQueryResult(nullptr), nullptr);
  EXPECT_EQ(VORN_dbGetNextQueryResult(nullptr), 0u);
  VORN_dbDeleteQueryResult(nullptr);
  ASSERT_EQ(VORN_dbParse(index_, "L1 / B2", 0, nullptr), 0);
  VORN_QueryResult *result = VORN_dbReturnQueryResult(index_);
  ASSERT_NE(result, nullptr);
  // The set already exists when its key is deleted and the handle closed, so 3 can only come from
  // the set's own data.
  ASSERT_EQ(VORN_dbDeleteAll(index_, "L1"), 0);
  close(index_);
  EXPECT_EQ(VORN_dbGetNextQueryResult(result), 3u) << "a set does not depend on its index";
  VORN_dbDeleteQueryResult(result);
}

TEST_F(ResultSets, FailedAllocationsLeakNothing) {
  // The query mixes relations, bitmaps, a complement and the set of all records, so that a failing
  // allocation can strike while different forms are being combined.
  ASSERT_EQ(VORN_dbParse(index_, "(L1 / #B2) $ (B1 & L2) / #MISSING & L1", 0, nullptr), 0);
  sweepAllocationFailures([&](long) {
    VORN_QueryResult *result = VORN_dbReturnQueryResult(index_);
    // Null is an accepted outcome of a failed allocation. A set that was built is read to its end
    // and then deleted, so allocations made while reading fall under the sweep too.
    if (result != nullptr) {
      while (VORN_dbGetNextQueryResult(result) != 0) {
      }
      VORN_dbDeleteQueryResult(result);
    }
  });
}

}  // namespace
}  // namespace vorn::testing
