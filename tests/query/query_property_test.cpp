// A property test of queries: random queries over three sequences holding
// direct, relation and bitmap entries are run segment by segment, as a
// result set, and by a plain evaluation of the same postfix program over
// bit sets; the three agree on every query.  A complement covers the
// segments visited in a segment-wise run, and the 128 segments of the slot
// range in a result set.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "index/key_lists.h"
#include "index/query/program.h"
#include "query_fixture.h"

namespace vorn::testing {
namespace {

// Fills three sequences with random entries and keeps the same pointers in model_, then writes
// random query text and runs it. checkQuery parses a query once; evaluate replays the resulting
// program on a stack of bit sets, and the library runs it both as a result set and segment by
// segment. Since the reference starts from the parsed program, these tests compare execution, not
// parsing. All randomness comes from one generator seeded by the test parameter, so a failing seed
// and query number can be repeated.
constexpr uint32_t kSegment = 8064;
// 128 * 8064 is 1032192, or exactly 16128 words of 64 bits, so no word is partly used and whole
// sets can be compared word by word. The largest random pointer, 300000, lies in segment 37, well
// inside the range.
constexpr uint32_t kRecords = 128 * kSegment;  // the slot range of every set here

// A set of record numbers 0 .. kRecords - 1.
struct Records {
  std::vector<uint64_t> words = std::vector<uint64_t>(kRecords / 64);
  // The record must be below kRecords, since the index into words is not checked.
  void add(uint32_t record) { words[record / 64] |= uint64_t{1} << (record % 64); }
  bool has(uint32_t record) const { return (words[record / 64] >> (record % 64) & 1) != 0; }
  bool operator==(const Records &other) const { return words == other.words; }
  size_t size() const {
    size_t count = 0;
    for (uint64_t word : words) count += static_cast<size_t>(__builtin_popcountll(word));
    return count;
  }
};

// Works on whole words; an operator other than & and $ counts as a union.
Records combine(const Records &a, const Records &b, char op) {
  Records result;
  for (size_t word = 0; word < a.words.size(); ++word)
    result.words[word] = op == '&' ? a.words[word] & b.words[word]
                         : op == '$' ? a.words[word] ^ b.words[word]
                                     : a.words[word] | b.words[word];
  return result;
}

class QueryProperty : public IndexTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void TearDown() override {
    // fill returns early when an insertion fails and would then leave its own limit in force, so
    // the default is put back here as well.
    relationLimit = kDefaultRelationLimit;
    IndexTest::TearDown();
  }

  void SetUp() override {
    random_.seed(GetParam());
    const char *names[] = {"NAMES", "CITY", "PLACES"};
    for (const char *name : names) {
      VORN_Index *index = open(name);
      ASSERT_NE(index, nullptr);
      sequences_[name] = index;
      for (int key = 0; key < 8; ++key) fill(index, numbered("K", key));
    }
  }

  uint32_t randomPointer() {
    // Six draws in ten fall in 1 .. 600, so that keys often share pointers and & has something to
    // find; three reach 60000, in segment 7, and one 300000. 0 is not drawn, because it marks the
    // end of a result.
    uint32_t band = random_() % 10;
    return 1 + random_() % (band < 6 ? 600 : band < 9 ? 60000 : 300000);
  }

  // A key is absent, direct, a relation or a bitmap.
  void fill(VORN_Index *index, const std::string &key) {
    int form = static_cast<int>(random_() % 4);
    if (form == 0) return;
    // A relation or bitmap gets 3 to 62 draws, fewer pointers if some repeat. A limit of 1000 is
    // therefore not reached and keeps a relation, while a limit of 1 turns the entry into a
    // bitmap.
    int count = form == 1 ? 1 : 3 + static_cast<int>(random_() % 60);
    relationLimit = form == 3 ? 1 : 1000;
    // The lookup creates the model entry, and at least one pointer always follows, so a key found
    // in model_ has a set that is not empty. operand relies on that when it takes the highest
    // pointer.
    std::set<uint32_t> &pointers = model_[{index, key}];
    for (int n = 0; n < count; ++n) {
      uint32_t pointer = randomPointer();
      if (!pointers.insert(pointer).second) continue;
      ASSERT_EQ(VORN_dbInsert(index, key.c_str(), pointer, 0), 0);
    }
    relationLimit = kDefaultRelationLimit;
  }

  std::string term() {
    static const char *const names[] = {"", "CITY = ", "places = "};
    std::string text = names[random_() % 3];
    // One term in nine names a key that no sequence holds, which exercises empty operands.
    text += random_() % 9 == 0 ? std::string("MISSING") : numbered("K", static_cast<long>(random_() % 8));
    if (random_() % 12 == 0) text += '?';
    return text;
  }

  std::string unary(int depth) {
    std::string text;
    while (random_() % 6 == 0) text += random_() % 2 ? "#" : "!";
    // Each bracket spends one level of depth, which ends the recursion: expression(3) nests
    // brackets at most three deep.
    if (depth > 0 && random_() % 3 == 0) return text + "(" + expression(depth - 1) + ")";
    return text + term();
  }

  std::string expression(int depth) {
    static const char *const operators[] = {" & ", " / ", " | ", " $ ", " "};
    std::string text = unary(depth);
    for (int n = static_cast<int>(random_() % 3); n > 0; --n) {
      std::string right = unary(depth);
      // The blank, last in the operator table, is drawn only between two plain terms. The parser
      // refuses "A (B)", "(A) B" and "A # B", and checkQuery needs every query to parse.
      bool plainTerms = text.back() != ')' && right[0] != '#' && right[0] != '!' && right[0] != '(';
      text += operators[random_() % (plainTerms ? 5 : 4)] + right;
    }
    return text;
  }

  // The records a program operand holds, and the segments it has data in
  // (every page of a bitmap's chain, none for an absent key).
  Records operand(const ProgramItem &item, std::set<uint32_t> *segments) {
    Records records;
    // Empty operands and unknown keys give an empty set and add no segment.
    if (item.type != 'K') return records;
    auto found = model_.find({item.index, item.key});
    if (found == model_.end()) return records;
    for (uint32_t pointer : found->second) {
      records.add(pointer);
      segments->insert(pointer / kSegment);
    }
    // A bitmap with pointers 9 and 20000 has pages for segments 0, 1 and 2, and segment 1 counts
    // as visited although it holds no record. Leaving it out would make the expected complement
    // too small.
    if (entryKind(item.index, item.key) == kBitmapEntry)
      for (uint32_t segment = 0; segment <= *found->second.rbegin() / kSegment; ++segment) segments->insert(segment);
    return records;
  }

  // The plain evaluation of the handle's program with complements over universe.
  Records evaluate(VORN_Index *index, const Records &universe) {
    std::vector<Records> stack;
    std::set<uint32_t> segments;
    SegmentStack *program = index->segments;
    for (int32_t at = 0; at < program->programCount; ++at) {
      const ProgramItem &item = program->program[at];
      if (item.type == 'K' || item.type == 'N') {
        stack.push_back(operand(item, &segments));
      } else if (item.type == '#') {
        // Exclusive or with the universe is a complement only while the operand lies inside the
        // universe. Both callers see to that: one passes all records, the other every segment with
        // operand data.
        stack.back() = combine(universe, stack.back(), '$');
      } else {
        // The right operand is on top of the stack, the left one below it, and the result takes
        // the left one's place.
        Records top = stack.back();
        stack.pop_back();
        stack.back() = combine(stack.back(), top, item.type);
      }
    }
    return stack.empty() ? Records() : stack.back();
  }

  // The segments a segment-wise run visits: 0 and those with operand data.
  Records visitedSegments(VORN_Index *index) {
    // Segment 0 is visited even when no operand has data there, so "#MISSING" yields 1 .. 8063.
    std::set<uint32_t> segments = {0};
    SegmentStack *program = index->segments;
    // Only the segments collected on the way matter here; the returned sets are dropped.
    for (int32_t at = 0; at < program->programCount; ++at) operand(program->program[at], &segments);
    Records universe;
    // 8064 / 64 is 126 with nothing left over, so a segment can be filled in whole words.
    constexpr uint32_t kWordsPerSegment = kSegment / 64;
    for (uint32_t segment : segments)
      std::fill_n(universe.words.begin() + segment * kWordsPerSegment, kWordsPerSegment, ~uint64_t{0});
    return universe;
  }

  // The greatest stack depth of the program. An operand adds one, a binary operator removes one
  // and # works in place, so "A / (B / C)" needs 3 and "A / B / C" only 2.
  int imagesNeeded(VORN_Index *index) {
    int depth = 0;
    int most = 0;
    SegmentStack *program = index->segments;
    for (int32_t at = 0; at < program->programCount; ++at) {
      char type = program->program[at].type;
      depth += type == 'K' || type == 'N' ? 1 : type == '#' ? 0 : -1;
      if (depth > most) most = depth;
    }
    return most;
  }

  // Record 0 is no pointer, yet a complement over whole words would set its bit.
  static Records withoutZero(Records records) {
    records.words[0] &= ~uint64_t{1};
    return records;
  }

  void checkQuery(const std::string &query) {
    VORN_Index *index = sequences_["NAMES"];
    ASSERT_EQ(VORN_dbParse(index, query.c_str(), 0, nullptr), 0);
    Records everything;
    for (size_t word = 0; word < everything.words.size(); ++word) everything.words[word] = ~uint64_t{0};
    // The result set is judged against all 128 segments, the segment-wise run below only against
    // those it visits, so the two expected sets can differ for the same query.
    Records expectedSet = withoutZero(evaluate(index, withoutZero(everything)));
    Records visited = withoutZero(visitedSegments(index));
    Records expectedSegments = evaluate(index, visited);

    VORN_QueryResult *result = VORN_dbReturnQueryResult(index);
    ASSERT_NE(result, nullptr);
    Records fromSet;
    uint32_t previous = 0;
    for (uint32_t next; (next = VORN_dbGetNextQueryResult(result)) != 0; previous = next) {
      // A set of all records is handed out as this one value instead of being listed, so it is
      // expanded before the comparison.
      if (next == VORN_DB_ALL_RECORDS) {
        fromSet = withoutZero(everything);
        break;
      }
      ASSERT_GT(next, previous) << "ascending";
      // Checked before the add, which would otherwise write past the words.
      ASSERT_LT(next, kRecords);
      fromSet.add(next);
    }
    VORN_dbDeleteQueryResult(result);
    // The counts are compared first because they print useful numbers; the comparison of the bit
    // sets only says true or false.
    EXPECT_EQ(fromSet.size(), expectedSet.size());
    EXPECT_TRUE(fromSet == expectedSet) << "result set";

    int32_t code = VORN_dbList(index);
    // A segment-wise run holds at most five images and refuses deeper programs. The result set has
    // no such limit and has been checked by now.
    if (imagesNeeded(index) > 5) {
      EXPECT_EQ(code, -2);
      return;
    }
    ASSERT_EQ(code, 0);
    Records fromSegments;
    int64_t last = 0;
    // Only -1 ends the loop. A failure's -2 falls through to the ascending check and stops the
    // test there instead of passing for a short result.
    for (int32_t next; (next = VORN_dbGetNext(index)) != -1;) {
      ASSERT_GT(next, last) << "ascending";
      ASSERT_LT(static_cast<uint32_t>(next), kRecords);
      fromSegments.add(static_cast<uint32_t>(next));
      last = next;
    }
    EXPECT_EQ(fromSegments.size(), expectedSegments.size());
    EXPECT_TRUE(fromSegments == expectedSegments) << "segment-wise";
  }

  std::mt19937 random_;
  std::map<std::string, VORN_Index *> sequences_;
  std::map<std::pair<VORN_Index *, std::string>, std::set<uint32_t>> model_;
};

TEST_P(QueryProperty, ThreeEvaluationsAgree) {
  for (int n = 0; n < 100; ++n) {
    std::string query = expression(3);
    SCOPED_TRACE(::testing::Message() << "seed " << GetParam() << ", query " << n << ": " << query);
    checkQuery(query);
    // A failed ASSERT leaves only checkQuery, so the loop has to be stopped here.
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, QueryProperty, ::testing::Values(11u, 12u, 13u));

}  // namespace
}  // namespace vorn::testing
