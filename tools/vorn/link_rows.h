// The CSV rows vorn link writes in the form by column names: the links of
// each input record (pipeline/link/link_rows.h), the pairs of a dedupe run,
// and every scored candidate (--candidates), each with the explaining
// columns on request.
#ifndef VORN_TOOLS_LINK_ROWS_H
#define VORN_TOOLS_LINK_ROWS_H

#include <string>
#include <vector>

#include "pipeline/link/link_rows.h"
#include "pipeline/link/link_run.h"

namespace vorn::cli {

// One CSV row of the fields.
std::string csvOf(const pipeline::LinkRow &fields);
// The CSV rows of a linked record's links.
std::string linkLines(const pipeline::LinkRun &run, const pipeline::LinkedRecord &linked, bool explain, double share);

// "input_id,reference_id,weight", or "id_1,id_2,weight" in a dedupe run,
// with status when withStatus; explaining: LABEL_weight, then the two
// values (LABEL_input and LABEL_reference, or LABEL_1 and LABEL_2).
std::string pairsHeader(const pipeline::LinkRun &run, bool withStatus, bool explain);
// Every scored candidate of a record, "input,reference,weight".
std::string scoredRows(const pipeline::LinkRun &run, const pipeline::LinkedRecord &linked, bool explain);
// A dedupe pair: "id_1,id_2,weight" then "link" when withStatus.
std::string pairRow(const pipeline::LinkRun &run, const pipeline::ScoredPair &pair, bool withStatus, bool explain);

}  // namespace vorn::cli

#endif
