// Reading the candidates once and scoring each case against them.
#include "pipeline/match/match_run.h"

#include <algorithm>

#include "pipeline/files/text_files.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// Keeps blank lines too, so that a candidate's index plus 1 stays its line number in the file.
std::vector<std::string> readAllLines(const std::string &path) {
  LineReader reader(path);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

// Starts at 1, so the length is positive even for an empty file or one of blank lines.
size_t longestOf(const std::vector<std::string> &lines) {
  size_t longest = 1;
  for (const std::string &line : lines) longest = std::max(longest, line.size());
  return longest;
}

}  // namespace

MatchRun::MatchRun(const std::string &rules, const std::string &dictionary, const std::string &candidates)
    : dictName_(dictionaryNameOf(dictionary)) {
  // The dictionary is loaded before the matcher is built on the same context and dictionary name.
  keys_.loadDictionary(dictName_, dictionary);
  matcher_ = std::make_unique<Matcher>(keys_.context(), rules, dictName_);
  candidates_ = readAllLines(candidates);
  if (static_cast<long>(candidates_.size()) > Matcher::kMaxCandidates)
    failInput(candidates + ": more than " + std::to_string(Matcher::kMaxCandidates) +
              " candidate records, the most one case can be scored against");
  // The candidates are added once, in file order, after startCase is told the longest length;
  // scoreCases then changes only the case record.
  matcher_->startCase(static_cast<int>(longestOf(candidates_)));
  for (const std::string &candidate : candidates_) matcher_->add(candidate);
}

void MatchRun::scoreCases(const std::string &cases, long limit, ProgressSink &progress,
                          const std::function<void(const RankedCandidate &)> &take) {
  LineReader reader(cases);
  ProgressPass pass(progress, "cases");
  std::string line;
  while (reader.next(line)) {
    keys_.setRecord(dictName_, line);
    long rank = 0;
    // place is the candidate's index from 0, hence the 1 added for its line. The record handed to
    // take refers into candidates_, so it lives as long as this run.
    for (const ScoredCandidate &scored : matcher_->rank(limit))
      take({reader.lineNumber(), ++rank, scored.place + 1, scored.weight,
            candidates_[static_cast<size_t>(scored.place)]});
    pass.add();
  }
}

}  // namespace vorn::pipeline
