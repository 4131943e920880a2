// Readers of query results for the query tests: the program a parse left,
// the pointers of a segment-wise run and those of a result set.
#ifndef VORN_TESTS_QUERY_QUERY_FIXTURE_H
#define VORN_TESTS_QUERY_QUERY_FIXTURE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "index_fixture.h"

namespace vorn::testing {

// The handle's program: key operands by their text, empty operands as N,
// operators as themselves, separated by blanks.
std::string programText(VORN_Index *index);
// Every pointer of a segment-wise run, after VORN_dbList; -2 ends a failed run.
std::vector<int64_t> segmentWise(VORN_Index *index);
// The pointers of the handle's program run as a result set; a set of all
// records reads as {0xFFFFFFFF}; no set at all as {0}.
std::vector<uint32_t> resultSet(VORN_Index *index);

// Programs that fill up with fuzzy candidates while allocations fail.
class QueryTest : public IndexTest {
 protected:
  // Stores the keys SMITH\1 to SMITH\150 in NAMES; then, failing each
  // allocation in turn, lets make build a program on a fresh handle that
  // ORs every key of the key part SMITH with the best hundred of the fuzzy
  // key part SMITH, and checks that the program is whole or absent.
  void sweepFuzzyProgram(const std::function<int16_t(VORN_Index *)> &make);
};

}  // namespace vorn::testing

#endif
