// The pairs of a dedupe run that a record's query found with later records,
// kept until the later record's own turn, so that each unordered pair counts
// once whichever of its two records' queries found it: a fuzzy key need not
// find a pair from both sides (the similarity of two keys is not symmetric,
// and a fuzzy term takes only the best stored keys), and max_candidates
// cuts each query apart. Records take their turns in ascending order.
#ifndef VORN_PIPELINE_LINK_FOUND_PAIRS_H
#define VORN_PIPELINE_LINK_FOUND_PAIRS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn::pipeline {

// A record a query found, with a bit for each blocking key that found it.
struct FoundRecord {
  uint32_t record;
  uint64_t keys;
};

class FoundPairs {
 public:
  explicit FoundPairs(size_t records) : found_(records) {}

  // Notes that the query of record found later (later > record) by keys.
  void note(uint32_t record, uint32_t later, uint64_t keys) { found_[later - 1].push_back({record, keys}); }
  // What earlier records' queries found with record, ascending; forgotten
  // by then.
  std::vector<FoundRecord> take(uint32_t record);
  // Of what record's query found (ascending), the pairs not yet scored at
  // an earlier record's turn; notes those with later records.
  std::vector<FoundRecord> newPairs(uint32_t record, const std::vector<FoundRecord> &found);

 private:
  std::vector<std::vector<FoundRecord>> found_;  // by record - 1
};

// The pairs of record that FoundPairs::newPairs gives at its turn, from the
// records every query found (by record - 1) at once: the later records
// record's query found, and the earlier ones whose own query did not find
// record.
std::vector<FoundRecord> newPairsOf(uint32_t record, const std::vector<std::vector<FoundRecord>> &found);

// Joins two lists ascending by record into one, a record found in both with
// the keys of both.
std::vector<FoundRecord> joined(const std::vector<FoundRecord> &one, const std::vector<FoundRecord> &other);

// By blocking key, the records of each key value.
using ValueCounts = std::vector<std::unordered_map<std::string, long>>;

}  // namespace vorn::pipeline

#endif
