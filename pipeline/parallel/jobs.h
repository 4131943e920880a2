// How many worker processes a run uses: the -j of the command, else one
// for each core this process may run on.
#ifndef VORN_PIPELINE_PARALLEL_JOBS_H
#define VORN_PIPELINE_PARALLEL_JOBS_H

namespace vorn::pipeline {

// The cores this process may run on (its affinity mask), at least one.
int availableCores();

}  // namespace vorn::pipeline

#endif
