// The clusters of a run: the connected components of its records over the
// links, each named by its smallest record id (in IdOrder), written as CSV
// with a row per record. Clusters are not capped; one of more than
// kLargeCluster records gets a warning, for it usually means a blocking key
// or a cutoff that joins what it should not.
#ifndef VORN_PIPELINE_LINK_CLUSTERS_H
#define VORN_PIPELINE_LINK_CLUSTERS_H

#include <functional>
#include <string>
#include <vector>

namespace vorn::pipeline {

struct ClusterSummary {
  long clusters = 0;
  long largest = 0;  // records of the largest cluster
};

class Clusters {
 public:
  static constexpr long kLargeCluster = 1000;

  // A record, in the order of the rows; file is what the file column says
  // ("input" or "reference"), or empty where there is one file. Gives the
  // record's node.
  size_t add(const std::string &id, const char *file = "");
  void join(size_t node, size_t other);
  // The header "id,cluster,size", with the file column first where records
  // have one, then a row per record, in rows; warn gets the text of each
  // large cluster.
  ClusterSummary rows(std::vector<std::vector<std::string>> &rows, const std::function<void(const std::string &)> &warn);
  // The same rows as a CSV file.
  ClusterSummary write(const std::string &path, const std::function<void(const std::string &)> &warn);

 private:
  size_t root(size_t node);

  std::vector<size_t> parent_;  // by node
  std::vector<long> size_;      // of the cluster, at its root
  std::vector<std::string> ids_;
  std::vector<const char *> files_;
};

}  // namespace vorn::pipeline

#endif
