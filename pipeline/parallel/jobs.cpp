// Counting the cores of the affinity mask.
#include "pipeline/parallel/jobs.h"

#include <sched.h>

#include <thread>

namespace vorn::pipeline {

int availableCores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) return CPU_COUNT(&cores);
  unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace vorn::pipeline
