// The iterations of the estimate: an expectation step that gives each pair
// its chance of being true, and a maximisation step that counts the
// outcomes weighted by it.
#include "pipeline/train/em_estimate.h"

#include <cmath>

namespace vorn::pipeline {
namespace {

// The smallest and largest share of true pairs the estimate keeps.
constexpr double kShareBound = 1e-9;

// Keeps share between 1e-9 and 1 - 1e-9, so that log(share) and log(1 - share) stay finite in both
// estimates even when every pair looks true or none does.
double bounded(double share) { return std::fmin(std::fmax(share, kShareBound), 1 - kShareBound); }

// log(exp(a) + exp(b)) without overflow.
double logSum(double a, double b) { return a > b ? a + std::log1p(std::exp(b - a)) : b + std::log1p(std::exp(a - b)); }

// Both vectors are indexed by comparison number over all comparisons, as the model's m and u are;
// entries of comparisons outside the model stay zero.
struct Tallies {
  std::vector<OutcomeShares> ofTrue;
  std::vector<OutcomeShares> ofFalse;
  double trueSum = 0;
  double logLikelihood = 0;
};

// The expectation step: the outcomes counted by each pair's chance of
// being true, and the log-likelihood of the model as it stands.
Tallies tally(const PairOutcomes &outcomes, const EmModel &model) {
  Tallies tallies{std::vector<OutcomeShares>(outcomes.comparisons, OutcomeShares{}),
                  std::vector<OutcomeShares>(outcomes.comparisons, OutcomeShares{}), 0, 0};
  for (size_t pair : model.pairs) {
    // The likelihoods are built as sums of logs, because a product of many small shares could
    // underflow to 0 and leave the chance as 0 / 0.
    double logTrue = std::log(model.share);
    double logFalse = std::log(1 - model.share);
    for (size_t c : model.comparisons) {
      int8_t outcome = outcomes.at(pair, c);
      // A missing value multiplies neither side, so it moves the pair's chance in neither
      // direction.
      if (outcome == kMissing) continue;
      logTrue += std::log(model.m[c][static_cast<size_t>(outcome)]);
      logFalse += std::log(model.u[c][static_cast<size_t>(outcome)]);
    }
    double logBoth = logSum(logTrue, logFalse);
    // With likelihoods 0.02 for true and 0.08 for false, logBoth is log(0.1) and the chance is
    // 0.02 / 0.1 = 0.2.
    double chance = std::exp(logTrue - logBoth);
    tallies.logLikelihood += logBoth;
    tallies.trueSum += chance;
    // A second pass is needed because the chance is known only once all comparisons have been
    // multiplied in.
    for (size_t c : model.comparisons) {
      int8_t outcome = outcomes.at(pair, c);
      if (outcome == kMissing) continue;
      tallies.ofTrue[c][static_cast<size_t>(outcome)] += chance;
      tallies.ofFalse[c][static_cast<size_t>(outcome)] += 1 - chance;
    }
  }
  return tallies;
}

void normalise(OutcomeShares &counts, const OutcomeSet &has) {
  double total = 0;
  for (double count : counts) total += count;
  // The total is 0 when the comparison is missing in all the pairs; the counts then stay 0 and
  // floorShares turns them into equal shares.
  if (total > 0)
    for (double &count : counts) count /= total;
  floorShares(counts, has, total);
}

// The maximisation step.
void update(EmModel &model, Tallies &tallies) {
  model.share = bounded(tallies.trueSum / static_cast<double>(model.pairs.size()));
  for (size_t c : model.comparisons) {
    normalise(tallies.ofTrue[c], model.has[c]);
    model.m[c] = tallies.ofTrue[c];
    // Without estimateU, u keeps its start values through all iterations.
    if (!model.estimateU) continue;
    normalise(tallies.ofFalse[c], model.has[c]);
    model.u[c] = tallies.ofFalse[c];
  }
}

}  // namespace

EmOutcome estimateByEm(const PairOutcomes &outcomes, EmModel &model, const EmLimits &limits) {
  EmOutcome result;
  // No pairs leaves the model untouched and reports no convergence after 0 iterations; it also
  // guards the divisions by the number of pairs.
  if (model.pairs.empty()) return result;
  model.share = bounded(model.share);
  // The first difference is therefore infinite, so with a finite tolerance convergence takes at
  // least two iterations.
  double mean = -HUGE_VAL;
  while (result.iterations < limits.maxIterations) {
    Tallies tallies = tally(outcomes, model);
    ++result.iterations;
    double previous = mean;
    mean = tallies.logLikelihood / static_cast<double>(model.pairs.size());
    if (std::fabs(mean - previous) < limits.tolerance) {
      result.converged = true;
      break;
    }
    // Skipped on convergence, so the model is then the one the reported log-likelihood was
    // measured on.
    update(model, tallies);
  }
  result.logLikelihood = mean;
  return result;
}

EmOutcome estimateShare(const std::vector<double> &log2Ratios, double &share, const EmLimits &limits) {
  EmOutcome result;
  if (log2Ratios.empty()) return result;
  share = bounded(share);
  double mean = -HUGE_VAL;
  while (result.iterations < limits.maxIterations) {
    double trueSum = 0;
    double logLikelihood = 0;
    for (double log2Ratio : log2Ratios) {
      // The false likelihood is taken as 1 and the true one as 2^log2Ratio. With share 0.1 and
      // ratio 3 that is 0.1 * 8 = 0.8 against 0.9, a chance of 0.8 / 1.7 = 0.47.
      double logTrue = std::log(share) + log2Ratio * M_LN2;
      double logBoth = logSum(logTrue, std::log(1 - share));
      trueSum += std::exp(logTrue - logBoth);
      logLikelihood += logBoth;
    }
    ++result.iterations;
    double previous = mean;
    mean = logLikelihood / static_cast<double>(log2Ratios.size());
    if (std::fabs(mean - previous) < limits.tolerance) {
      result.converged = true;
      break;
    }
    share = bounded(trueSum / static_cast<double>(log2Ratios.size()));
  }
  result.logLikelihood = mean;
  return result;
}

}  // namespace vorn::pipeline
