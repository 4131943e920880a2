// The links of a run by column names as rows of texts, as the links file
// has them: input_id, reference_id, weight, probability (empty without a
// share of true pairs), status (link, below, or taken by one-to-one links)
// and tie, and when explaining, for each comparison, the weight it added
// and the two standardized values (UTF-8). A record without candidates has
// one row with an empty reference id, weight and probability.
#ifndef VORN_PIPELINE_LINK_LINK_ROWS_H
#define VORN_PIPELINE_LINK_LINK_ROWS_H

#include <string>
#include <vector>

#include "pipeline/link/link_run.h"

namespace vorn::pipeline {

using LinkRow = std::vector<std::string>;

LinkRow linksHeader(const DerivedLayout &layout, bool explain);
// The rows of a linked record; share is the share of true pairs among the
// candidate pairs (match_share), 0 for none.
std::vector<LinkRow> linkRows(const LinkRun &run, const LinkedRecord &linked, bool explain, double share);
// For each comparison: LABEL_weight, LABEL + one, LABEL + other.
void addExplainHeader(const DerivedLayout &layout, const char *one, const char *other, LinkRow &row);
// For each comparison, its weight and the two standardized values.
void addExplanation(const LinkRun &run, const std::vector<int> &weights, const std::string &caseText,
                    const std::string &otherText, LinkRow &row);

}  // namespace vorn::pipeline

#endif
