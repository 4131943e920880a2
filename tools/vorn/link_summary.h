// What vorn link prints when it is done: the summary of a link or dedupe
// run on standard error, and the figures of the blocking keys (--blocks)
// on standard output.
#ifndef VORN_TOOLS_LINK_SUMMARY_H
#define VORN_TOOLS_LINK_SUMMARY_H

#include <string>

#include "pipeline/link/block_report.h"
#include "pipeline/link/link_run.h"

namespace vorn::cli {

// What the summary needs beyond the run's counts.
struct SummaryContext {
  bool dedupe = false;
  long maxCandidates = 0;
  std::string truthPath;  // empty: no truth
  long truePairs = 0;
  long largestCluster = -1;  // negative: no clusters
};

void printSummary(const pipeline::LinkCounts &counts, const SummaryContext &context);
std::string blockReportText(const pipeline::BlockReport &report, const std::string &truthPath);

}  // namespace vorn::cli

#endif
