// Connected components by union-find, and the clusters file.
#include "pipeline/link/clusters.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "pipeline/files/csv_writer.h"
#include "pipeline/files/text_files.h"
#include "pipeline/link/id_order.h"

namespace vorn::pipeline {

size_t Clusters::add(const std::string &id, const char *file) {
  parent_.push_back(parent_.size());
  size_.push_back(1);
  ids_.push_back(id);
  files_.push_back(file);
  return parent_.size() - 1;
}

size_t Clusters::root(size_t node) {
  while (parent_[node] != node) {
    parent_[node] = parent_[parent_[node]];
    node = parent_[node];
  }
  return node;
}

void Clusters::join(size_t node, size_t other) {
  size_t a = root(node);
  size_t b = root(other);
  if (a == b) return;
  if (size_[a] < size_[b]) std::swap(a, b);
  parent_[b] = a;
  size_[a] += size_[b];
}

ClusterSummary Clusters::write(const std::string &path, const std::function<void(const std::string &)> &warn) {
  std::vector<const std::string *> ids;
  for (const std::string &id : ids_) ids.push_back(&id);
  IdOrder order(ids);
  std::vector<size_t> named(parent_.size(), SIZE_MAX);  // by root: the node whose id names the cluster
  ClusterSummary summary;
  for (size_t node = 0; node < parent_.size(); ++node) {
    size_t top = root(node);
    if (named[top] == SIZE_MAX) ++summary.clusters;
    if (named[top] == SIZE_MAX || order.less(ids_[node], ids_[named[top]])) named[top] = node;
    summary.largest = std::max(summary.largest, size_[top]);
  }
  bool withFile = !files_.empty() && files_[0][0] != '\0';
  OutputFile output(path);
  CsvRow row;
  output.write(withFile ? row.add("file").add("id").add("cluster").add("size").take()
                        : row.add("id").add("cluster").add("size").take());
  for (size_t node = 0; node < parent_.size(); ++node) {
    size_t top = root(node);
    if (withFile) row.add(files_[node]);
    output.write(row.add(ids_[node]).add(ids_[named[top]]).add(std::to_string(size_[top])).take());
  }
  output.close();
  for (size_t node = 0; node < parent_.size(); ++node)
    if (root(node) == node && size_[node] > kLargeCluster)
      warn("the cluster " + ids_[named[node]] + " has " + std::to_string(size_[node]) + " records");
  return summary;
}

}  // namespace vorn::pipeline
