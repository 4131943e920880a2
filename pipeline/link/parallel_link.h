// The input pass of a link run in worker processes: once the reference is
// indexed, the parent closes the index, and each worker links its share
// of the input (pipeline/parallel/record_slice.h) against the index opened
// to read, with the reference records inherited from the parent; the
// parent writes the workers' rows in the input's order and adds up their
// counts. The rows are the same for any number of workers.
#ifndef VORN_PIPELINE_LINK_PARALLEL_LINK_H
#define VORN_PIPELINE_LINK_PARALLEL_LINK_H

#include <functional>
#include <string>

#include "pipeline/link/link_run.h"

namespace vorn::pipeline {

// The text a record's result gives (its rows).
using RowsOf = std::function<std::string(const LinkedRecord &)>;

// Links the input in jobs workers, or in this process when jobs is 1 or
// the input cannot be shared out (standard input, the form by file
// names), handing write the rows of each input record in order.
void linkInWorkers(LinkRun &run, int jobs, bool every, const RowsOf &rowsOf,
                   const std::function<void(const std::string &)> &write);

}  // namespace vorn::pipeline

#endif
