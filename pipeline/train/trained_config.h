// The configuration that training writes: the text of the one it read with
// each comparison's m and u, the cutoff and the share of true pairs
// (match_share) replaced or added, its comments kept; where a value cannot
// be found on its line, the configuration written anew under a header
// comment. Either way the text is read back and checked to hold the values.
#ifndef VORN_PIPELINE_TRAIN_TRAINED_CONFIG_H
#define VORN_PIPELINE_TRAIN_TRAINED_CONFIG_H

#include <string>
#include <vector>

#include "pipeline/train/train_run.h"

namespace vorn::pipeline {

struct TrainedValues {
  std::vector<double> m;  // by [[compare]], in the file's order
  std::vector<double> u;
  int cutoff = 0;
  double matchShare = 0;
};

// text is the configuration at path; header is the comment (without "# ")
// that opens a configuration written anew.
std::string trainedConfigText(const std::string &path, const std::string &text, const TrainedValues &values,
                              const std::string &header);

// The configuration text at path trained by result, as vorn train writes it.
// The values a trained file gets from the estimate (a cutoff below 0,
// which a configuration cannot hold, written as 0).
TrainedValues trainedValuesOf(const TrainResult &result);
std::string trainedConfigOf(const std::string &path, const std::string &text, const TrainResult &result);

// A value as the configuration writes it.
std::string configNumber(double value);

}  // namespace vorn::pipeline

#endif
