// The chance that a pair is true, from its weight (100 x the log2 of its
// likelihood ratio) and the share of true pairs among the candidate pairs
// (the prior odds), and the weight at which a chance is reached.
#ifndef VORN_PIPELINE_TRAIN_MATCH_ODDS_H
#define VORN_PIPELINE_TRAIN_MATCH_ODDS_H

#include <string>

namespace vorn::pipeline {

// share lies strictly between 0 and 1.
double probabilityOfWeight(double weight, double share);
// probability lies strictly between 0 and 1.
double weightOfProbability(double probability, double share);
// The probability as the links file writes it: six decimals.
std::string probabilityText(double probability);

}  // namespace vorn::pipeline

#endif
