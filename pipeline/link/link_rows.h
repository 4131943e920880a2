// The links of a run by column names as rows of texts, as the links file
// has them: input_id, reference_id, weight, probability (empty without a
// share of true pairs), status (link, below or none) and tie, and when
// explaining, for each comparison, the weight it added and the two
// standardized values (UTF-8). A record without candidates has one row with
// an empty reference id, weight and probability.
#ifndef VORN_PIPELINE_LINK_LINK_ROWS_H
#define VORN_PIPELINE_LINK_LINK_ROWS_H

#include <string>
#include <vector>

#include "pipeline/link/link_run.h"

namespace vorn::pipeline {

using LinkRow = std::vector<std::string>;

LinkRow linksHeader(const DerivedLayout &layout, bool explain);
// The rows of the record the run has just linked; share is the share of
// true pairs among the candidate pairs (match_share), 0 for none.
std::vector<LinkRow> linkRows(const LinkRun &run, const LinkedRecord &linked, bool explain, double share);

}  // namespace vorn::pipeline

#endif
