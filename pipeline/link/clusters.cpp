// Connected components by union-find, and the clusters file.
#include "pipeline/link/clusters.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "pipeline/files/csv_writer.h"
#include "pipeline/files/text_files.h"
#include "pipeline/link/id_order.h"

namespace vorn::pipeline {

// Groups records into clusters with a union-find forest whose nodes index four parallel vectors.
// Each record is added as a cluster of its own, join merges the clusters of two nodes, and rows
// reads the result, so the joins belong between the adds and the output. root serves both join and
// rows, and shortens the paths it walks. The file text is kept as a pointer and must outlive the
// object.
size_t Clusters::add(const std::string &id, const char *file) {
  parent_.push_back(parent_.size());
  size_.push_back(1);
  ids_.push_back(id);
  files_.push_back(file);
  return parent_.size() - 1;
}

size_t Clusters::root(size_t node) {
  while (parent_[node] != node) {
    // Points the node at its grandparent, halving the path for later calls. With 3→2→1→0, a call
    // for 3 links 3 to 1 and ends at 0.
    parent_[node] = parent_[parent_[node]];
    node = parent_[node];
  }
  return node;
}

void Clusters::join(size_t node, size_t other) {
  size_t a = root(node);
  size_t b = root(other);
  // Without this return, joining two nodes of one cluster would count its size twice.
  if (a == b) return;
  // The smaller tree goes under the larger, which keeps paths short. Afterwards only the surviving
  // root's size is current.
  if (size_[a] < size_[b]) std::swap(a, b);
  parent_[b] = a;
  size_[a] += size_[b];
}

ClusterSummary Clusters::rows(std::vector<std::vector<std::string>> &rows,
                              const std::function<void(const std::string &)> &warn) {
  std::vector<const std::string *> ids;
  for (const std::string &id : ids_) ids.push_back(&id);
  // The order is built from all the ids before any two are compared.
  IdOrder order(ids);
  std::vector<size_t> named(parent_.size(), SIZE_MAX);  // by root: the node whose id names the cluster
  ClusterSummary summary;
  for (size_t node = 0; node < parent_.size(); ++node) {
    size_t top = root(node);
    // Counted before the next line fills the entry, so each root adds one cluster.
    if (named[top] == SIZE_MAX) ++summary.clusters;
    if (named[top] == SIZE_MAX || order.less(ids_[node], ids_[named[top]])) named[top] = node;
    summary.largest = std::max(summary.largest, size_[top]);
  }
  // The first record decides for the whole table whether there is a file column.
  bool withFile = !files_.empty() && files_[0][0] != '\0';
  rows.push_back(withFile ? std::vector<std::string>{"file", "id", "cluster", "size"}
                          : std::vector<std::string>{"id", "cluster", "size"});
  // A second pass, because a cluster's name is settled only when all its nodes have been seen.
  for (size_t node = 0; node < parent_.size(); ++node) {
    size_t top = root(node);
    std::vector<std::string> row;
    if (withFile) row.push_back(files_[node]);
    row.insert(row.end(), {ids_[node], ids_[named[top]], std::to_string(size_[top])});
    rows.push_back(std::move(row));
  }
  // Looking only at roots gives one warning per cluster; 1000 records pass silently, 1001 do not.
  for (size_t node = 0; node < parent_.size(); ++node)
    if (root(node) == node && size_[node] > kLargeCluster)
      warn("the cluster " + ids_[named[node]] + " has " + std::to_string(size_[node]) + " records");
  return summary;
}

ClusterSummary Clusters::write(const std::string &path, const std::function<void(const std::string &)> &warn) {
  std::vector<std::vector<std::string>> table;
  ClusterSummary summary = rows(table, warn);
  OutputFile output(path);
  for (const std::vector<std::string> &fields : table) {
    CsvRow row;
    for (const std::string &field : fields) row.add(field);
    output.write(row.take());
  }
  output.close();
  return summary;
}

}  // namespace vorn::pipeline
