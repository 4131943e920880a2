// Readers of query results.
#include "query_fixture.h"

#include "index/query/program.h"
#include "support/fault_injection.h"

namespace vorn::testing {

// A handle without a stack and one with an empty program both read as "", so callers check the
// parse code to tell them apart.
std::string programText(VORN_Index *index) {
  std::string text;
  SegmentStack *stack = index->segments;
  for (int32_t at = 0; stack != nullptr && at < stack->programCount; ++at) {
    const ProgramItem &item = stack->program[at];
    if (!text.empty()) text += ' ';
    text += item.type == 'K' ? std::string(item.key) : std::string(1, item.type);
  }
  return text;
}

std::vector<int64_t> segmentWise(VORN_Index *index) {
  std::vector<int64_t> pointers;
  int32_t code = VORN_dbList(index);
  // A failed start comes back as the only element.
  if (code != 0) return {code};
  for (int32_t next; (next = VORN_dbGetNext(index)) != -1;) {
    // Pointers above 2^31 - 1 arrive as negative numbers; the cast turns -2147483648 back into
    // 2147483648, while -2 stays negative as the mark of failure.
    pointers.push_back(next == -2 ? -2 : static_cast<uint32_t>(next));
    if (next == -2) return pointers;
  }
  return pointers;
}

std::vector<uint32_t> resultSet(VORN_Index *index) {
  VORN_QueryResult *result = VORN_dbReturnQueryResult(index);
  // 0 ends a set and so is never a pointer in it, which keeps {0} distinct from an empty set.
  if (result == nullptr) return {0};
  std::vector<uint32_t> pointers;
  for (uint32_t next; (next = VORN_dbGetNextQueryResult(result)) != 0;) {
    pointers.push_back(next);
    if (next == VORN_DB_ALL_RECORDS) break;
  }
  VORN_dbDeleteQueryResult(result);
  return pointers;
}

void QueryTest::sweepFuzzyProgram(const std::function<int16_t(VORN_Index *)> &make) {
  VORN_Index *setup = open("NAMES", 'S');
  ASSERT_NE(setup, nullptr);
  // 150 keys are more than the best hundred, so that limit takes effect.
  for (uint32_t n = 1; n <= 150; ++n) ASSERT_EQ(VORN_dbInsert(setup, ("SMITH\\" + std::to_string(n)).c_str(), n, 0), 0);
  close(setup);
  sweepAllocationFailures([&](long) {
    int32_t code;
    VORN_Index *index = openWith(catalogueText(), "NAMES", 'S', 'S', 1, &code, 10);
    // The open itself may be what ran out of memory; then there is nothing to check or close.
    if (index == nullptr) return;
    int16_t made = make(index);
    EXPECT_TRUE(made == 0 || made == -2) << made;
    if (made == 0) {
      // One starting operand and a key with its operator for 150 keys, the same for 100 keys, and
      // the joining OR: 503 items.
      EXPECT_EQ(index->segments->programCount, 1 + 300 + 1 + 200 + 1) << "150 keys of SMITH\\, the best 100 of SMITH+";
    } else {
      EXPECT_EQ(VORN_dbList(index), -2);
    }
    close(index);
  });
}

}  // namespace vorn::testing
