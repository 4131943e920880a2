// What training needs to know of the configuration it trains: each
// comparison's label and the m it starts from, which blocking keys read its
// fields, the share of true pairs to start from and how a missing value
// weighs. From a configuration by column names (by its derived layout), or
// from the rules file and blocking keys of the form by file names.
#ifndef VORN_PIPELINE_TRAIN_TRAIN_SUBJECT_H
#define VORN_PIPELINE_TRAIN_TRAIN_SUBJECT_H

#include <string>
#include <vector>

#include "pipeline/config/column_config.h"
#include "pipeline/config/link_config.h"
#include "pipeline/layout/derived_layout.h"
#include "pipeline/match/matcher.h"

namespace vorn::pipeline {

struct TrainSubject {
  std::string path;                      // the configuration, for messages
  std::vector<std::string> comparisons;  // their labels
  std::vector<double> startM;
  std::vector<std::string> blocks;          // the blocking keys' index names
  std::vector<std::vector<bool>> keyReads;  // by key, by comparison: the key reads the comparison's fields
  double matchShare = 0;                    // 0: none given
  bool missingHalf = false;
};

TrainSubject columnSubject(const ColumnConfig &config, const DerivedLayout &layout);

// A key part that names a match-key field ({LN}) reads the definitions that
// compare that field; a part of columns or fields of the record as read is
// taken to read every definition.
TrainSubject rulesSubject(const LinkConfig &config, const std::vector<Definition> &definitions, bool missingHalf);

}  // namespace vorn::pipeline

#endif
