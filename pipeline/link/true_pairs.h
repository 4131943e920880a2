// The true pairs of a link run: which input record truly goes with which
// reference record, for counting the links found that are true. The file
// holds two record numbers a line; blank lines and lines that start with #
// are left out.
#ifndef VORN_PIPELINE_LINK_TRUE_PAIRS_H
#define VORN_PIPELINE_LINK_TRUE_PAIRS_H

#include <set>
#include <string>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pipeline/config/column_config.h"

namespace vorn::pipeline {

class DelimitedReader;

using TruePairs = std::set<std::pair<long, long>>;  // input record, reference record

TruePairs readTruePairs(const std::string &path);

// The true pairs by ids: a CSV file with a header whose first two columns
// hold an input id and a reference id (the header's names are free).
using TrueIdPairs = std::set<std::pair<std::string, std::string>>;

TrueIdPairs readTrueIdPairs(const std::string &path);

// The truth of a dedupe run, which pairs of records are one entity: a CSV
// file with a header whose first two columns hold either two ids (a true
// pair, in either order) or an id and its entity's label (every two records
// of one label are a true pair). Under kFromHeader, labels when the
// second column is named entity, entity_id, cluster, cluster_id or label
// (in any case), else pairs.
class DedupeTruth {
 public:
  DedupeTruth() = default;
  DedupeTruth(const std::string &path, TruthKind kind);

  // Binds the records' ids (by record number - 1), so that isTrueRecords
  // compares record numbers, not ids.
  void bind(const std::vector<std::string> &ids);
  bool isTrueRecords(long record, long other) const;
  // The number of true pairs, each unordered pair once.
  long pairCount() const { return pairCount_; }
  bool byLabels() const { return byLabels_; }

 private:
  void readPairs(DelimitedReader &reader);
  void readLabels(DelimitedReader &reader);

  bool byLabels_ = false;
  std::set<std::pair<std::string, std::string>> pairs_;  // the smaller id first, in byte order
  std::unordered_map<std::string, std::string> entities_;  // by id
  long pairCount_ = 0;
  std::vector<long> entityOfRecord_;          // by labels: an entity number, 0 for none
  std::unordered_set<uint64_t> recordPairs_;  // by pairs: the smaller record number, then the other
};

}  // namespace vorn::pipeline

#endif
