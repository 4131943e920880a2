// A match-key context with the case dictionary PERSON, a match control,
// and helpers to load rules and match candidates, for the matcher tests.
#ifndef VORN_TESTS_MATCHER_MATCHER_FIXTURE_H
#define VORN_TESTS_MATCHER_MATCHER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matcher/control.h"
#include "matcher/rules.h"
#include "support/console.h"
#include "support/temp_dir.h"
#include "vorn/matcher.h"
#include "vorn/matchkey.h"

namespace vorn::testing {

// The case record: FN 0-9, LN 10-21, BD 22-29, AG 30-32, HN 33-38,
// AR 39-50 (three items of 4), X1 51-54, Y1 55-58.
constexpr const char *kPersonDictionary =
    "FN c 10 s\nLN c 12 s\nBD n 8 z\nAG n 3 n\nHN n 6 z\nAR c 12 s\nX1 n 4 s\nY1 n 4 s\n";
constexpr int16_t kPersonLength = 59;

// A candidate with the first name in columns 1-10 and the last name in 11-22.
inline std::string person(const std::string &first, const std::string &last) {
  std::string record = first;
  record.resize(10, ' ');
  record += last;
  record.resize(22, ' ');
  return record;
}

class MatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(VORN_mkInit(&context), 0);
    std::string path = dir.write("person.dct", kPersonDictionary);
    ASSERT_EQ(VORN_mkDictLoad(context, "PERSON", "PERSON", path.c_str()), 0);
    ASSERT_EQ(VORN_mtInit(&control, context), 0);
  }
  void TearDown() override {
    if (rules != nullptr) {
      EXPECT_EQ(VORN_mtFreeRules(&rules), 0);
    }
    EXPECT_EQ(VORN_mtClose(control), 0);
    VORN_mkClose(context);
  }

  int32_t load(const std::string &text, const char *messageFile = nullptr) {
    if (rules != nullptr) VORN_mtFreeRules(&rules);
    std::string path = dir.write("rules.txt", text);
    return VORN_mtLoad(control, path.c_str(), "PERSON", messageFile, &rules);
  }
  // Sets the case's fields, given as name and value pairs.
  void setCase(const std::vector<std::pair<const char *, std::string>> &fields) {
    ASSERT_EQ(VORN_mkClear(context, "PERSON"), 0);
    for (const auto &[name, value] : fields) {
      std::string text = value;
      ASSERT_EQ(VORN_mkSet(context, "PERSON", name, text.data()), 0) << name;
    }
  }
  // A list of the candidates given, all of recordLength characters.
  VORN_CandidateList *makeList(int16_t recordLength, const std::vector<std::string> &candidates) {
    VORN_CandidateList *list = nullptr;
    EXPECT_EQ(VORN_mtNewList(control, recordLength, &list), 0);
    for (const std::string &candidate : candidates) EXPECT_EQ(VORN_mtNewCand(control, list, candidate.c_str()), 0);
    return list;
  }
  // The weights of the candidates of list in list order, from one match.
  std::vector<int16_t> weights(VORN_CandidateList *list) {
    VORN_MatchResult *result = nullptr;
    EXPECT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
    std::vector<int16_t> all;
    for (int16_t k = 1; k <= list->count; ++k) {
      std::string record(static_cast<size_t>(list->recordLength) + 1, '#');
      int16_t weight = 0;
      char side = '?';
      float position = 0;
      EXPECT_EQ(VORN_mtGetCand(control, result, k, record.data(), &weight, &side, &position), 0);
      all.push_back(weight);
    }
    EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
    return all;
  }

  TempDir dir;
  ConsoleCapture console;
  VORN_MatchKeyContext *context = nullptr;
  VORN_MatchControl *control = nullptr;
  VORN_MatchRules *rules = nullptr;
};

}  // namespace vorn::testing

#endif
