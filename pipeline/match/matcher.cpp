// The matcher as the vorn command drives it. Each candidate record carries
// the number it was added with in ten digits after its text, so that the
// library's ranking can be read back as candidate numbers.
#include "pipeline/match/matcher.h"

#include <cstdio>

#include "pipeline/host/error.h"
#include "pipeline/host/code_text.h"

namespace vorn::pipeline {
namespace {

constexpr int kNumberWidth = 10;

}  // namespace

std::string matcherCodeText(int32_t code) { return codeText(VORN_mtQueryCodeEnum, code); }

Matcher::Matcher(VORN_MatchKeyContext *context, const std::string &rulesPath, const std::string &dictName)
    : rulesPath_(rulesPath) {
  VORN_MatchControl *control = nullptr;
  check(VORN_mtInit(&control, context), "VORN_mtInit");
  control_.reset(control);
  VORN_MatchRules *rules = nullptr;
  int32_t code = VORN_mtLoad(control, rulesPath.c_str(), dictName.c_str(), nullptr, &rules);
  if (code == 6) failInput(rulesPath + ": the match-key dictionary " + dictName + " is not loaded");
  if (code != 0) failInput(rulesPath + ": the rules do not load: " + matcherCodeText(code));
  rules_.reset(rules);
}

void Matcher::check(int32_t code, const char *operation) const {
  if (code != 0) failInput(rulesPath_ + ": " + operation + ": " + matcherCodeText(code));
}

float Matcher::cutoff() const {
  float cutoff = -1.0f;
  VORN_mtGetCutoff(rules_.get(), &cutoff);
  return cutoff;
}

void Matcher::startCase(int textLength) {
  if (textLength + kNumberWidth > 32767)
    failInput("candidate records of " + std::to_string(textLength) + " characters are longer than the matcher allows");
  if (list_ != nullptr) check(VORN_mtFreeCands(control_.get(), &list_), "VORN_mtFreeCands");
  textLength_ = textLength;
  count_ = 0;
  check(VORN_mtNewList(control_.get(), static_cast<int16_t>(textLength + kNumberWidth), &list_), "VORN_mtNewList");
}

void Matcher::add(const std::string &text, long number) {
  record_.assign(text, 0, static_cast<size_t>(textLength_));
  record_.resize(static_cast<size_t>(textLength_), ' ');
  char digits[kNumberWidth + 1];
  std::snprintf(digits, sizeof digits, "%0*ld", kNumberWidth, number);
  record_ += digits;
  check(VORN_mtNewCand(control_.get(), list_, record_.c_str()), "VORN_mtNewCand");
  ++count_;
}

std::vector<ScoredCandidate> Matcher::rank(long limit) {
  std::vector<ScoredCandidate> ranked;
  if (count_ == 0) return ranked;
  VORN_MatchResult *result = nullptr;
  check(VORN_mtMatch(control_.get(), rules_.get(), list_, &result), "VORN_mtMatch");
  std::string record(static_cast<size_t>(textLength_ + kNumberWidth) + 1, '\0');
  for (long place = 1; place <= count_ && place <= limit; ++place) {
    int16_t weight = 0;
    char side = ' ';
    float position = 0;
    check(VORN_mtGetCand(control_.get(), result, static_cast<int16_t>(-place), record.data(), &weight, &side,
                         &position),
          "VORN_mtGetCand");
    ranked.push_back({std::stol(record.substr(static_cast<size_t>(textLength_), kNumberWidth)), weight});
  }
  check(VORN_mtEndMatch(control_.get(), &result), "VORN_mtEndMatch");
  return ranked;
}

}  // namespace vorn::pipeline
