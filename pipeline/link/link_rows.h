// The rows of a run by column names as rows of texts, as the files have
// them, for the command and the Python package alike.
//
// The links: input_id, reference_id, weight, probability (empty without a
// share of true pairs), status (link, below, taken or none) and tie, and
// when explaining, for each comparison, the weight it added and the two
// standardized values (UTF-8). A record without candidates has one row with
// an empty reference id, weight and probability.
//
// The pairs of a dedupe run (id_1, id_2, weight, status) and every scored
// candidate (--candidates: the two ids and the weight), explained likewise.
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

// "input_id,reference_id,weight", or "id_1,id_2,weight" in a dedupe run,
// with status when withStatus; explaining: LABEL_weight, then the two
// values (LABEL_input and LABEL_reference, or LABEL_1 and LABEL_2).
LinkRow pairsHeader(const LinkRun &run, bool withStatus, bool explain);
// Every scored candidate of a record: input id, reference id, weight.
std::vector<LinkRow> scoredRows(const LinkRun &run, const LinkedRecord &linked, bool explain);
// A dedupe pair: id_1, id_2, weight, then "link" when withStatus.
LinkRow pairRow(const LinkRun &run, const ScoredPair &pair, bool withStatus, bool explain);

}  // namespace vorn::pipeline

#endif
