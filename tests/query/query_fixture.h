// Readers of query results for the query tests: the program a parse left,
// the pointers of a segment-wise run and those of a result set.
#ifndef VORN_TESTS_QUERY_QUERY_FIXTURE_H
#define VORN_TESTS_QUERY_QUERY_FIXTURE_H

#include <cstdint>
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

}  // namespace vorn::testing

#endif
