// The rows of the links, pairs and candidates files.
#include "link_rows.h"

#include "pipeline/files/csv_writer.h"
#include "pipeline/layout/layout_texts.h"
#include "pipeline/train/match_odds.h"

namespace vorn::cli {

using namespace pipeline;
namespace {

void addExplainHeader(const LinkRun &run, const char *one, const char *other, CsvRow &row) {
  for (const LayoutComparison &comparison : run.layout()->comparisons)
    row.add(comparison.label + "_weight").add(comparison.label + one).add(comparison.label + other);
}

// Each comparison's weight and the two standardized values.
void addExplanation(const LinkRun &run, const std::vector<int> &weights, const std::string &caseText,
                    const std::string &otherText, CsvRow &row) {
  const DerivedLayout &layout = *run.layout();
  for (size_t c = 0; c < layout.comparisons.size(); ++c) {
    const LayoutComparison &comparison = layout.comparisons[c];
    row.add(std::to_string(weights.at(c)))
        .add(fieldValue(layout.fields[comparison.caseField], caseText))
        .add(fieldValue(layout.fields[comparison.againstField], otherText));
  }
}

const char *statusOf(const LinkedRecord::Candidate &candidate) {
  if (candidate.taken) return "taken";
  return candidate.isLink ? "link" : "below";
}

}  // namespace

std::string linksHeader(const LinkRun &run, bool explain) {
  CsvRow row;
  row.add("input_id").add("reference_id").add("weight").add("probability").add("status").add("tie");
  if (explain) addExplainHeader(run, "_input", "_reference", row);
  return row.take();
}

std::string linkRows(const LinkRun &run, const LinkedRecord &linked, bool explain, double share) {
  CsvRow row;
  if (linked.candidates.empty()) {
    row.add(linked.inputId).add("").add("").add("").add("none").add("false");
    if (explain)
      for (size_t c = 0; c < run.layout()->comparisons.size(); ++c) row.add("").add("").add("");
    return row.take();
  }
  std::string rows;
  for (const LinkedRecord::Candidate &candidate : linked.candidates) {
    row.add(linked.inputId).add(candidate.referenceId).add(std::to_string(candidate.weight));
    row.add(share > 0 ? probabilityText(probabilityOfWeight(candidate.weight, share)) : "");
    row.add(statusOf(candidate)).add(linked.tie ? "true" : "false");
    if (explain)
      addExplanation(run, candidate.definitionWeights, linked.caseText, run.referenceText(candidate.reference), row);
    rows += row.take();
  }
  return rows;
}

std::string pairsHeader(const LinkRun &run, bool withStatus, bool explain) {
  CsvRow row;
  if (run.isDedupe())
    row.add("id_1").add("id_2").add("weight");
  else
    row.add("input_id").add("reference_id").add("weight");
  if (withStatus) row.add("status");
  if (explain) addExplainHeader(run, run.isDedupe() ? "_1" : "_input", run.isDedupe() ? "_2" : "_reference", row);
  return row.take();
}

std::string scoredRows(const LinkRun &run, const LinkedRecord &linked, bool explain) {
  CsvRow row;
  std::string rows;
  for (const LinkedRecord::Candidate &candidate : linked.scored) {
    row.add(linked.inputId).add(candidate.referenceId).add(std::to_string(candidate.weight));
    if (explain)
      addExplanation(run, candidate.definitionWeights, linked.caseText, run.referenceText(candidate.reference), row);
    rows += row.take();
  }
  return rows;
}

std::string pairRow(const LinkRun &run, const ScoredPair &pair, bool withStatus, bool explain) {
  CsvRow row;
  row.add(run.recordId(pair.first)).add(run.recordId(pair.second)).add(std::to_string(pair.weight));
  if (withStatus) row.add("link");
  if (explain)
    addExplanation(run, pair.definitionWeights, run.referenceText(pair.first), run.referenceText(pair.second), row);
  return row.take();
}

}  // namespace vorn::cli
