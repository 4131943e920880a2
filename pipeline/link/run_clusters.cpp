// Each record of a run joined to those it links to.
#include "pipeline/link/run_clusters.h"

namespace vorn::pipeline {

// Pushes one id per call, with or without links, so the calls must follow the input records'
// numbers from 1: linkClusters takes an input's number minus 1 as its place.
void LinkedIds::add(const LinkedRecord &linked) {
  inputIds.push_back(linked.inputId);
  for (const LinkedRecord::Candidate &candidate : linked.candidates)
    if (candidate.isLink) links.push_back({linked.input, candidate.reference});
}

Clusters linkClusters(const LinkRun &run, const LinkedIds &linked) {
  Clusters clusters;
  for (const std::string &id : linked.inputIds) clusters.add(id, "input");
  for (long reference = 1; reference <= run.counts().referenceRecords; ++reference)
    clusters.add(run.recordId(reference), "reference");
  // The references were added after all the inputs, so their places start at the number of inputs:
  // with 3 inputs, the link (2, 5) joins places 1 and 3 + 4 = 7.
  size_t firstReference = linked.inputIds.size();
  for (const auto &[input, reference] : linked.links)
    clusters.join(static_cast<size_t>(input - 1), firstReference + static_cast<size_t>(reference - 1));
  return clusters;
}

Clusters dedupeClusters(const LinkRun &run, const std::vector<RecordLink> &links) {
  Clusters clusters;
  for (long record = 1; record <= run.counts().referenceRecords; ++record) clusters.add(run.recordId(record));
  // Both numbers count the same records here, so no offset is needed: the link (4, 9) joins places
  // 3 and 8.
  for (const auto &[first, second] : links) clusters.join(static_cast<size_t>(first - 1), static_cast<size_t>(second - 1));
  return clusters;
}

}  // namespace vorn::pipeline
