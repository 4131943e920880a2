// The links of a run by column names as rows of texts, as the links file
// has them: input_id, reference_id, weight, status (link, below or none)
// and tie, and when explaining, for each comparison, the weight it added
// and the two standardized values (UTF-8). A record without candidates has
// one row with an empty reference id and weight.
#ifndef VORN_PIPELINE_LINK_LINK_ROWS_H
#define VORN_PIPELINE_LINK_LINK_ROWS_H

#include <string>
#include <vector>

#include "pipeline/link/link_run.h"

namespace vorn::pipeline {

using LinkRow = std::vector<std::string>;

LinkRow linksHeader(const DerivedLayout &layout, bool explain);
// The rows of the record the run has just linked.
std::vector<LinkRow> linkRows(const LinkRun &run, const LinkedRecord &linked, bool explain);

}  // namespace vorn::pipeline

#endif
