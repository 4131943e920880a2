// The exported C functions of the index queries: parsing a query, its
// result set, and the segment-wise run of VORN_dbList, VORN_dbGetNext and
// VORN_dbFind.
#include "frame/export.h"
#include "index/query/queries.h"

using namespace vorn;

// The handle is checked before anything else is done with it, and a bad one gets a parse code of
// its own instead of kDbBadHandle.
VORN_API int16_t VORN_dbParse(VORN_Index *index, const char *query, float threshold, VORN_FuzzyFn callback) {
  if (!isIndexHandle(index)) return VORN_DB_PARSE_BAD_HANDLE;
  return parseQuery(index, query, threshold, callback);
}

VORN_API int16_t VORN_dbParseKeys(VORN_Index *index, const VORN_QueryItem *items, int32_t count, float threshold,
                                  VORN_FuzzyFn callback) {
  if (!isIndexHandle(index)) return VORN_DB_PARSE_BAD_HANDLE;
  return parseKeys(index, items, count, threshold, callback);
}

// Null for a bad handle, which VORN_dbGetNextQueryResult accepts and answers with 0.
VORN_API VORN_QueryResult *VORN_dbReturnQueryResult(VORN_Index *index) {
  if (!isIndexHandle(index)) return nullptr;
  return queryResult(index);
}

// Works on the result set alone and takes no index handle, so the only check made here is for
// null.
VORN_API uint32_t VORN_dbGetNextQueryResult(VORN_QueryResult *result) {
  return result == nullptr ? 0 : nextInSet(result);
}

VORN_API void VORN_dbDeleteQueryResult(VORN_QueryResult *result) { freeResultSet(result); }

VORN_API int32_t VORN_dbList(VORN_Index *index) {
  // A bad handle looks like a listing that has ended, whereas VORN_dbGetNext reports it as
  // VORN_DB_QUERY_FAILED; callers cannot test both for the same value.
  if (!isIndexHandle(index)) return VORN_DB_QUERY_END;
  return startListing(index);
}

VORN_API int32_t VORN_dbGetNext(VORN_Index *index) {
  if (!isIndexHandle(index)) return VORN_DB_QUERY_FAILED;
  return nextListed(index);
}

VORN_API int32_t VORN_dbFind(VORN_Index *index, const char *key) {
  if (!isIndexHandle(index)) return kDbBadHandle;
  return findKey(index, key);
}
