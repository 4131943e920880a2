// The rows of the links, pairs and candidates files.
#include "link_rows.h"

#include "pipeline/files/csv_writer.h"

namespace vorn::cli {

using namespace pipeline;

// Every row of the links, pairs and candidates files is gathered as a list of fields and turned
// into CSV text here, so quoting is left to one writer. The functions return text and write
// nothing themselves.
std::string csvOf(const LinkRow &fields) {
  CsvRow row;
  for (const std::string &field : fields) row.add(field);
  return row.take();
}

std::string linkLines(const LinkRun &run, const LinkedRecord &linked, bool explain, double share) {
  std::string rows;
  for (const LinkRow &row : linkRows(run, linked, explain, share)) rows += csvOf(row);
  return rows;
}

std::string pairsHeader(const LinkRun &run, bool withStatus, bool explain) {
  LinkRow row;
  if (run.isDedupe())
    row = {"id_1", "id_2", "weight"};
  else
    row = {"input_id", "reference_id", "weight"};
  // The order weight, status, explaining columns must stay the same as in pairRow, or values fall
  // under the wrong headings.
  if (withStatus) row.push_back("status");
  if (explain)
    addExplainHeader(*run.layout(), run.isDedupe() ? "_1" : "_input", run.isDedupe() ? "_2" : "_reference", row);
  return csvOf(row);
}

std::string scoredRows(const LinkRun &run, const LinkedRecord &linked, bool explain) {
  std::string rows;
  for (const LinkedRecord::Candidate &candidate : linked.scored) {
    LinkRow row = {linked.inputId, candidate.referenceId, std::to_string(candidate.weight)};
    // The input side's text comes with the linked record, while the candidate's is looked up in
    // the run.
    if (explain)
      addExplanation(run, candidate.definitionWeights, linked.caseText, run.referenceText(candidate.reference), row);
    rows += csvOf(row);
  }
  return rows;
}

std::string pairRow(const LinkRun &run, const ScoredPair &pair, bool withStatus, bool explain) {
  LinkRow row = {run.recordId(pair.first), run.recordId(pair.second), std::to_string(pair.weight)};
  if (withStatus) row.push_back("link");
  // Both records of a dedupe pair come from the run's reference side, so both texts are looked up
  // there.
  if (explain)
    addExplanation(run, pair.definitionWeights, run.referenceText(pair.first), run.referenceText(pair.second), row);
  return csvOf(row);
}

}  // namespace vorn::cli
