// The configuration that vorn init writes from the placed columns of one
// file (dedupe mode) or two (link mode): commented TOML that vorn link
// reads as it is, with starting probabilities, blocking keys and a cutoff
// chosen from the fields the files share.
#ifndef VORN_PIPELINE_INIT_CONFIG_DRAFT_H
#define VORN_PIPELINE_INIT_CONFIG_DRAFT_H

#include <string>
#include <vector>

#include "pipeline/init/record_plan.h"

namespace vorn::pipeline {

struct ConfigDraft {
  std::string text;
  std::vector<std::string> report;  // what was guessed, one line a column, and the fields without a partner
};

// reference is null for dedupe mode. Paths in the text are taken from the
// folder of configPath. Throws pipeline::Error when the files share no
// field to compare.
ConfigDraft draftConfig(const RecordPlan &input, const RecordPlan *reference, const std::string &configPath);

}  // namespace vorn::pipeline

#endif
