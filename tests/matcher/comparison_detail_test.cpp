// What a score is made of: the definitions of a rules handle as a host
// reads them, and for each candidate of a result its place in the list and
// the outcome and weight of every definition.
#include <string>
#include <vector>

#include "matcher/codes.h"
#include "matcher_fixture.h"

namespace vorn::testing {
namespace {

using ComparisonDetailTest = MatcherTest;

// Candidates: FIRST 1-10, LAST 11-22, LOW 23-24, HIGH 25-26, ITEMS 27-38
// (three of 4), XC 39-42, YC 43-46.
constexpr const char *kEveryKindRules =
    "VAR FIRST 1 10 S\nVAR LAST 11 12 S\nVAR LOW 23 2 S\nVAR HIGH 25 2 S\n"
    "ARRAY_ADJ ITEMS 27 4 3 S\nVAR XC 39 4 S\nVAR YC 43 4 S\n"
    "MATCH UNCERT FN FIRST .9 .1 700\n"
    "RMATCH CHAR LN LAST .8 .2\n"
    "MATCH LR_CHAR LN FIRST LAST .9 .1 EITHER\n"
    "MATCH DOUBLE HN LOW HIGH LOW HIGH .9 .1 ZERO_VAL\n"
    "MATCH ARRAY CHAR AR 3 ITEMS .9 .1\n"
    "MATCH DISTANCE X1 Y1 XC YC .9 .1 5\n"
    "MATCH PRORAT AG LOW .9 .1 3.5 7\n"
    "MISSING_WEIGHT NEUTRAL\n";

// The strings and vectors own their text, so a description stays valid after the char buffers of
// describe are gone and can be compared with the expected tables by ==.
struct Definition {
  std::string type;
  std::string mode;
  int16_t reverse;
  std::vector<std::string> keys;
  std::vector<std::string> variables;
};

// Asks VORN_mtGetDef for the counts first, then fetches each key and variable by its number from
// 0. A failed call is recorded by EXPECT_EQ but does not stop the function. Then both counts keep
// their 0, the lists come back empty, and type and mode are readable only because VORN_mtGetDef
// empties its text outputs before it reports an error, which DefinitionErrors checks.
Definition describe(VORN_MatchRules *rules, int16_t number) {
  char type[VORN_MT_NAME_SIZE], mode[VORN_MT_NAME_SIZE];
  Definition described{};
  int16_t keyCount = 0, variableCount = 0;
  EXPECT_EQ(VORN_mtGetDef(rules, number, type, mode, &described.reverse, &keyCount, &variableCount), 0);
  described.type = type;
  described.mode = mode;
  for (int16_t k = 0; k < keyCount; ++k) {
    // A "?" is in none of the expected lists, so a call that returned 0 without writing a name
    // would show up as a mismatch.
    char name[VORN_MT_KEY_SIZE] = "?";
    EXPECT_EQ(VORN_mtGetDefKey(rules, number, k, name, nullptr, nullptr), 0);
    described.keys.push_back(name);
  }
  for (int16_t v = 0; v < variableCount; ++v) {
    char name[VORN_MT_NAME_SIZE] = "?";
    EXPECT_EQ(VORN_mtGetDefVar(rules, number, v, name, nullptr, nullptr), 0);
    described.variables.push_back(name);
  }
  return described;
}

// Loads one statement for each shape of definition: one or two keys, one to four variables, with
// and without a mode, reversed or not. Then it reads them back by number. The numbers follow the
// order of the MATCH and RMATCH statements from 0, so the VAR, ARRAY_ADJ and MISSING_WEIGHT lines
// take no number and the count is 7.
TEST_F(ComparisonDetailTest, EveryDefinitionIsDescribed) {
  ASSERT_EQ(load(kEveryKindRules), 0) << console.text();
  int16_t count = 0;
  ASSERT_EQ(VORN_mtGetNumDefs(rules, &count), 0);
  ASSERT_EQ(count, 7);
  struct Expected {
    const char *type;
    const char *mode;
    int16_t reverse;
    std::vector<std::string> keys;
    std::vector<std::string> variables;
  };
  // The reported type is not always the word in the statement: DOUBLE comes back as D_INT, and
  // RMATCH CHAR as plain CHAR with reverse set to 1. A variable named twice is listed twice, as
  // LOW and HIGH are for both ranges of the D_INT, so the number of variables is that of the
  // places read, not of distinct names.
  const std::vector<Expected> expected = {
      {"UNCERT", "", 0, {"FN"}, {"FIRST"}},
      {"CHAR", "", 1, {"LN"}, {"LAST"}},
      {"LR_CHAR", "EITHER", 0, {"LN"}, {"FIRST", "LAST"}},
      {"D_INT", "ZERO_VAL", 0, {"HN"}, {"LOW", "HIGH", "LOW", "HIGH"}},
      {"ARRAY CHAR", "", 0, {"AR"}, {"ITEMS"}},
      {"DISTANCE", "", 0, {"X1", "Y1"}, {"XC", "YC"}},
      {"PRORAT", "", 0, {"AG"}, {"LOW"}},
  };
  for (int16_t d = 0; d < count; ++d) {
    Definition got = describe(rules, d);
    EXPECT_EQ(got.type, expected[d].type) << d;
    EXPECT_EQ(got.mode, expected[d].mode) << d;
    EXPECT_EQ(got.reverse, expected[d].reverse) << d;
    EXPECT_EQ(got.keys, expected[d].keys) << d;
    EXPECT_EQ(got.variables, expected[d].variables) << d;
  }

  int16_t offset = 0, length = 0;
  // Definition 5 is the DISTANCE and its key 1 is Y1, as both numbers count from 0. The null name
  // shows that a caller may ask for the place of a key alone.
  EXPECT_EQ(VORN_mtGetDefKey(rules, 5, 1, nullptr, &offset, &length), 0);
  EXPECT_EQ(offset, 55);
  EXPECT_EQ(length, 4);
  int16_t begin = 0;
  // Places are offsets from 0 while the rules give columns from 1, so ITEMS at column 27 begins at
  // 26. The length is that of one item, 4, not the 12 characters that the three items fill
  // together.
  EXPECT_EQ(VORN_mtGetDefVar(rules, 4, 0, nullptr, &begin, &length), 0);
  EXPECT_EQ(begin, 26) << "an array's first item";
  EXPECT_EQ(length, 4);

  float m = 0, u = 0, param1 = 0, param2 = 0;
  int16_t params = 0;
  // The PRORAT statement ends in two parameters, 3.5 and 7, so params is 2. The fraction of 3.5 is
  // still there when it is read back, although the comparison itself may work with whole numbers.
  EXPECT_EQ(VORN_mtGetDefParams(rules, 6, &m, &u, &params, &param1, &param2), 0);
  EXPECT_FLOAT_EQ(m, 0.9f);
  EXPECT_FLOAT_EQ(u, 0.1f);
  EXPECT_EQ(params, 2);
  EXPECT_FLOAT_EQ(param1, 3.5f);
  EXPECT_FLOAT_EQ(param2, 7.0f);
  int16_t agreement = 0, disagreement = 0, missing = -1;
  // Weights are 100 times a base-2 logarithm. For .8 and .2 the agreement is 100 * log2(.8 / .2) =
  // 200 and the disagreement 100 * log2(.2 / .8) = -200. The missing weight is expected to be 0,
  // which is why it starts at -1: a value that was never stored could not pass.
  EXPECT_EQ(VORN_mtGetDefWeights(rules, 1, &agreement, &disagreement, &missing), 0);
  EXPECT_EQ(agreement, 200);
  EXPECT_EQ(disagreement, -200) << "as the statement gives them, not exchanged for RMATCH";
  EXPECT_EQ(missing, 0);
}

// Takes each reader of definitions through bad handles, numbers out of range and null outputs. The
// failing calls share value and number as outputs on purpose, so the checks for 99 and 9 that
// follow them cover the whole series at once. Text outputs behave differently from numbers: they
// are emptied even when the call fails.
TEST_F(ComparisonDetailTest, DefinitionErrors) {
  ASSERT_EQ(load(kEveryKindRules), 0) << console.text();
  char text[VORN_MT_NAME_SIZE] = "old";
  char mode[VORN_MT_NAME_SIZE] = "old";
  char key[VORN_MT_KEY_SIZE] = "ol";
  int16_t value = 99;
  float number = 9.0f;
  EXPECT_EQ(VORN_mtGetNumDefs(nullptr, &value), kMtBadRules);
  EXPECT_EQ(VORN_mtGetDef(nullptr, 0, text, mode, &value, &value, &value), kMtBadRules);
  EXPECT_STREQ(text, "") << "a text output is emptied first";
  EXPECT_STREQ(mode, "");
  EXPECT_EQ(VORN_mtGetDefKey(nullptr, 0, 0, key, &value, &value), kMtBadRules);
  EXPECT_STREQ(key, "");
  EXPECT_EQ(VORN_mtGetDefVar(nullptr, 0, 0, text, &value, &value), kMtBadRules);
  EXPECT_EQ(VORN_mtGetDefParams(nullptr, 0, &number, &number, &value, &number, &number), kMtBadRules);
  EXPECT_EQ(VORN_mtGetDefWeights(nullptr, 0, &value, &value, &value), kMtBadRules);
  // The control is a live handle and not null, so a null check alone would let it through. The
  // call has to tell the kinds of handle apart.
  VORN_MatchRules *notRules = reinterpret_cast<VORN_MatchRules *>(control);
  EXPECT_EQ(VORN_mtGetNumDefs(notRules, &value), kMtBadRules) << "a handle of another kind";

  // Seven definitions are numbered 0 to 6, so 7 is the first number past the end and -1 the last
  // one before the start. INT16_MAX is the far end of the range.
  for (int16_t d : {int16_t{-1}, int16_t{7}, int16_t{INT16_MAX}}) {
    EXPECT_EQ(VORN_mtGetDef(rules, d, text, mode, &value, &value, &value), kMtNoSuchDefinition) << d;
    EXPECT_EQ(VORN_mtGetDefKey(rules, d, 0, key, &value, &value), kMtNoSuchDefinition) << d;
    EXPECT_EQ(VORN_mtGetDefVar(rules, d, 0, text, &value, &value), kMtNoSuchDefinition) << d;
    EXPECT_EQ(VORN_mtGetDefParams(rules, d, &number, &number, &value, &number, &number), kMtNoSuchDefinition);
    EXPECT_EQ(VORN_mtGetDefWeights(rules, d, &value, &value, &value), kMtNoSuchDefinition) << d;
  }
  EXPECT_EQ(value, 99) << "nothing is stored after an error";
  EXPECT_FLOAT_EQ(number, 9.0f);
  // The definition number is good in these calls and the key or variable number is not, yet the
  // code is the same kMtNoSuchDefinition. A host cannot tell from the code which of the two
  // numbers was wrong.
  EXPECT_EQ(VORN_mtGetDefKey(rules, 0, 1, key, &value, &value), kMtNoSuchDefinition) << "UNCERT has one key";
  EXPECT_EQ(VORN_mtGetDefKey(rules, 5, 2, key, &value, &value), kMtNoSuchDefinition);
  EXPECT_EQ(VORN_mtGetDefKey(rules, 5, -1, key, &value, &value), kMtNoSuchDefinition);
  EXPECT_EQ(VORN_mtGetDefVar(rules, 3, 4, text, &value, &value), kMtNoSuchDefinition) << "D_INT has four";
  EXPECT_EQ(VORN_mtGetDefVar(rules, 0, 1, text, &value, &value), kMtNoSuchDefinition);

  // Each output may be left out by passing null, even all of them together. The call still checks
  // the handle and the numbers, so it can serve as a test of whether a definition exists.
  EXPECT_EQ(VORN_mtGetNumDefs(rules, nullptr), 0) << "null outputs are not wanted";
  EXPECT_EQ(VORN_mtGetDef(rules, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(VORN_mtGetDefKey(rules, 0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(VORN_mtGetDefVar(rules, 0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(VORN_mtGetDefParams(rules, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(VORN_mtGetDefWeights(rules, 0, nullptr, nullptr, nullptr), 0);

  // A second load through the same fixture replaces the seven definitions. Rules with variables
  // alone are valid and have a count of 0, which makes even definition 0 an unknown number.
  EXPECT_EQ(load("VAR NAME 1 10 S\n"), 0) << "rules without a MATCH";
  EXPECT_EQ(VORN_mtGetNumDefs(rules, &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(VORN_mtGetDef(rules, 0, text, mode, nullptr, nullptr, nullptr), kMtNoSuchDefinition);
}

// Candidates: first name in columns 1-10, last name in 11-22.  Each name
// of the case is compared with both names of the candidate.
constexpr const char *kSwappedNameRules =
    "VAR FIRST 1 10 S\nVAR LAST 11 12 S\n"
    "MATCH CHAR FN FIRST .9 .1\n"           // 316, -316
    "MATCH UNCERT LN LAST .8 .2 700\n"      // 200, -200
    "MATCH CHAR LN FIRST .6 .2\n"           // 158, -100, middle 29
    "RMATCH CHAR FN LAST .6 .2\n";

struct Compared {
  int16_t outcome;
  int16_t weight;
};

// Collects what the definitions gave for one candidate, in the order of their numbers. The 4 is
// the number of statements in kSwappedNameRules, so with other rules the loop would miss
// definitions or fail on unknown ones. A positive index counts in list order and a negative one in
// order of weight, -1 being the best.
std::vector<Compared> comparisons(VORN_MatchControl *control, VORN_MatchResult *result, int16_t index) {
  std::vector<Compared> all;
  for (int16_t d = 0; d < 4; ++d) {
    Compared compared{0, 0};
    EXPECT_EQ(VORN_mtGetCompare(control, result, index, d, &compared.outcome, &compared.weight), 0) << d;
    all.push_back(compared);
  }
  return all;
}

constexpr int16_t kAgree = VORN_MT_OUTCOME_AGREEMENT;
constexpr int16_t kPartial = VORN_MT_OUTCOME_PARTIAL;
constexpr int16_t kDisagree = VORN_MT_OUTCOME_DISAGREEMENT;
constexpr int16_t kMissing = VORN_MT_OUTCOME_MISSING;

// Checks that the total of a candidate is the plain sum of its definitions' weights, missing ones
// included. For ANN LEE that is 316 + 200 - 100 + 158 = 574, for LEE ANN -458, for the blank first
// name with LEES 0 + 50 + 29 + 158 = 237, and for BOB with no last name -316 + 0 - 100 + 29 =
// -387.
TEST_F(ComparisonDetailTest, EachDefinitionsOutcomeAndWeightMakeTheTotal) {
  ASSERT_EQ(load(kSwappedNameRules), 0) << console.text();
  setCase({{"FN", "ANN"}, {"LN", "LEE"}});
  VORN_CandidateList *list =
      makeList(22, {person("ANN", "LEE"), person("LEE", "ANN"), person("", "LEES"), person("BOB", "")});
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  struct Expected {
    std::vector<int16_t> outcomes;
    std::vector<int16_t> weights;
  };
  // A missing value gives the middle of the two weights, which is 0 only where they are symmetric:
  // with 158 and -100 it is (158 - 100) / 2 = 29. That holds for the RMATCH too, where a blank
  // last name is missing and does not count as a different name. LEE against LEES is neither equal
  // nor wholly different, so the UNCERT lands between 200 and -200, at 50.
  const std::vector<Expected> expected = {
      {{kAgree, kAgree, kDisagree, kAgree}, {316, 200, -100, 158}},     // RMATCH: different names agree
      {{kDisagree, kDisagree, kAgree, kDisagree}, {-316, -200, 158, -100}},
      {{kMissing, kPartial, kMissing, kAgree}, {0, 50, 29, 158}},
      {{kDisagree, kMissing, kDisagree, kMissing}, {-316, 0, -100, 29}},
  };
  for (int16_t k = 1; k <= 4; ++k) {
    std::vector<Compared> got = comparisons(control, result, k);
    // The sum is kept in 32 bits so that adding up int16_t weights cannot overflow before it is
    // compared with the total.
    int32_t sum = 0;
    for (size_t d = 0; d < got.size(); ++d) {
      EXPECT_EQ(got[d].outcome, expected[k - 1].outcomes[d]) << k << " " << d;
      EXPECT_EQ(got[d].weight, expected[k - 1].weights[d]) << k << " " << d;
      sum += got[d].weight;
    }
    int16_t total = 0;
    ASSERT_EQ(VORN_mtGetCand(control, result, k, nullptr, &total, nullptr, nullptr), 0);
    EXPECT_EQ(total, sum) << k;
  }
  // Definition 0 gives 316 for candidate 1 alone, so this one weight is enough to show which
  // candidate index -1 led to.
  EXPECT_EQ(comparisons(control, result, -1)[0].weight, 316) << "the best is candidate 1";
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
}

// The list scores -387 for BOB, 574 for both ANN LEE records and something between for the blank
// first name with LEA. Ranked, that is candidates 2, 4, 3, 1. VORN_mtGetCandPos counts places from
// 0, so indexes -1 to -4 give 1, 3, 2, 0, while a positive index k simply gives k - 1.
TEST_F(ComparisonDetailTest, PlacesInTheListOfRankedCandidates) {
  ASSERT_EQ(load(kSwappedNameRules), 0) << console.text();
  setCase({{"FN", "ANN"}, {"LN", "LEE"}});
  VORN_CandidateList *list =
      makeList(22, {person("BOB", ""), person("ANN", "LEE"), person("", "LEA"), person("ANN", "LEE")});
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  std::vector<int16_t> places;
  for (int16_t index : {-1, -2, -3, -4, 1, 4}) {
    // No place is negative, so -9 would show an output that was not stored.
    int16_t place = -9;
    EXPECT_EQ(VORN_mtGetCandPos(control, result, index, &place), 0) << index;
    places.push_back(place);
  }
  EXPECT_EQ(places, (std::vector<int16_t>{1, 3, 2, 0, 0, 3})) << "equal weights stay in list order";
  EXPECT_EQ(VORN_mtGetCandPos(control, result, -1, nullptr), 0);
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
}

// Goes through the refusals in reading a candidate: wrong handles, then an index outside the list,
// then a definition number outside 0 to 3. As in DefinitionErrors, one shared value of 99 shows
// that none of the failing calls stores a number.
TEST_F(ComparisonDetailTest, CandidateErrors) {
  ASSERT_EQ(load(kSwappedNameRules), 0) << console.text();
  VORN_CandidateList *list = makeList(22, {person("ANN", "LEE"), person("BOB", "")});
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  int16_t value = 99;
  EXPECT_EQ(VORN_mtGetCandPos(nullptr, result, 1, &value), kMtBadControl);
  EXPECT_EQ(VORN_mtGetCompare(nullptr, result, 1, 0, &value, &value), kMtBadControl);
  EXPECT_EQ(VORN_mtGetCandPos(control, nullptr, 1, &value), kMtBadResult);
  EXPECT_EQ(VORN_mtGetCompare(control, nullptr, 1, 0, &value, &value), kMtBadResult);
  // With two candidates the valid indexes are 1, 2, -1 and -2. INT16_MIN matters because its
  // negation, 32768, does not fit in int16_t, so an index must not be turned positive in that type
  // before it is checked.
  for (int16_t index : {int16_t{3}, int16_t{-3}, int16_t{INT16_MIN}, int16_t{INT16_MAX}}) {
    EXPECT_EQ(VORN_mtGetCandPos(control, result, index, &value), kMtNoSuchCandidate) << index;
    EXPECT_EQ(VORN_mtGetCompare(control, result, index, 0, &value, &value), kMtNoSuchCandidate) << index;
  }
  // Index 0 belongs neither to the list order nor to the order of weight and has a code of its
  // own, apart from that for an index too large.
  EXPECT_EQ(VORN_mtGetCandPos(control, result, 0, &value), kMtBadRecordNumber);
  EXPECT_EQ(VORN_mtGetCompare(control, result, 0, 0, &value, &value), kMtBadRecordNumber);
  EXPECT_EQ(VORN_mtGetCompare(control, result, 1, -1, &value, &value), kMtNoSuchDefinition);
  EXPECT_EQ(VORN_mtGetCompare(control, result, 1, 4, &value, &value), kMtNoSuchDefinition);
  EXPECT_EQ(value, 99) << "nothing is stored after an error";
  EXPECT_EQ(VORN_mtGetCompare(control, result, 2, 3, nullptr, nullptr), 0) << "null outputs are not wanted";

  // VORN_mtEndMatch sets the caller's pointer to null, so the address is copied first to try the
  // old handle afterwards. The refusal must come from the state of the result, since the pointer
  // itself is not null.
  VORN_MatchResult *ended = result;
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
  EXPECT_EQ(VORN_mtGetCandPos(control, ended, 1, &value), kMtBadResult) << "an ended result";
  EXPECT_EQ(VORN_mtGetCompare(control, ended, 1, 0, &value, &value), kMtBadResult);

  VORN_CandidateList *empty = makeList(30, {});
  // Matching an empty list returns a code other than 0 but still hands out a result. Reading from
  // it repeats kMtNoCandidates for positive and negative indexes, and it has to be ended like any
  // other.
  ASSERT_EQ(VORN_mtMatch(control, rules, empty, &result), kMtNoCandidates);
  EXPECT_EQ(VORN_mtGetCandPos(control, result, 1, &value), kMtNoCandidates);
  EXPECT_EQ(VORN_mtGetCompare(control, result, -1, 0, &value, &value), kMtNoCandidates);
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
}

// Definitions are numbered in the order of their statements and applied in
// the order of their variables: here the LR comparison, written first,
// reads the side that the D_INT of an earlier variable decides.
TEST_F(ComparisonDetailTest, DefinitionsApplyInTheOrderOfTheirVariables) {
  // LR_CHAR is statement 0 and D_INT statement 1, but LLOW comes before LNAME among the variables,
  // so the D_INT runs first. Applied in statement order, the LR_CHAR would find no side decided
  // and give the middle weight 0 for the first candidate instead of 316.
  ASSERT_EQ(load("VAR LLOW 1 2 S\nVAR LHIGH 3 2 S\nVAR RLOW 5 2 S\nVAR RHIGH 7 2 S\n"
                 "VAR LNAME 9 4 S\nVAR RNAME 13 4 S\n"
                 "MATCH LR_CHAR FN LNAME RNAME .9 .1 BASED_PREV\n"
                 "MATCH D_INT HN LLOW LHIGH RLOW RHIGH .9 .1 ZERO_NUL\n"
                 "MATCH CHAR LN RNAME .8 .2\n"),
            0)
      << console.text();
  setCase({{"HN", "13"}, {"FN", "ELM"}, {"LN", "ELM"}});
  // The first record holds the ranges 10-20 on the left and 11-21 on the right. House number 13 is
  // odd, so the right range takes it and the LR_CHAR compares ELM with RNAME. The second record
  // has blank ranges, so no side is decided, although its names are the same.
  VORN_CandidateList *list = makeList(16, {"10201121OAK ELM ", "        OAK ELM "});
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  std::vector<std::vector<int16_t>> weights;
  for (int16_t k = 1; k <= 2; ++k) {
    std::vector<int16_t> candidate;
    for (int16_t d = 0; d < 3; ++d) {
      int16_t weight = 0;
      EXPECT_EQ(VORN_mtGetCompare(control, result, k, d, nullptr, &weight), 0);
      candidate.push_back(weight);
    }
    weights.push_back(candidate);
  }
  EXPECT_EQ(weights[0], (std::vector<int16_t>{316, 316, 200})) << "right side decided, RNAME agrees";
  EXPECT_EQ(weights[1], (std::vector<int16_t>{0, 0, 200})) << "no side: the middle weight";
  // The weight 0 could mean either a missing value or the middle weight, because (316 - 316) / 2
  // is 0 as well. The outcome is what tells the two apart.
  int16_t outcome = 0;
  EXPECT_EQ(VORN_mtGetCompare(control, result, 2, 0, &outcome, nullptr), 0);
  EXPECT_EQ(outcome, VORN_MT_OUTCOME_PARTIAL) << "an undecided side is no missing value";
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
}

// Both definitions read the same ITEMS array but cut their key fields differently: 12 characters
// make three items of 4 for AR and two items of 6 for LN. The split therefore has to belong to the
// definition and not to the array, or the second statement would disturb the first.
TEST_F(ComparisonDetailTest, AnArrayComparedWithTwoKeyFieldsReadsTheItemsOfEach) {
  ASSERT_EQ(load("ARRAY_ADJ ITEMS 1 4 3 S\nMATCH ARRAY CHAR AR 3 ITEMS .9 .1\nMATCH ARRAY CHAR LN 2 ITEMS .9 .1\n"), 0)
      << console.text();
  setCase({{"AR", "OAK ELM ASH "}, {"LN", "FIR   PINE  "}});
  VORN_CandidateList *list = makeList(12, {"OAK ELM ASH ", "PINEFIR     "});
  VORN_MatchResult *result = nullptr;
  ASSERT_EQ(VORN_mtMatch(control, rules, list, &result), 0);
  // Filled candidate by candidate, AR before LN. The second record holds PINE before FIR while the
  // case has FIR before PINE, and LN still agrees, because items are paired by value and not by
  // position.
  std::vector<int16_t> outcomes;
  for (int16_t k = 1; k <= 2; ++k) {
    for (int16_t d = 0; d < 2; ++d) {
      int16_t outcome = 0;
      EXPECT_EQ(VORN_mtGetCompare(control, result, k, d, &outcome, nullptr), 0);
      outcomes.push_back(outcome);
    }
  }
  EXPECT_EQ(outcomes, (std::vector<int16_t>{kAgree, kDisagree, kDisagree, kAgree}))
      << "AR in three items of 4, LN in two of 6: FIR and PINE, cut to the candidate's 4";
  EXPECT_EQ(VORN_mtEndMatch(control, &result), 0);
}

}  // namespace
}  // namespace vorn::testing
