// Scoring candidate records against a case with a rules file: the match
// control, the loaded rules and one candidate list, ranked by the library.
#ifndef VORN_PIPELINE_MATCH_MATCHER_H
#define VORN_PIPELINE_MATCH_MATCHER_H

#include <memory>
#include <string>
#include <vector>

#include "vorn/matcher.h"

namespace vorn::pipeline {

// What one definition (a MATCH or RMATCH statement) of the rules gave.
struct Comparison {
  int outcome;  // VORN_MT_OUTCOME_AGREEMENT ... VORN_MT_OUTCOME_MISSING
  int weight;   // hundredths of a bit
};

struct ScoredCandidate {
  long place;  // in the case's candidates, from 0 in the order added
  int weight;  // hundredths of a bit
  std::vector<Comparison> comparisons;  // by definition, when asked for
};

// The weight each definition added to a candidate asked with comparisons,
// in the rules' order.
std::vector<int> definitionWeights(const ScoredCandidate &scored);

// A definition as the rules state it: the type, the case's match-key
// fields and the candidate's variables it compares, its m and u.
struct Definition {
  std::string type;
  std::vector<std::string> keys;
  std::vector<std::string> variables;
  double m = 0;
  double u = 0;
};

// What one definition gave a candidate: the outcome (VORN_MT_OUTCOME_...)
// and the weight.
struct DefinitionOutcome {
  int16_t outcome;
  int16_t weight;
};

// A definition's agreement and disagreement weights, hundredths of a bit.
struct DefinitionWeights {
  int agreement;
  int disagreement;
};

class Matcher {
 public:
  // The candidates of one case: the largest number of them, and the length
  // of their text.
  static constexpr long kMaxCandidates = 32767;

  // Loads rulesPath against the dictionary dictName of context.
  Matcher(VORN_MatchKeyContext *context, const std::string &rulesPath, const std::string &dictName);
  Matcher(const Matcher &) = delete;
  Matcher &operator=(const Matcher &) = delete;

  // The rules' CUTOFF weight, or a negative value when they have none.
  float cutoff() const;
  // Starts the candidates of a case; each text is padded to textLength.
  void startCase(int textLength);
  void add(const std::string &text);
  long candidateCount() const { return count_; }
  // Scores the candidates against the dictionary's current record and gives
  // the best limit of them, best first (equal weights in the order added).
  // Beyond its text a candidate reads as blanks. With comparisons, each
  // candidate given tells what every definition gave.
  std::vector<ScoredCandidate> rank(long limit, bool withComparisons = false);
  // The rules' definitions, in the order of their statements.
  std::vector<Definition> definitions() const;
  // Scores the candidates and gives, for each in the order added, what
  // every definition gave it.
  std::vector<std::vector<DefinitionOutcome>> compareAll();
  int16_t definitionCount() const;
  DefinitionWeights weightsOf(int definition) const;

 private:
  void check(int32_t code, const char *operation) const;
  void checkRules(VORN_MatchKeyContext *context, const std::string &dictName) const;
  std::vector<Comparison> comparisons(VORN_MatchResult *result, long place) const;

  struct CloseControl {
    void operator()(VORN_MatchControl *control) const { VORN_mtClose(control); }
  };
  struct FreeRules {
    void operator()(VORN_MatchRules *rules) const { VORN_mtFreeRules(&rules); }
  };

  std::string rulesPath_;
  // The control releases its candidate lists and results when it closes.
  std::unique_ptr<VORN_MatchControl, CloseControl> control_;
  std::unique_ptr<VORN_MatchRules, FreeRules> rules_;
  VORN_CandidateList *list_ = nullptr;
  int textLength_ = 0;
  long count_ = 0;
  std::string record_;
};

// The text of a matcher code.
std::string matcherCodeText(int32_t code);

}  // namespace vorn::pipeline

#endif
