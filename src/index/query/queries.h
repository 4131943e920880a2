// The query operations that the exported functions call once the handle
// is checked: parsing a query text into the handle's program, running the
// program into a result set, and running it segment by segment.
#ifndef VORN_INDEX_QUERY_QUERIES_H
#define VORN_INDEX_QUERY_QUERIES_H

#include <cstdint>

#include "index/query/result_set.h"
#include "vorn/index.h"

namespace vorn {

// VORN_dbParse: the handle's insert cache is flushed first.  0, -2 when
// memory runs out, else the position (from 1) of the error.
int16_t parseQuery(Index *index, const char *query, float threshold, VORN_FuzzyFn callback);

// VORN_dbParseKeys: the program of count items, keys and operators in
// postfix order; codes as parseQuery, the position being the item's.
int16_t parseKeys(Index *index, const VORN_QueryItem *items, int32_t count, float threshold, VORN_FuzzyFn callback);

// VORN_dbReturnQueryResult: the set of the handle's program, or null.
ResultSet *queryResult(Index *index);

// VORN_dbList: starts the segment-wise run of the handle's program.
int32_t startListing(Index *index);
// VORN_dbGetNext: the next record of the run, VORN_DB_QUERY_END or
// VORN_DB_QUERY_FAILED.
int32_t nextListed(Index *index);
// VORN_dbFind: makes key alone the program and starts its run.
int findKey(Index *index, const char *key);

}  // namespace vorn

#endif
