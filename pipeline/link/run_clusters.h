// The clusters of a run over the links it found: in link mode the input
// records then the reference records, each with its file; in dedupe mode
// the records.
#ifndef VORN_PIPELINE_LINK_RUN_CLUSTERS_H
#define VORN_PIPELINE_LINK_RUN_CLUSTERS_H

#include <string>
#include <utility>
#include <vector>

#include "pipeline/link/clusters.h"
#include "pipeline/link/link_run.h"

namespace vorn::pipeline {

// A link by record numbers: input and reference, or the two records.
using RecordLink = std::pair<long, long>;

// What the clusters of a link run need of its linked records, in their order.
struct LinkedIds {
  std::vector<std::string> inputIds;
  std::vector<RecordLink> links;

  void add(const LinkedRecord &linked);
};

Clusters linkClusters(const LinkRun &run, const LinkedIds &linked);
Clusters dedupeClusters(const LinkRun &run, const std::vector<RecordLink> &links);

}  // namespace vorn::pipeline

#endif
