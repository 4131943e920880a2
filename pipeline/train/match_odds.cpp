// Weights and chances of a true pair.
#include "pipeline/train/match_odds.h"

#include <cmath>
#include <cstdio>

namespace vorn::pipeline {
namespace {

// Weights and chances are turned into each other by adding or subtracting in log2 odds: weight 300
// at share 0.1 gives odds of 8 / 9, a chance of 0.47, and weightOfProbability takes that back to
// 300.
double log2Odds(double chance) { return std::log2(chance) - std::log2(1 - chance); }

}  // namespace

double probabilityOfWeight(double weight, double share) {
  return 1 / (1 + std::exp2(-(weight / 100 + log2Odds(share))));
}

double weightOfProbability(double probability, double share) {
  return 100 * (log2Odds(probability) - log2Odds(share));
}

std::string probabilityText(double probability) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", probability);
  return text;
}

}  // namespace vorn::pipeline
