// A property test of set algebra at the edges: random sets of pointers
// crowded about the boundaries of segments (8064 apart) and of 64-bit
// words, stored as absent, direct, ascending and unordered relations and
// bitmaps, listed alone (VORN_dbFind) and combined by AND, OR, XOR and AND
// NOT, segment by segment and as result sets; every answer is the one of
// std::set algebra.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "index/key_lists.h"
#include "query_fixture.h"

namespace vorn::testing {
namespace {

using Pointers = std::set<uint32_t>;

constexpr uint32_t kSegment = 8064;

enum Form { kAbsent, kDirect, kAscendingRelation, kUnorderedRelation, kBitmap };
const char *const kFormNames[] = {"absent", "direct", "ascending relation", "unordered relation", "bitmap"};

std::string joined(const std::string &a, const char *op, const std::string &b) {
  std::string text = a;
  text.append(op).append(b);
  return text;
}

class SetEdges : public IndexTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void SetUp() override {
    random_.seed(GetParam());
    index_ = open("NAMES", 'R', 'S', 1, nullptr, 50);
    ASSERT_NE(index_, nullptr);
  }
  void TearDown() override {
    relationLimit = kDefaultRelationLimit;
    IndexTest::TearDown();
  }

  // A pointer next to a segment or word boundary of segments 0 to 4, or anywhere in them.
  uint32_t edgePointer() {
    static const int kOffsets[] = {-65, -64, -63, -2, -1, 0, 1, 2, 63, 64, 65};
    if (random_() % 4 == 0) return 1 + random_() % (5 * kSegment);
    uint32_t boundary = (random_() % 5) * kSegment + (random_() % 3 == 0 ? 64 * (random_() % 126) : 0);
    int64_t pointer = int64_t{boundary} + kOffsets[random_() % std::size(kOffsets)];
    return pointer < 1 ? 1 : static_cast<uint32_t>(pointer);
  }

  Pointers randomPointers(Form form) {
    Pointers pointers;
    // A relation becomes a bitmap at its third pointer at the soonest.
    size_t wanted = form == kAbsent ? 0 : form == kDirect ? 1 : (form == kBitmap ? 3 : 2) + random_() % 80;
    while (pointers.size() < wanted) pointers.insert(edgePointer());
    return pointers;
  }

  // Stores pointers under key in the form; gives the key.
  std::string store(Form form, const Pointers &pointers) {
    std::string key = numbered("K", keys_++);
    std::vector<uint32_t> order(pointers.begin(), pointers.end());
    if (form == kUnorderedRelation) {
      std::shuffle(order.begin(), order.end(), random_);
      if (std::is_sorted(order.begin(), order.end())) std::swap(order.front(), order.back());
    }
    relationLimit = form == kBitmap ? 1 : 1000;
    for (uint32_t pointer : order) EXPECT_EQ(VORN_dbInsert(index_, key.c_str(), pointer, 0), 0);
    relationLimit = kDefaultRelationLimit;
    int kinds[] = {-1, 0, 1, 1, 2};
    EXPECT_EQ(entryKind(index_, key), kinds[form]) << kFormNames[form];
    return key;
  }

  std::vector<uint32_t> listed() {
    std::vector<uint32_t> pointers;
    for (int32_t next; (next = VORN_dbGetNext(index_)) > 0;) pointers.push_back(static_cast<uint32_t>(next));
    return pointers;
  }

  void checkQuery(const std::string &query, const Pointers &expected) {
    SCOPED_TRACE(query);
    std::vector<uint32_t> wanted(expected.begin(), expected.end());
    ASSERT_EQ(VORN_dbParse(index_, query.c_str(), 0, nullptr), 0);
    ASSERT_EQ(VORN_dbList(index_), 0);
    EXPECT_EQ(listed(), wanted) << "segment-wise";
    EXPECT_EQ(resultSet(index_), wanted) << "result set";
  }

  void checkPair(Form formA, Form formB) {
    SCOPED_TRACE(::testing::Message() << kFormNames[formA] << " with " << kFormNames[formB]);
    Pointers a = randomPointers(formA);
    Pointers b = randomPointers(formB);
    std::string keyA = store(formA, a);
    std::string keyB = store(formB, b);

    if (formA == kAbsent) {
      EXPECT_EQ(VORN_dbFind(index_, keyA.c_str()), 7);
    } else {
      ASSERT_EQ(VORN_dbFind(index_, keyA.c_str()), 0);
      EXPECT_EQ(listed(), std::vector<uint32_t>(a.begin(), a.end())) << "find";
    }
    checkQuery(keyA, a);

    Pointers both;
    Pointers either;
    Pointers onlyA;
    Pointers oneOf;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.end()));
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::inserter(either, either.end()));
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(onlyA, onlyA.end()));
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(oneOf, oneOf.end()));
    checkQuery(joined(keyA, " & ", keyB), both);
    checkQuery(joined(keyA, " / ", keyB), either);
    checkQuery(joined(keyA, " $ ", keyB), oneOf);
    if (formA != kAbsent) checkQuery(joined(keyA, " & #", keyB), onlyA);
  }

  std::mt19937 random_;
  VORN_Index *index_ = nullptr;
  int keys_ = 0;
};

TEST_P(SetEdges, EveryPairOfFormsAgreesWithSetAlgebra) {
  for (int round = 0; round < 3; ++round)
    for (Form a : {kAbsent, kDirect, kAscendingRelation, kUnorderedRelation, kBitmap})
      for (Form b : {kAbsent, kDirect, kAscendingRelation, kUnorderedRelation, kBitmap}) {
        checkPair(a, b);
        if (HasFatalFailure()) return;
      }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SetEdges, ::testing::Values(21u, 22u, 23u, 24u));

}  // namespace
}  // namespace vorn::testing
