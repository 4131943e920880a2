// The rules file that training writes for the form by file names: the text
// of the one it read with each MATCH's and RMATCH's m and u and the CUTOFF's
// weight replaced where they stand, every comment, blank and other
// statement kept; a CUTOFF added at the end when there was none. The rules
// language writes numbers as digits and a point only, so u is written no
// greater than m. The text is loaded by the library and checked to hold the
// values before it is written.
#ifndef VORN_PIPELINE_TRAIN_TRAINED_RULES_H
#define VORN_PIPELINE_TRAIN_TRAINED_RULES_H

#include <string>
#include <vector>

#include "pipeline/config/link_config.h"
#include "pipeline/train/trained_config.h"

namespace vorn::pipeline {

// One operand of a rules line: where it starts on its line and how long it is.
struct RulesOperand {
  size_t at;
  size_t length;
};

// Where the statements that training replaces stand in a rules text: lines
// counted from 0.
struct RulesStatements {
  struct Probabilities {
    size_t line;
    RulesOperand m;
    RulesOperand u;
  };
  std::vector<Probabilities> matches;  // MATCH and RMATCH, in order
  long cutoffLine = -1;                // -1: no CUTOFF
  RulesOperand cutoff{0, 0};
  bool missingHalf = true;  // no MISSING_WEIGHT NEUTRAL
};

// path names the text in messages.
RulesStatements scanRules(const std::string &path, const std::string &text);

// A probability as the rules language reads it: digits and a point, six
// significant digits.
std::string rulesNumber(double value);

// The trained text; the values' u is lowered to m where it is above.
std::string trainedRulesText(const std::string &path, const std::string &text, TrainedValues &values);

// Loads text as the rules of config (its dictionary) and fails unless it
// holds the values. A library session must be open.
void checkTrainedRules(const LinkConfig &config, const std::string &path, const std::string &text,
                       const TrainedValues &values);

}  // namespace vorn::pipeline

#endif
