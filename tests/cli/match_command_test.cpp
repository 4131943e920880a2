// vorn match: ranked candidates per case, and its errors.
#include <gtest/gtest.h>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Runs vorn match on small fixed-width files and checks the ranking, the exit status and the
// messages. SetUp writes a working dictionary, rules, cases and candidates; a test then replaces
// the one file it wants to spoil, or passes other arguments. The match helper names all four files
// and adds the extra options at the end. Bad file contents are expected to exit with 1, wrong
// usage with 2.
class MatchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    // The widths 10, 12 and 8 make a record of 30 characters, with the fields starting in columns
    // 1, 11 and 23. The VAR statements below give the same start columns and lengths, and the two
    // must be changed together.
    dir.write("person.dct", "FN c 10 s\nLN c 12 s\nBD n 8 z\n");
    dir.write("rules.txt",
              "VAR FNAME 1 10 S\nVAR LNAME 11 12 S\nVAR BDATE 23 8 Z\n"
              "MATCH UNCERT FN FNAME 0.9 0.1 700\nMATCH CHAR LN LNAME 0.9 0.05\n"
              "MATCH CHAR BD BDATE 0.95 0.01\nCUTOFF 500\n");
    // The second case is short: it is padded with blanks to the key's length.
    dir.write("cases.txt", "JOHN      SMITH       19800101\r\nMARY      JONES\n");
    // The last candidate has no birth date and is shorter than the key, like the second case.
    dir.write("candidates.txt",
              "JON       SMITH       19800101\nMARY      JONES       19751212\n"
              "JOHN      SMYTH       19800102\nMARIE     JONES\n");
  }

  VornRun match(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"match",        "rules.txt",      "--dict", "person.dct",
                                          "--case",       "cases.txt",      "--candidates",
                                          "candidates.txt"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runVorn(dir.path(), arguments);
  }

  TempDir dir;
};

TEST_F(MatchCommandTest, RanksEveryCandidateOfEachCase) {
  VornRun run = match();
  ASSERT_EQ(run.status, 0) << run.err;
  // The columns are case, rank, candidate number, weight, status and the candidate's text. Full
  // agreement weighs 316, 416 and 656 for FN, LN and BD, disagreement -316, -324 and -430, and a
  // missing date the middle, 113. So JOHN SMYTH gets 316 - 324 - 430 = -438, and MARY JONES
  // without a date 316 + 416 + 113 = 845. Candidates 1 and 3 tie at -527 in the second case and
  // keep their file order.
  EXPECT_EQ(run.out,
            "1\t1\t1\t1151\tlink\tJON       SMITH       19800101\n"
            "1\t2\t3\t-438\tbelow\tJOHN      SMYTH       19800102\n"
            "1\t3\t4\t-527\tbelow\tMARIE     JONES\n"
            "1\t4\t2\t-1070\tbelow\tMARY      JONES       19751212\n"
            "2\t1\t2\t845\tlink\tMARY      JONES       19751212\n"
            "2\t2\t4\t228\tbelow\tMARIE     JONES\n"
            "2\t3\t1\t-527\tbelow\tJON       SMITH       19800101\n"
            "2\t4\t3\t-527\tbelow\tJOHN      SMYTH       19800102\n");
}

TEST_F(MatchCommandTest, TopKeepsTheBestAndWritesTheOutputFile) {
  VornRun run = match({"--top", "1", "-o", "ranked.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // With -o the ranking goes to the file and nothing is left on standard output.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readFile(dir.file("ranked.txt")),
            "1\t1\t1\t1151\tlink\tJON       SMITH       19800101\n"
            "2\t1\t2\t845\tlink\tMARY      JONES       19751212\n");
}

TEST_F(MatchCommandTest, EitherFileFromStandardInputButNotBoth) {
  std::string expected = match({"--top", "1"}).out;
  // Without this check, two runs that print nothing would pass as equal.
  ASSERT_NE(expected, "");
  std::vector<std::string> arguments = {"match", "rules.txt", "--dict", "person.dct", "--top", "1"};
  std::vector<std::string> fromCases = arguments, fromCandidates = arguments, fromBoth = arguments;
  fromCases.insert(fromCases.end(), {"--case", "-", "--candidates", "candidates.txt"});
  fromCandidates.insert(fromCandidates.end(), {"--case", "cases.txt", "--candidates", "-"});
  fromBoth.insert(fromBoth.end(), {"--case", "-", "--candidates", "-"});
  // The third argument becomes the child's standard input, so the same bytes arrive as from the
  // named file and the ranking must not change.
  VornRun run = runVorn(dir.path(), fromCases, readFile(dir.file("cases.txt")));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  run = runVorn(dir.path(), fromCandidates, readFile(dir.file("candidates.txt")));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  run = runVorn(dir.path(), fromBoth, readFile(dir.file("cases.txt")));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--case and --candidates cannot both be standard input"), std::string::npos) << run.err;
}

TEST_F(MatchCommandTest, RulesErrorsNameTheLineAndTheLibraryText) {
  // The dictionary has no field QQ, so the second line is at fault. Two messages are expected: one
  // for the line, and a closing one that names the rules file.
  dir.write("rules.txt", "VAR FNAME 1 10 S\nMATCH CHAR QQ FNAME 0.9 0.1\n");
  VornRun run = match();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("*** LINE 2 *** Match key field undefined"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("vorn: rules.txt: the rules do not load: Critical syntax errors have occurred (code 3)"),
            std::string::npos)
      << run.err;
}

// BDATE starts in column 29 and is 8 long, so it ends in 29 + 8 - 1 = 36, past the 30 characters
// of the record. Rules without a MATCH statement are refused even if they hold a CUTOFF.
TEST_F(MatchCommandTest, RulesThatCannotScore) {
  struct Case {
    std::string rules, message;
  } cases[] = {
      {"VAR FNAME 1 10 S\nVAR BDATE 29 8 Z\nMATCH CHAR FN FNAME 0.9 0.1\nMATCH CHAR BD BDATE 0.95 0.01\n",
       "vorn: rules.txt: VAR BDATE (columns 29 to 36) is past the end of the record, which has 30 characters as "
       "the dictionary person describes it"},
      {"; nothing yet\nCUTOFF 500\n", "vorn: rules.txt: the rules have no MATCH statement"},
      {"", "vorn: rules.txt: the rules have no MATCH statement"},
  };
  for (const Case &c : cases) {
    dir.write("rules.txt", c.rules);
    VornRun run = match();
    EXPECT_EQ(run.status, 1) << c.rules;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // No part of a ranking may be printed before the rules are refused.
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(MatchCommandTest, BadDictionaryIsBadInput) {
  dir.write("person.dct", "FN x 10 s\n");
  VornRun run = match();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("person.dct: the dictionary does not load: Match key dictionary entry invalid (code 4)"),
            std::string::npos)
      << run.err;
}

TEST_F(MatchCommandTest, UsageErrorsExitWithTwo) {
  // The first list spells out its type because the loop takes the element type from it; the bare
  // braces after it could not supply one. The empty pair of braces is a call without any
  // arguments.
  for (const std::vector<std::string> &arguments :
       {std::vector<std::string>{"match", "rules.txt"}, {"match", "missing.txt", "--dict", "person.dct"},
        {"frobnicate"}, {}}) {
    VornRun run = runVorn(dir.path(), arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the program's name.
    EXPECT_EQ(run.err.rfind("vorn: ", 0), 0u) << run.err;
  }
  VornRun help = runVorn(dir.path(), {"match", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--candidates"), std::string::npos);
}

}  // namespace
}  // namespace vorn::testing
