// Scoring the candidates of a case: the ranking by weight and place, and
// what a candidate reads beyond its text.
#include "pipeline/match/matcher.h"

#include <gtest/gtest.h>

#include "pipeline/keys/match_keys.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

// Scores short lists of candidates against one record with a small set of rules and checks the
// order and weights that come back. MatchKeys holds the record and the dictionary, and Matcher is
// built on its context. ranked goes through one case: it sets the record, starts the case with the
// longest candidate's length, adds the candidates and ranks them. A candidate's place is its
// position in the order added, from 0.
class MatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys.loadDictionary("PERSON", dir.write("person.dct", "FN c 10 s\nLN c 12 s\nBD n 8 z\n"));
    // The rules read fixed columns, 1 to 10, 11 to 22 and 23 to 30, which match the dictionary's
    // widths of 10, 12 and 8. The test records are padded to fit them.
    dir.write("rules.txt",
              "VAR FNAME 1 10 S\nVAR LNAME 11 12 S\nVAR BDATE 23 8 Z\n"
              "MATCH UNCERT FN FNAME 0.9 0.1 700\nMATCH CHAR LN LNAME 0.9 0.05\n"
              "MATCH CHAR BD BDATE 0.95 0.01\nCUTOFF 500\n");
    matcher = std::make_unique<Matcher>(keys.context(), dir.file("rules.txt"), "PERSON");
  }

  // The places and weights of the best limit candidates of the case.
  std::vector<std::pair<long, int>> ranked(const std::string &record, const std::vector<std::string> &candidates,
                                           long limit = Matcher::kMaxCandidates) {
    keys.setRecord("PERSON", record);
    // Starts at 1, so a case without candidates is not started with a length of 0.
    size_t longest = 1;
    for (const std::string &candidate : candidates) longest = std::max(longest, candidate.size());
    matcher->startCase(static_cast<int>(longest));
    for (const std::string &candidate : candidates) matcher->add(candidate);
    std::vector<std::pair<long, int>> places;
    for (const ScoredCandidate &scored : matcher->rank(limit)) places.push_back({scored.place, scored.weight});
    return places;
  }

  vorn::testing::TempDir dir;
  MatchKeys keys;
  // Declared after keys and so destroyed before it, as it was built on the context of keys.
  std::unique_ptr<Matcher> matcher;
};

const std::vector<std::string> kCandidates = {"JON       SMITH       19800101", "MARY      JONES       19751212",
                                              "JOHN      SMYTH       19800102", "MARIE     JONES"};

TEST_F(MatcherTest, BestWeightFirstAndEqualWeightsInTheOrderAdded) {
  using Ranking = std::vector<std::pair<long, int>>;
  EXPECT_EQ(ranked("JOHN      SMITH       19800101", kCandidates),
            (Ranking{{0, 1151}, {2, -438}, {3, -527}, {1, -1070}}));
  EXPECT_EQ(ranked("MARY      JONES", kCandidates), (Ranking{{1, 845}, {3, 228}, {0, -527}, {2, -527}}));
  // Candidates 0 and 2 tie at -527, so the limit of 3 cuts through the tie, and the one added
  // first stays.
  EXPECT_EQ(ranked("MARY      JONES", kCandidates, 3), (Ranking{{1, 845}, {3, 228}, {0, -527}}));
  EXPECT_EQ(ranked("JOHN      SMITH       19800101", kCandidates, 1), (Ranking{{0, 1151}}));
  EXPECT_EQ(ranked("JOHN      SMITH       19800101", {}), Ranking{});
}

TEST_F(MatcherTest, ACandidateReadsAsBlanksBeyondItsText) {
  // The rules read the date of birth at columns 23 to 30; no candidate has one.
  std::vector<std::pair<long, int>> shortTexts = ranked("JOHN      SMITH       19800101", {"JON       SMITH", "JOHN"});
  // Pads both texts to 30 columns. The unpadded case is started with a length of only 15, so its
  // dates, and the last name of "JOHN", lie beyond the text.
  std::vector<std::pair<long, int>> padded = ranked(
      "JOHN      SMITH       19800101", {"JON       SMITH" + std::string(15, ' '), "JOHN" + std::string(26, ' ')});
  EXPECT_EQ(shortTexts, padded);
}

}  // namespace
}  // namespace vorn::pipeline
