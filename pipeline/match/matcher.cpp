// The matcher as the pipelines drive it. A candidate is known by its place
// in the list: the weights are read back by place and ranked here, in the
// library's order (greater weight first, equal weights in list order).
#include "pipeline/match/matcher.h"

#include <algorithm>

#include "pipeline/host/code_text.h"
#include "pipeline/host/error.h"

namespace vorn::pipeline {
std::string matcherCodeText(int32_t code) { return codeText(VORN_mtQueryCodeEnum, code); }

// Each library object goes to its owner before the next call that can fail, so a constructor that
// throws still closes the control and frees the rules. rulesPath_ is set first because check names
// it in its messages, and checkRules comes last because it reads through rules_.
Matcher::Matcher(VORN_MatchKeyContext *context, const std::string &rulesPath, const std::string &dictName)
    : rulesPath_(rulesPath) {
  VORN_MatchControl *control = nullptr;
  check(VORN_mtInit(&control, context), "VORN_mtInit");
  control_.reset(control);
  VORN_MatchRules *rules = nullptr;
  int32_t code = VORN_mtLoad(control, rulesPath.c_str(), dictName.c_str(), nullptr, &rules);
  // This code gets a message of its own because it concerns the dictionary name passed in, not the
  // contents of the rules file.
  if (code == VORN_MT_INVALID_MATCH_KEY)
    failCall("matcher", code, rulesPath + ": the match-key dictionary " + dictName + " is not loaded");
  if (code != VORN_MT_OK) failCall("matcher", code, rulesPath + ": the rules do not load: " + matcherCodeText(code));
  rules_.reset(rules);
  checkRules(context, dictName);
}

// The rules compare something, and each variable lies within the record
// that the dictionary describes: candidates are laid out as the case is.
void Matcher::checkRules(VORN_MatchKeyContext *context, const std::string &dictName) const {
  // Zero definitions are refused here, at load time, before any candidate is scored with rules
  // that could tell none apart.
  int16_t definitions = definitionCount();
  if (definitions == 0) failInput(rulesPath_ + ": the rules have no MATCH statement: they compare nothing");
  int16_t recordLength = 0;
  VORN_mkGetLen(context, dictName.c_str(), &recordLength);
  for (int16_t definition = 0; definition < definitions; ++definition) {
    int16_t variables = 0;
    check(VORN_mtGetDef(rules_.get(), definition, nullptr, nullptr, nullptr, nullptr, &variables), "VORN_mtGetDef");
    for (int16_t variable = 0; variable < variables; ++variable) {
      char name[VORN_MT_NAME_SIZE] = "";
      int16_t begin = 0;
      int16_t length = 0;
      check(VORN_mtGetDefVar(rules_.get(), definition, variable, name, &begin, &length), "VORN_mtGetDefVar");
      // begin counts from 0, so begin + length is the column after the last one read, and also the
      // last column when counted from 1. With begin 10, length 5 and a record of 14, 15 > 14 fails
      // and the message says columns 11 to 15. A variable that ends exactly at the record's end
      // passes. The sum is made in int, so two int16_t values cannot overflow it.
      if (begin + length > recordLength)
        failInput(rulesPath_ + ": VAR " + name + " (columns " + std::to_string(begin + 1) + " to " +
                  std::to_string(begin + length) + ") is past the end of the record, which has " +
                  std::to_string(recordLength) + " characters as the dictionary " + dictName + " describes it");
    }
  }
}

int16_t Matcher::definitionCount() const {
  int16_t definitions = 0;
  check(VORN_mtGetNumDefs(rules_.get(), &definitions), "VORN_mtGetNumDefs");
  return definitions;
}

std::vector<Definition> Matcher::definitions() const {
  std::vector<Definition> described;
  for (int16_t definition = 0; definition < definitionCount(); ++definition) {
    char type[VORN_MT_NAME_SIZE] = "";
    int16_t keys = 0;
    int16_t variables = 0;
    check(VORN_mtGetDef(rules_.get(), definition, type, nullptr, nullptr, &keys, &variables), "VORN_mtGetDef");
    float m = 0;
    float u = 0;
    check(VORN_mtGetDefParams(rules_.get(), definition, &m, &u, nullptr, nullptr, nullptr), "VORN_mtGetDefParams");
    // next refers to an element inside described. It stays valid while the keys and variables are
    // filled in, because nothing is appended to described until the next definition.
    Definition &next = described.emplace_back(Definition{type, {}, {}, m, u});
    for (int16_t key = 0; key < keys; ++key) {
      char name[VORN_MT_KEY_SIZE] = "";
      check(VORN_mtGetDefKey(rules_.get(), definition, key, name, nullptr, nullptr), "VORN_mtGetDefKey");
      next.keys.push_back(name);
    }
    for (int16_t variable = 0; variable < variables; ++variable) {
      char name[VORN_MT_NAME_SIZE] = "";
      check(VORN_mtGetDefVar(rules_.get(), definition, variable, name, nullptr, nullptr), "VORN_mtGetDefVar");
      next.variables.push_back(name);
    }
  }
  return described;
}

// Reads what each definition gave one candidate from a result that is still open, so rank calls it
// before VORN_mtEndMatch. The place counts from 0 here and from 1 in the library, hence the + 1.
std::vector<Comparison> Matcher::comparisons(VORN_MatchResult *result, long place) const {
  std::vector<Comparison> given;
  for (int16_t definition = 0; definition < definitionCount(); ++definition) {
    int16_t outcome = 0;
    int16_t weight = 0;
    check(VORN_mtGetCompare(control_.get(), result, static_cast<int16_t>(place + 1), definition, &outcome, &weight),
          "VORN_mtGetCompare");
    given.push_back({outcome, weight});
  }
  return given;
}

// Turns a code other than VORN_MT_OK into a failure that names the rules file, the library call
// and the code's text. The methods here that score or describe send their library calls through
// it.
void Matcher::check(int32_t code, const char *operation) const {
  if (code != VORN_MT_OK) failCall("matcher", code, rulesPath_ + ": " + operation + ": " + matcherCodeText(code));
}

float Matcher::cutoff() const {
  // The starting value is what the caller sees when the library sets no cutoff, so it has to be
  // negative.
  float cutoff = -1.0f;
  VORN_mtGetCutoff(rules_.get(), &cutoff);
  return cutoff;
}

void Matcher::startCase(int textLength) {
  // 32767 is the largest int16_t, the type in which the library takes the length. The test comes
  // before the cast, which would change a larger number, and before the old list is freed, so a
  // refused length leaves the previous case as it was.
  if (textLength > 32767)
    failInput("candidate records of " + std::to_string(textLength) + " characters are longer than the matcher allows");
  // The list of the previous case is given back first. On the first case there is none yet, and
  // list_ is still null.
  if (list_ != nullptr) check(VORN_mtFreeCands(control_.get(), &list_), "VORN_mtFreeCands");
  textLength_ = textLength;
  count_ = 0;
  check(VORN_mtNewList(control_.get(), static_cast<int16_t>(textLength), &list_), "VORN_mtNewList");
}

// Brings the text to exactly textLength_ characters, cutting a longer one and filling a shorter
// one with blanks. With a length of 5, "ABCDEFG" becomes "ABCDE" and "AB" becomes "AB" and three
// blanks. startCase must have run before, since it sets the length and makes the list. record_ is
// a member so that its buffer is used again from one candidate to the next.
void Matcher::add(const std::string &text) {
  record_.assign(text, 0, static_cast<size_t>(textLength_));
  record_.resize(static_cast<size_t>(textLength_), ' ');
  check(VORN_mtNewCand(control_.get(), list_, record_.c_str()), "VORN_mtNewCand");
  // Counted only after the library has taken the candidate, because rank and compareAll read back
  // as many places as count_ says.
  ++count_;
}

std::vector<ScoredCandidate> Matcher::rank(long limit, bool withComparisons) {
  std::vector<ScoredCandidate> ranked;
  // With no candidates the library is not called at all, which also covers a matcher whose
  // startCase has not run and whose list_ is null.
  if (count_ == 0) return ranked;
  VORN_MatchResult *result = nullptr;
  check(VORN_mtMatch(control_.get(), rules_.get(), list_, &result), "VORN_mtMatch");
  for (long place = 1; place <= count_; ++place) {
    int16_t weight = 0;
    check(VORN_mtGetCand(control_.get(), result, static_cast<int16_t>(place), nullptr, &weight, nullptr, nullptr),
          "VORN_mtGetCand");
    // The library's places start at 1 and the stored ones at 0, the order in which add was called.
    ranked.push_back({place - 1, weight, {}});
  }
  auto before = [](const ScoredCandidate &a, const ScoredCandidate &b) {
    // Places are unique, so no two candidates compare as equal and the result is the same each
    // time, although partial_sort is not stable. Weights 120, 300, 300, 50 with a limit of 2 give
    // places 1 and 2.
    return a.weight != b.weight ? a.weight > b.weight : a.place < b.place;
  };
  size_t kept = static_cast<size_t>(std::min(limit, count_));
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<long>(kept), ranked.end(), before);
  ranked.resize(kept);
  // Comparisons are fetched after the cut, so only the candidates that are returned cost a library
  // call for each definition. It must happen before VORN_mtEndMatch, as it still reads result.
  if (withComparisons)
    for (ScoredCandidate &candidate : ranked) candidate.comparisons = comparisons(result, candidate.place);
  check(VORN_mtEndMatch(control_.get(), &result), "VORN_mtEndMatch");
  return ranked;
}

std::vector<std::vector<DefinitionOutcome>> Matcher::compareAll() {
  std::vector<std::vector<DefinitionOutcome>> outcomes;
  if (count_ == 0) return outcomes;
  VORN_MatchResult *result = nullptr;
  check(VORN_mtMatch(control_.get(), rules_.get(), list_, &result), "VORN_mtMatch");
  for (long place = 1; place <= count_; ++place) {
    // The row is made at its full size with zeroed outcomes, so the library can write straight
    // into its elements. Rows stay in the order added, with no ranking.
    std::vector<DefinitionOutcome> &candidate = outcomes.emplace_back(static_cast<size_t>(definitionCount()));
    for (int16_t definition = 0; definition < definitionCount(); ++definition) {
      DefinitionOutcome &outcome = candidate[static_cast<size_t>(definition)];
      check(VORN_mtGetCompare(control_.get(), result, static_cast<int16_t>(place), definition, &outcome.outcome,
                              &outcome.weight),
            "VORN_mtGetCompare");
    }
  }
  check(VORN_mtEndMatch(control_.get(), &result), "VORN_mtEndMatch");
  return outcomes;
}

DefinitionWeights Matcher::weightsOf(int definition) const {
  int16_t agreement = 0;
  int16_t disagreement = 0;
  check(VORN_mtGetDefWeights(rules_.get(), static_cast<int16_t>(definition), &agreement, &disagreement, nullptr),
        "VORN_mtGetDefWeights");
  return {agreement, disagreement};
}

// Gives an empty list for a candidate that rank returned without comparisons.
std::vector<int> definitionWeights(const ScoredCandidate &scored) {
  std::vector<int> weights;
  for (const Comparison &comparison : scored.comparisons) weights.push_back(comparison.weight);
  return weights;
}

}  // namespace vorn::pipeline
