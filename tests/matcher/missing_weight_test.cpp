// The weight of missing values: the middle weight by default and under
// MISSING_WEIGHT HALF, 0 under MISSING_WEIGHT NEUTRAL, with "missing" as
// the fields' missing-value types decide it.
#include <string>
#include <vector>

#include "matcher_fixture.h"

namespace vorn::testing {
namespace {

// An address: HN 0-5, SN 6-25, ST 26-29, CT 30-44, ZP 45-49.
constexpr const char *kAddressDictionary = "HN n 6 z\nSN c 20 s\nST c 4 s\nCT c 15 s\nZP c 5 z\n";
// The sum of the dictionary's widths, 6 + 20 + 4 + 15 + 5. It is also the record length of the
// candidates, which share the case's layout.
constexpr int16_t kAddressLength = 50;

// Candidates are laid out as the case.
constexpr const char *kAddressRules =
    "VAR HOUSE 1 6 Z\nVAR STREET 7 20 S\nVAR TYPE 27 4 S\nVAR CITY 31 15 S\nVAR ZIP 46 5 Z\n"
    "MATCH CHAR HN HOUSE .9 .05\n"
    "MATCH UNCERT SN STREET .9 .01 700\n"
    "MATCH CHAR ST TYPE .9 .1\n"
    "MATCH CHAR CT CITY .95 .02\n"
    "MATCH CHAR ZP ZIP .95 .01\n"
    "CUTOFF 1200\n";

// Builds one fixed-width record, for the case as well as for candidates. Each value is padded with
// blanks, or cut, to its width, so "MAIN" fills offsets 6-25 and an empty value leaves its field
// blank. The widths must stay in step with kAddressDictionary and the VAR columns.
std::string address(const std::string &house, const std::string &street, const std::string &type,
                    const std::string &city, const std::string &zip) {
  std::string record;
  // Only the first element names std::pair: the list's element type is deduced from it and the
  // others are converted to that type.
  for (auto [value, width] : {std::pair{house, 6}, {street, 20}, {type, 4}, {city, 15}, {zip, 5}}) {
    std::string field = value;
    field.resize(static_cast<size_t>(width), ' ');
    record += field;
  }
  return record;
}

class MissingWeightTest : public MatcherTest {
 protected:
  // The base set-up runs first because it creates the context that takes the second dictionary.
  // The case is stored once here, so the tests vary just the rules and the candidates.
  void SetUp() override {
    MatcherTest::SetUp();
    std::string path = dir.write("address.dct", kAddressDictionary);
    ASSERT_EQ(VORN_mkDictLoad(context, "ADDRESS", "ADDRESS", path.c_str()), 0);
    ASSERT_EQ(VORN_mkCopyFromString(context, "ADDRESS",
                                    address("123", "MAIN", "ST", "SPRINGFIELD", "52711").c_str()),
              0);
  }
  // Replaces the loaded rules, so one test can compare two settings. The setting is appended after
  // the MATCH statements; an empty one leaves the default in force. Candidate lists are made from
  // the control, not from the rules, and stay usable across the change.
  void loadAddressRules(const std::string &setting) {
    if (rules != nullptr) VORN_mtFreeRules(&rules);
    std::string path = dir.write("address.rules", kAddressRules + setting);
    ASSERT_EQ(VORN_mtLoad(control, path.c_str(), "ADDRESS", nullptr, &rules), 0) << console.text();
  }
  int16_t weightOf(int16_t definition) {
    int16_t agreement = 0, disagreement = 0, missing = 0;
    EXPECT_EQ(VORN_mtGetDefWeights(rules, definition, &agreement, &disagreement, &missing), 0);
    return missing;
  }
  // Definitions are numbered from 0 in the order of the MATCH statements: HN, SN, ST, CT, ZP.
  std::vector<int16_t> missingWeights() {
    std::vector<int16_t> all;
    for (int16_t d = 0; d < 5; ++d) all.push_back(weightOf(d));
    return all;
  }
};

// In order: equal to the case, a misspelt street with another type, street and type missing,
// everything missing, and disagreement with the city missing. The tests index into this order. A
// zip of "00000" counts as missing because its type is Z.
const std::vector<std::string> kCandidates = {
    address("123", "MAIN", "ST", "SPRINGFIELD", "52711"), address("123", "MIAN", "AVE", "SPRINGFIELD", "52711"),
    address("123", "", "", "SPRINGFIELD", "52711"),     address("", "", "", "", "00000"),
    address("9", "OAK", "RD", "", "99999"),
};

TEST_F(MissingWeightTest, HalfIsTheDefaultAndScoresAsBefore) {
  loadAddressRules("");
  VORN_CandidateList *list = makeList(kAddressLength, kCandidates);
  std::vector<int16_t> unstated = weights(list);
  EXPECT_EQ(unstated[2], 416 + 159 + 0 + 556 + 656) << "street and type missing: middle weights";
  EXPECT_EQ(unstated[3], 46 + 159 + 0 + 63 + 113) << "everything missing";
  // The middle is half the sum of the two weights, with the fraction dropped. For the house, 100 *
  // log2(.9 / .05) gives 416 and 100 * log2(.1 / .95) gives -324, so 46; for the street, (649 -
  // 330) / 2 = 159.5 becomes 159. The type's 316 and -316 cancel to 0.
  std::vector<int16_t> middles = missingWeights();
  EXPECT_EQ(middles, (std::vector<int16_t>{46, 159, 0, 63, 113}));
  loadAddressRules("MISSING_WEIGHT HALF\n");
  EXPECT_EQ(weights(list), unstated);
  EXPECT_EQ(missingWeights(), middles);
}

TEST_F(MissingWeightTest, NeutralWeighsEveryMissingValueZero) {
  loadAddressRules("MISSING_WEIGHT NEUTRAL\n");
  EXPECT_EQ(missingWeights(), (std::vector<int16_t>(5, 0)));
  VORN_CandidateList *list = makeList(kAddressLength, {address("", "", "", "", "00000")});
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  // The weight starts at -1, so the expected 0 must have been written by the call.
  for (int16_t d = 0; d < 5; ++d) {
    int16_t outcome = 0, weight = -1;
    ASSERT_EQ(VORN_mtGetCompare(control, result, 1, d, &outcome, &weight), 0);
    EXPECT_EQ(outcome, VORN_MT_OUTCOME_MISSING) << d;
    EXPECT_EQ(weight, 0) << d;
  }
  int16_t total = -1;
  ASSERT_EQ(VORN_mtGetCand(control, result, 1, nullptr, &total, nullptr, nullptr), 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
}

TEST_F(MissingWeightTest, AHouseNumberAndAZipCodeAloneNoLongerReachTheCutoff) {
  VORN_CandidateList *list = makeList(kAddressLength, {address("123", "", "", "", "52711")});
  loadAddressRules("");
  float cutoff = 0;
  ASSERT_EQ(VORN_mtGetCutoff(rules, &cutoff), 0);
  int16_t half = weights(list)[0];
  // That is 1294, above the cutoff of 1200: the middle weights of street and city add 222 to the
  // 1072 that house and zip earn by agreeing.
  EXPECT_EQ(half, 416 + 159 + 0 + 63 + 656);
  EXPECT_GE(half, cutoff);
  loadAddressRules("MISSING_WEIGHT NEUTRAL\n");
  int16_t neutral = weights(list)[0];
  EXPECT_EQ(neutral, 416 + 656);
  EXPECT_LT(neutral, cutoff);
}

// Under NEUTRAL, values missing by the missing-value type of either field,
// and values that a comparison of numbers cannot read, weigh 0.
TEST_F(MatcherTest, MissingIsWhatTheMissingValueTypesSay) {
  struct Case {
    const char *rules;
    const char *caseField;
    const char *caseValue;
    const char *candidate;
    int16_t weight;
  };
  // With .9 and .1 a disagreement weighs -316 and a missing value 0, so the weight tells how the
  // value was classed. Blanks under X are compared and disagree, while under S they are missing.
  // Type N makes " -1" missing for NUM but not for CHAR, and "4X2" is missing for NUM even under S
  // because it is no number.
  const std::vector<Case> cases = {
      {"VAR V 1 3 X\nMATCH CHAR FN V .9 .1\n", "FN", "ANN", "   ", -316},
      {"VAR V 1 3 S\nMATCH CHAR FN V .9 .1\n", "FN", "ANN", "   ", 0},
      {"VAR V 1 3 X\nMATCH CHAR FN V .9 .1\n", "FN", "", "ANN", 0},
      {"VAR V 1 3 Z\nMATCH CHAR FN V .9 .1\n", "FN", "ANN", "000", 0},
      {"VAR V 1 3 S\nMATCH CHAR FN V .9 .1\n", "FN", "ANN", "000", -316},
      {"VAR V 1 3 9\nMATCH CHAR FN V .9 .1\n", "FN", "ANN", "999", 0},
      {"VAR V 1 3 N\nMATCH NUM AG V .9 .1\n", "AG", "42", " -1", 0},
      {"VAR V 1 3 S\nMATCH NUM AG V .9 .1\n", "AG", "42", " -1", -316},
      {"VAR V 1 3 S\nMATCH NUM AG V .9 .1\n", "AG", "42", "4X2", 0},
      {"VAR V 1 3 N\nMATCH CHAR FN V .9 .1\n", "FN", "ANN", " -1", -316},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(load(std::string(c.rules) + "MISSING_WEIGHT NEUTRAL\n"), 0) << console.text();
    setCase({{c.caseField, c.caseValue}});
    VORN_CandidateList *list = makeList(3, {c.candidate});
    EXPECT_EQ(weights(list), std::vector<int16_t>{c.weight}) << c.rules << "'" << c.caseValue << "' '" << c.candidate << "'";
    EXPECT_EQ(VORN_mtFreeCands(control, &list), 0);
  }
}

// D_INT takes the side of an interval whose weight is above M; a missing
// interval never takes it, even where its weight 0 lies above a negative M.
TEST_F(MatcherTest, AMissingIntervalDecidesNoSide) {
  const std::string text = "VAR LLOW 1 2 S\nVAR LHIGH 3 2 S\nVAR RLOW 5 2 S\nVAR RHIGH 7 2 S\n"
                           "MATCH D_INT HN LLOW LHIGH RLOW RHIGH .6 .5 ZERO_NUL\n";
  // With .6 and .5 the weights are 26 and -32, so M is (26 - 32) / 2 = -3. A missing interval
  // weighs -3 by default and 0 under NEUTRAL, and just the second lies above M.
  for (const char *setting : {"", "MISSING_WEIGHT NEUTRAL\n"}) {
    ASSERT_EQ(load(text + setting), 0) << console.text();
    setCase({{"HN", "13"}});
    // Both candidates leave the left interval, columns 1-4, blank. The right one is 11-21, which
    // holds the case's 13, and then 30-40, which does not.
    VORN_CandidateList *list = makeList(8, {"    1121", "    3040"});
    VORN_MatchResult *result = nullptr;
    ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
    int16_t weight = 0;
    char side = '?';
    ASSERT_EQ(VORN_mtGetCand(control, result, 1, nullptr, &weight, &side, nullptr), 0);
    EXPECT_EQ(weight, 26) << setting << "the right interval agrees";
    EXPECT_EQ(side, 'R') << setting;
    ASSERT_EQ(VORN_mtGetCand(control, result, 2, nullptr, &weight, &side, nullptr), 0);
    EXPECT_EQ(weight, -32) << setting;
    EXPECT_EQ(side, ' ') << setting;
    EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
    EXPECT_EQ(VORN_mtFreeCands(control, &list), 0);
  }
}

}  // namespace
}  // namespace vorn::testing
