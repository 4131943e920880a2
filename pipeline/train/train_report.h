// The report of a training run: the records and pairs, the seed, each
// estimate run with its keys, comparisons and convergence, each
// comparison's outcomes with their shares and match weights and the m and u
// the rules get, the share of true pairs, the cutoff weights of three
// chances, and the problems found.
#ifndef VORN_PIPELINE_TRAIN_TRAIN_REPORT_H
#define VORN_PIPELINE_TRAIN_TRAIN_REPORT_H

#include <string>

#include "pipeline/train/train_run.h"

namespace vorn::pipeline {

std::string trainReportText(const TrainResult &result, const std::string &configPath);

}  // namespace vorn::pipeline

#endif
