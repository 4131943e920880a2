// Making the rows of the links, pairs and candidates files.
#include "pipeline/link/link_rows.h"

#include "pipeline/layout/layout_texts.h"
#include "pipeline/train/match_odds.h"

namespace vorn::pipeline {
namespace {

// Pushes three columns for each comparison in layout order, the same order in which addExplanation
// pushes its cells; the two must change together, or values land under the wrong heading.
void addExplainHeader(const DerivedLayout &layout, const char *one, const char *other, LinkRow &row) {
  for (const LayoutComparison &comparison : layout.comparisons)
    for (const char *part : {"_weight", one, other}) row.push_back(comparison.label + part);
}

// Each comparison's weight and the two standardized values.
void addExplanation(const LinkRun &run, const std::vector<int> &weights, const std::string &caseText,
                    const std::string &otherText, LinkRow &row) {
  // The layout is dereferenced unchecked, so explaining needs a run that has one.
  const DerivedLayout &layout = *run.layout();
  for (size_t c = 0; c < layout.comparisons.size(); ++c) {
    const LayoutComparison &comparison = layout.comparisons[c];
    // weights must hold an entry for each comparison, in layout order; at() throws on a shorter
    // list.
    row.push_back(std::to_string(weights.at(c)));
    row.push_back(fieldValue(layout.fields[comparison.caseField], caseText));
    row.push_back(fieldValue(layout.fields[comparison.againstField], otherText));
  }
}

// The case of a linked record: kept with it when it was held (one-to-one
// links), else the run's last.
const std::string &caseTextOf(const LinkRun &run, const LinkedRecord &linked) {
  return linked.caseText.empty() ? run.caseText() : linked.caseText;
}

// taken is asked first, so a candidate that is taken shows that even when isLink is set too.
const char *statusOf(const LinkedRecord::Candidate &candidate) {
  if (candidate.taken) return "taken";
  return candidate.isLink ? "link" : "below";
}

}  // namespace

// The order of the six columns is the order in which linkRows fills its cells.
LinkRow linksHeader(const DerivedLayout &layout, bool explain) {
  LinkRow row = {"input_id", "reference_id", "weight", "probability", "status", "tie"};
  if (explain) addExplainHeader(layout, "_input", "_reference", row);
  return row;
}

std::vector<LinkRow> linkRows(const LinkRun &run, const LinkedRecord &linked, bool explain, double share) {
  // The one row is padded to the width of the header: explaining two comparisons adds 3 * 2 empty
  // cells to the six.
  if (linked.candidates.empty()) {
    LinkRow row = {linked.inputId, "", "", "", "none", "false"};
    if (explain) row.resize(row.size() + 3 * run.layout()->comparisons.size());
    return {row};
  }
  std::vector<LinkRow> rows;
  for (const LinkedRecord::Candidate &candidate : linked.candidates) {
    // Without a share the cell stays empty instead of showing a made-up probability.
    std::string probability = share > 0 ? probabilityText(probabilityOfWeight(candidate.weight, share)) : "";
    LinkRow row = {linked.inputId, candidate.referenceId, std::to_string(candidate.weight), probability,
                   statusOf(candidate), linked.tie ? "true" : "false"};
    if (explain)
      addExplanation(run, candidate.definitionWeights, caseTextOf(run, linked), run.referenceText(candidate.reference),
                     row);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The explained columns come after status, so withStatus and explain must be the same here as for
// the rows written below.
LinkRow pairsHeader(const LinkRun &run, bool withStatus, bool explain) {
  LinkRow row = run.isDedupe() ? LinkRow{"id_1", "id_2", "weight"} : LinkRow{"input_id", "reference_id", "weight"};
  if (withStatus) row.push_back("status");
  if (explain)
    addExplainHeader(*run.layout(), run.isDedupe() ? "_1" : "_input", run.isDedupe() ? "_2" : "_reference", row);
  return row;
}

// Reads linked.scored, not linked.candidates; linkRecord fills it only while scored candidates are
// kept, so otherwise there are no rows. The rows have no status cell and fit pairsHeader without
// status.
std::vector<LinkRow> scoredRows(const LinkRun &run, const LinkedRecord &linked, bool explain) {
  std::vector<LinkRow> rows;
  for (const LinkedRecord::Candidate &candidate : linked.scored) {
    LinkRow row = {linked.inputId, candidate.referenceId, std::to_string(candidate.weight)};
    if (explain)
      addExplanation(run, candidate.definitionWeights, caseTextOf(run, linked), run.referenceText(candidate.reference),
                     row);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Both sides of a dedupe pair are reference records, so ids and texts are looked up by number and
// no case text is involved.
LinkRow pairRow(const LinkRun &run, const ScoredPair &pair, bool withStatus, bool explain) {
  LinkRow row = {run.recordId(pair.first), run.recordId(pair.second), std::to_string(pair.weight)};
  if (withStatus) row.push_back("link");
  if (explain)
    addExplanation(run, pair.definitionWeights, run.referenceText(pair.first), run.referenceText(pair.second), row);
  return row;
}

}  // namespace vorn::pipeline
