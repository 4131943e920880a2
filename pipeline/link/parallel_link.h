// The passes of a link run in worker processes. Each file is standardized
// by workers, each taking its share of the records (pipeline/parallel/
// record_slice.h) and handing them back in the file's order: the parent
// indexes the reference records and holds the input records. The index is
// then closed, and workers link their shares of the input (or, in a dedupe
// run, query and then score their shares of the records) against it opened
// to read, with the records inherited from the parent; the parent takes
// their results in the records' order and adds up their counts. What a run
// writes is the same for any number of workers.
#ifndef VORN_PIPELINE_LINK_PARALLEL_LINK_H
#define VORN_PIPELINE_LINK_PARALLEL_LINK_H

#include <functional>
#include <string>
#include <vector>

#include "pipeline/link/link_run.h"

namespace vorn::pipeline {

// The text a record's result gives (its rows).
using RowsOf = std::function<std::string(const LinkedRecord &)>;

// Each pass runs in jobs workers, or in this process when jobs is 1 or its
// file cannot be shared out (standard input, the form by file names).

// The reference pass (LinkRun::indexReference).
void indexInWorkers(LinkRun &run, int jobs);
// The input standardized and held (LinkRun::readInput).
void readInputInWorkers(LinkRun &run, int jobs);
// The input pass, handing write the rows of each input record in order.
void linkInWorkers(LinkRun &run, int jobs, bool every, const RowsOf &rowsOf,
                   const std::function<void(const std::string &)> &write);
// The same, handing take each linked record itself in order.
void linkRecordsInWorkers(LinkRun &run, int jobs, bool every, const std::function<void(const LinkedRecord &)> &take);
// The pairs of a dedupe run (LinkRun::dedupeRecords).
void dedupeInWorkers(LinkRun &run, int jobs, const std::function<void(const std::vector<ScoredPair> &)> &take);
// Its two passes, over the records that wanted marks (by record - 1): what
// the query of each finds (by record - 1, none for the others), then each
// record's pairs with othersOf(record) scored and handed to take in the
// records' order. In workers, they close the run's sequences, which each
// worker opens again to read.
std::vector<std::vector<FoundRecord>> queryInWorkers(LinkRun &run, int jobs, const std::vector<bool> &wanted);
using OthersOf = std::function<std::vector<FoundRecord>(uint32_t)>;
void scoreInWorkers(LinkRun &run, int jobs, const std::vector<bool> &wanted, const OthersOf &othersOf,
                    const std::function<void(const std::vector<ScoredPair> &)> &take);

}  // namespace vorn::pipeline

#endif
