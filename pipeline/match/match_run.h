// Scoring a file of candidate records against each case of a case file
// under a rules file: every case is scored against all the candidates,
// which are read once.
#ifndef VORN_PIPELINE_MATCH_MATCH_RUN_H
#define VORN_PIPELINE_MATCH_MATCH_RUN_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/host/progress_sink.h"
#include "pipeline/keys/match_keys.h"
#include "pipeline/match/matcher.h"

namespace vorn::pipeline {

// One candidate of a case, in the order of weight.
struct RankedCandidate {
  long caseLine;
  long rank;       // from 1
  long candidate;  // its line in the candidate file
  int weight;
  const std::string &record;
};

class MatchRun {
 public:
  // Loads the case dictionary and the rules, and reads the candidates. A
  // library session must be open.
  MatchRun(const std::string &rules, const std::string &dictionary, const std::string &candidates);
  MatchRun(const MatchRun &) = delete;
  MatchRun &operator=(const MatchRun &) = delete;

  // The rules' CUTOFF weight, or a negative value when they have none.
  float cutoff() const { return matcher_->cutoff(); }
  // Hands take the best limit candidates of each case of the file cases
  // (a match key per line), best first.
  void scoreCases(const std::string &cases, long limit, ProgressSink &progress,
                  const std::function<void(const RankedCandidate &)> &take);

 private:
  std::string dictName_;
  MatchKeys keys_;
  std::unique_ptr<Matcher> matcher_;
  std::vector<std::string> candidates_;
};

}  // namespace vorn::pipeline

#endif
