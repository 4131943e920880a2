// Writing the report of a training run as text.
#include "pipeline/train/train_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "pipeline/train/match_odds.h"

namespace vorn::pipeline {
namespace {

// Builds the report as one string from a finished TrainResult, changing nothing in it.
// trainReportText sets the order of the sections, and the helpers above it each return the text of
// one. Numbers go through formatted, which uses a fixed buffer, while text of unknown length, such
// as the configuration path and the problems, is appended directly.
std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char *format, ...) {
  // One call yields at most 511 characters; vsnprintf cuts what is longer and still ends the text
  // with a zero.
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

std::string listed(const std::vector<std::string> &names) {
  std::string text;
  // The separator goes before each name but the first, so an empty list gives an empty text.
  for (const std::string &name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string runsText(const TrainResult &result) {
  std::string text;
  for (size_t r = 0; r < result.runs.size(); ++r) {
    const EstimateRun &run = result.runs[r];
    // Runs are held from 0 but shown from 1; comparisonText adds the same 1, so that its estimate
    // numbers point to these lines.
    text += formatted("estimate %zu: the %zu pairs of %s; comparisons %s\n", r + 1, run.pairs, listed(run.keys).c_str(),
                      listed(run.comparisons).c_str());
    text += formatted("  %s after %d iterations, mean log-likelihood %.6f\n",
                      run.outcome.converged ? "converged" : "NOT CONVERGED", run.outcome.iterations,
                      run.outcome.logLikelihood);
  }
  return text;
}

std::string comparisonText(const ComparisonEstimate &estimate, const TrainResult &result) {
  std::string runs;
  for (size_t run : estimate.runs) runs += (runs.empty() ? "" : ", ") + std::to_string(run + 1);
  std::string text = formatted("%s (estimates %s%s)\n", estimate.label.c_str(), runs.c_str(),
                               estimate.keysReadIt ? "; every blocking key reads it, so its m is from pairs "
                                                     "found by it"
                                                   : "");
  // The sampled u column appears only when u was estimated too, since otherwise it would repeat u.
  // The test further down that prints its values must follow the same flag.
  text += result.estimateU ? "  outcome            m            u   sampled u   weight\n"
                           : "  outcome            m            u   weight\n";
  for (int k = 0; k < kOutcomes; ++k) {
    // An outcome the comparison does not have holds a share of 0 in both m and u, and its weight
    // would be the log of 0 / 0.
    if (!estimate.has[k]) continue;
    // The weight of this single outcome: m 0.8 and u 0.1 give 100 * log2(8) = 300. The rules do
    // not use it; they get the two weights printed below the table.
    double weight = 100 * std::log2(estimate.m[k] / estimate.u[k]);
    text += formatted("  %-12s %10.6f %12.8f", outcomeName(k).c_str(), estimate.m[k], estimate.u[k]);
    if (result.estimateU) text += formatted(" %11.8f", estimate.sampledU[k]);
    text += formatted(" %8.0f\n", weight);
  }
  // The inner texts are temporaries that live until the end of this statement, so their c_str()
  // pointers stay valid for the outer call.
  text += formatted("  rules: m %s u %s, agreement weight %d, disagreement weight %d\n",
                    formatted("%.6g", estimate.ruleM).c_str(), formatted("%.6g", estimate.ruleU).c_str(),
                    estimate.agreement, estimate.disagreement);
  return text;
}

// The records, the candidate pairs and the random pairs.
std::string recordsText(const TrainResult &result) {
  // A dedupe run has one file, so its record count is the reference count alone.
  std::string text = result.dedupe ? formatted("records %ld, candidate pairs %zu\n", result.referenceRecords,
                                               result.blockedPairs)
                                   : formatted("input records %ld, reference records %ld, candidate pairs %zu\n",
                                               result.inputRecords, result.referenceRecords, result.blockedPairs);
  // The seed is left out here, as no random draw was made.
  if (result.everyPair)
    return text + formatted(result.dedupe ? "random pairs: all %zu pairs of two records of the file\n"
                                          : "random pairs: all %zu pairs of the two files\n",
                            result.sampledPairs);
  return text + formatted("random pairs: %zu%s drawn uniformly with seed %llu\n", result.sampledPairs,
                          result.dedupe ? " of two records" : "", static_cast<unsigned long long>(result.seed));
}

}  // namespace

std::string trainReportText(const TrainResult &result, const std::string &configPath) {
  std::string text = "vorn train: ";
  text += configPath;
  text += '\n';
  text += recordsText(result);
  text += result.estimateU ? "u: by the estimate, from the random pairs' values\n" : "u: from the random pairs\n";
  text += '\n';
  text += runsText(result);
  text += '\n';
  for (const ComparisonEstimate &estimate : result.comparisons) text += comparisonText(estimate, result);
  text += formatted("\nshare of true pairs among the candidates %.6g (%s after %d iterations)\n", result.share,
                    result.shareRun.converged ? "converged" : "NOT CONVERGED", result.shareRun.iterations);
  text += "cutoff weights: probability of a true pair\n";
  // With a share of 0.1, a chance of 0.5 needs weight 100 * log2(9) = 317, and 0.9 needs twice
  // that, 634.
  for (double probability : {0.5, 0.9, 0.99})
    text += formatted("  %.2f at weight %.0f\n", probability, weightOfProbability(probability, result.share));
  text += formatted("cutoff written: %d (probability %g)\n", result.cutoff, result.probability);
  // The report ends here when there are no problems, so a section added after the list of problems
  // would be missing from such reports.
  if (result.problems.empty()) return text + "\nno problems found\n";
  text += "\nproblems:\n";
  for (const std::string &problem : result.problems) {
    text += "  ";
    text += problem;
    text += '\n';
  }
  return text;
}

}  // namespace vorn::pipeline
