// Training's pieces that need no files of records: the random pairs within
// one file, and the trained rules text (where each type's m and u stand,
// the CUTOFF, the numbers the rules language reads), loaded back by the
// library.
#include <gtest/gtest.h>

#include <map>

#include "pipeline/host/error.h"
#include "pipeline/train/pair_sample.h"
#include "pipeline/train/trained_rules.h"
#include "support/temp_dir.h"

namespace vorn::pipeline {
namespace {

// Each seed gives its own sample, and the counts are summed over the seeds to see whether some
// pairs are favoured.
TEST(PairSampleTest, PairsWithinOneFileAreOfTwoRecordsAndUniform) {
  const long records = 30;  // 435 pairs, 400 drawn with each of 100 seeds: about 92 each
  std::map<std::pair<uint32_t, uint32_t>, long> drawn;
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    // 400 is less than the 435 possible pairs, so the sample has to be drawn and everyPair must
    // stay false.
    PairSample sample = samplePairs(records, records, 400, seed, true);
    ASSERT_FALSE(sample.everyPair);
    ASSERT_EQ(sample.pairs.size(), 400u);
    for (const RecordPair &pair : sample.pairs) {
      // The strict order rules out a record paired with itself and gives a pair one spelling, so
      // (3,7) and (7,3) cannot be counted apart in the map.
      ASSERT_LT(pair.first, pair.second);
      ASSERT_LE(pair.second, records);
      ++drawn[{pair.first, pair.second}];
    }
  }
  // 30 * 29 / 2 = 435, so no possible pair was left out over all the seeds.
  ASSERT_EQ(drawn.size(), 435u);
  for (const auto &[pair, count] : drawn) {
    // The bounds lie more than 40 away from the expected 92 on both sides: wide enough for chance,
    // narrow enough to catch a pair that is neglected or preferred.
    EXPECT_GT(count, 50) << pair.first << "," << pair.second;
    EXPECT_LT(count, 140) << pair.first << "," << pair.second;
  }
  // Six records have 6 * 5 / 2 = 15 pairs, exactly the number asked for. That already counts as
  // every pair, and the list then runs in order from the first pair to the last.
  PairSample every = samplePairs(6, 6, 15, 11, true);
  EXPECT_TRUE(every.everyPair);
  EXPECT_EQ(every.pairs.size(), 15u);
  EXPECT_EQ(every.pairs.front(), (RecordPair{1, 2}));
  EXPECT_EQ(every.pairs.back(), (RecordPair{5, 6}));
}

TEST(TrainedRulesTest, MAndUAreFoundWhereEachTypePlacesThem) {
  struct Case {
    const char *line;
    const char *m;
    const char *u;
  };
  // The cases put other words and numbers around m and u: a varying number of fields before them,
  // the 3 of ARRAY ahead of them, a parameter such as 700 after them, and a number inside a
  // comment.
  for (const Case &statement : {
           Case{"MATCH CHAR FN FIRST 0.9 0.1", "0.9", "0.1"},
           Case{"  match\tUNCERT LN LAST .8 .01 700 ; a comment 0.5", ".8", ".01"},
           Case{"RMATCH CHAR FN FIRST 0.7 0.2", "0.7", "0.2"},
           Case{"MATCH LR_CHAR HN FROM TO 0.6 0.3 EITHER", "0.6", "0.3"},
           Case{"MATCH D_INT HN A B C D 0.5 0.4 ZERO_VAL", "0.5", "0.4"},
           Case{"MATCH DISTANCE XA YA XV YV 0.85 0.15 3", "0.85", "0.15"},
           Case{"MATCH ARRAY CHAR NM 3 NAMES 0.95 0.05", "0.95", "0.05"},
           Case{"MATCH NUMBER AG AGE 0.75 0.25", "0.75", "0.25"},
       }) {
    std::string text = std::string("; rules\n") + statement.line + "\r\n";
    RulesStatements found = scanRules("x.rules", text);
    ASSERT_EQ(found.matches.size(), 1u) << statement.line;
    const RulesStatements::Probabilities &match = found.matches[0];
    std::string line = statement.line;
    EXPECT_EQ(match.line, 1u);
    // The offsets count from the start of the statement's own line, not of the text, so they are
    // applied to the line alone.
    EXPECT_EQ(line.substr(match.m.at, match.m.length), statement.m) << statement.line;
    EXPECT_EQ(line.substr(match.u.at, match.u.length), statement.u) << statement.line;
  }
  // missingHalf is set unless the rules carry the missing_weight neutral statement.
  EXPECT_TRUE(scanRules("x.rules", "MATCH CHAR FN FIRST 0.9 0.1\n").missingHalf);
  EXPECT_FALSE(scanRules("x.rules", "missing_weight neutral\nMATCH CHAR FN FIRST 0.9 0.1\n").missingHalf);
  // A statement that ends before its m and u is refused.
  EXPECT_THROW(scanRules("x.rules", "MATCH UNCERT FN\n"), Error);
}

TEST(TrainedRulesTest, NumbersAreDigitsAndAPointOnly) {
  EXPECT_EQ(rulesNumber(0.85), "0.85");
  // Default stream formatting would write 1e-06 here; the result must have no exponent.
  EXPECT_EQ(rulesNumber(0.000001), "0.000001");
  // Six significant digits are kept, counted after the leading zeros: 123456789 becomes 123457.
  EXPECT_EQ(rulesNumber(0.0000123456789), "0.0000123457");
  EXPECT_EQ(rulesNumber(0.999999), "0.999999");
  EXPECT_EQ(rulesNumber(0.5), "0.5");
}

TEST(TrainedRulesTest, TheTextKeepsAllButTheTrainedNumbers) {
  std::string text =
      "; weights\nVAR FIRST 1 10 S\nVAR LAST 11 10 S\n"
      "MATCH CHAR FN FIRST 0.9 0.1 ; first names\nMATCH UNCERT LN LAST 0.8 0.01 700\nCUTOFF 1500 ; links\n";
  // The second u, 0.4, is greater than its m, 0.3, on purpose; the values object is not const
  // because trainedRulesText corrects it in place.
  TrainedValues values{{0.95, 0.3}, {0.0012345, 0.4}, 420, 0.1};
  std::string trained = trainedRulesText("x.rules", text, values);
  EXPECT_EQ(trained,
            "; weights\nVAR FIRST 1 10 S\nVAR LAST 11 10 S\n"
            "MATCH CHAR FN FIRST 0.95 0.0012345 ; first names\nMATCH UNCERT LN LAST 0.3 0.3 700\nCUTOFF 420 ; links\n");
  EXPECT_DOUBLE_EQ(values.u[1], 0.3) << "u is lowered to m, as the rules language asks";
  // A negative cutoff is written as 0. The text has neither a CUTOFF nor a final line end, so both
  // are added.
  TrainedValues negative{{0.9}, {0.1}, -40, 0.1};
  EXPECT_EQ(trainedRulesText("x.rules", "MATCH CHAR FN FIRST 0.9 0.1", negative),
            "MATCH CHAR FN FIRST 0.9 0.1\nCUTOFF 0\n");
  // Two pairs of values for a single MATCH statement do not fit, and nothing is written for them.
  TrainedValues two{{0.9, 0.9}, {0.1, 0.1}, 1, 0.1};
  EXPECT_THROW(trainedRulesText("x.rules", "MATCH CHAR FN FIRST 0.9 0.1\n", two), Error);
  TrainedValues one{{0.123456}, {0.0123456}, 1, 0.1};
  // The line has 29 + 220 = 249 characters. The new numbers are 5 and 6 characters longer than the
  // old ones, which makes 260, and a line grown that far is refused.
  std::string longLine = "MATCH CHAR FN FIRST 0.9 0.1 ;" + std::string(220, '-') + "\n";
  EXPECT_THROW(trainedRulesText("x.rules", longLine, one), Error);
}

TEST(TrainedRulesTest, TheTrainedTextIsLoadedBackWithItsValues) {
  testing::TempDir dir;
  LinkConfig config;
  // FN and LN, the fields the MATCH statements use, are defined here for the load.
  config.dictionary = dir.write("case.dct", "FN C 10 S\nLN C 10 S\n");
  std::string text = "VAR FIRST 1 10 S\nVAR LAST 11 10 S\nMATCH CHAR FN FIRST 0.9 0.1\nMATCH CHAR LN LAST 0.8 0.2\n";
  TrainedValues values{{0.97, 0.6}, {0.02, 0.05}, 300, 0.1};
  std::string trained = trainedRulesText("x.rules", text, values);
  EXPECT_NO_THROW(checkTrainedRules(config, "x.rules", trained, values));
  // The text still says 0.6 for the second m, so expecting 0.7 must be noticed when the loaded
  // rules are compared.
  TrainedValues other = values;
  other.m[1] = 0.7;
  EXPECT_THROW(checkTrainedRules(config, "x.rules", trained, other), Error);
  // The added statement uses XX, which the dictionary lacks, and is a third MATCH where values
  // holds two.
  EXPECT_THROW(checkTrainedRules(config, "x.rules", trained + "MATCH CHAR XX LAST 0.9 0.1\n", values), Error);
}

}  // namespace
}  // namespace vorn::pipeline
