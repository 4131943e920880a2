// The exit statuses of the vorn command, and the one a pipeline failure
// ends it with.
#ifndef VORN_TOOLS_EXIT_STATUS_H
#define VORN_TOOLS_EXIT_STATUS_H

#include "pipeline/host/error.h"

namespace vorn::cli {

enum ExitStatus { kExitSuccess = 0, kExitBadInput = 1, kExitUsage = 2 };

inline ExitStatus exitStatusOf(const pipeline::Error &error) {
  return error.kind() == pipeline::Error::kUsage ? kExitUsage : kExitBadInput;
}

}  // namespace vorn::cli

#endif
