// The summary of a run and the figures of the blocking keys.
#include "link_summary.h"

#include <cstdio>

namespace vorn::cli {

using namespace pipeline;
namespace {

// Both reports are built up as one string from label and value lines, so that their columns line
// up, and depend only on counts made during the run. printSummary writes its text to standard
// error itself, while blockReportText returns its text to the caller, adding one section for each
// blocking key. Shares go through percent, which gives "-" when there is nothing to divide by, as
// for the precision of a run without links.
std::string percent(long part, long whole) {
  if (whole == 0) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

// Labels are padded to 19 characters so that values start in one column: "links found" has 11 and
// gets 8 spaces.
std::string line(const char *label, const std::string &value) {
  char text[200];
  std::snprintf(text, sizeof text, "%-19s%s\n", label, value.c_str());
  return text;
}

std::string line(const char *label, long value) { return line(label, std::to_string(value)); }

std::string largestBlocksText(const KeyFigures &key, bool dedupe) {
  // The headings match the widths used below: 19 characters before "pairs", then 7 for pairs and 9
  // for records, or 7, 7 and 11 with two files. Change both together.
  std::string text = dedupe ? "  largest blocks   pairs  records  value\n"
                            : "  largest blocks   pairs  input  reference  value\n";
  char row[200];
  for (const ValueBlock &block : key.largest) {
    if (dedupe)
      std::snprintf(row, sizeof row, "%19s%-7ld%-9ld", "", block.pairs, block.referenceRecords);
    else
      std::snprintf(row, sizeof row, "%19s%-7ld%-7ld%-11ld", "", block.pairs, block.inputRecords,
                    block.referenceRecords);
    // The value is appended outside the fixed buffer, as its length is not bounded, and comes last
    // so that it cannot shift a column.
    text += row + block.value + "\n";
  }
  return text;
}

std::string keyText(const KeyFigures &key, const BlockReport &report) {
  std::string text = "blocking key " + key.name + "\n";
  // A dedupe run has one set of records, so a single count is shown.
  if (report.dedupe)
    text += line("  values", key.referenceValues);
  else
    text += line("  values", "input " + std::to_string(key.inputValues) + ", reference " +
                                 std::to_string(key.referenceValues));
  text += line("  candidate pairs", key.pairs) + line("  only this key", key.onlyPairs);
  if (report.hasTruth) text += line("  true pairs", key.truePairs);
  if (key.recordsCut > 0) text += line("  records cut", std::to_string(key.recordsCut) + " (max_candidates)");
  return text + largestBlocksText(key, report.dedupe);
}

}  // namespace

void printSummary(const LinkCounts &counts, const SummaryContext &context) {
  std::string text = context.dedupe ? line("records", counts.inputRecords)
                                    : line("input records", counts.inputRecords) +
                                          line("reference records", counts.referenceRecords);
  text += line("candidate pairs", counts.candidatePairs) + line("links found", counts.links);
  if (counts.casesCut > 0)
    text += std::to_string(counts.casesCut) + (context.dedupe ? " records" : " input records") + " had more than " +
            std::to_string(context.maxCandidates) + " candidates (max_candidates); the rest were not scored\n";
  // Precision divides by the links found, recall by the true pairs: 80 true links among 100 links,
  // with 160 true pairs, give 80.0% and 50.0%.
  if (!context.truthPath.empty())
    text += line("true links", std::to_string(counts.trueLinks) + " of " + std::to_string(context.truePairs) +
                                   " true pairs (" + context.truthPath + ")") +
            line("precision", percent(counts.trueLinks, counts.links)) +
            line("recall", percent(counts.trueLinks, context.truePairs));
  // The context starts at -1, so the line appears only when the caller has set a size.
  if (context.largestCluster >= 0) text += line("largest cluster", context.largestCluster);
  std::fputs(text.c_str(), stderr);
}

std::string blockReportText(const BlockReport &report, const std::string &truthPath) {
  std::string text = report.dedupe ? line("records", report.referenceRecords)
                                   : line("input records", report.inputRecords) +
                                         line("reference records", report.referenceRecords);
  for (const KeyFigures &key : report.keys) text.append("\n").append(keyText(key, report));
  text.append("\nall keys\n").append(line("  candidate pairs", report.pairs));
  // With 190 of 200 true pairs among the candidates this shows 95.0%, and 10 held by no key; those
  // 10 cannot be linked, whatever the cutoff.
  if (report.hasTruth)
    text += line("  true pairs", std::to_string(report.truePairs) + " of " + std::to_string(report.truthPairs) + " (" +
                                     percent(report.truePairs, report.truthPairs) + ", " + truthPath + ")") +
            line("  held by no key", report.truthPairs - report.truePairs);
  return text;
}

}  // namespace vorn::cli
