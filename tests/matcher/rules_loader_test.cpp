// Loading rules files: every statement compiled into variables and
// definitions, weights from m and u, each problem with its message on the
// console and in the message file, and the load's codes.
#include <string>
#include <vector>

#include "matcher/codes.h"
#include "matcher_fixture.h"
#include "support/fault_injection.h"

namespace vorn::testing {
namespace {

using RulesLoadTest = MatcherTest;

// The full text expected for one problem. The line is quoted with its own newline and another
// follows, so a blank line ends the message; a line quoted without its newline, as when it was
// cut, leaves no blank line.
std::string problem(int line, const std::string &text, const std::string &lineText) {
  std::string message = "*** ERROR *** *** LINE ";
  message += std::to_string(line);
  return message + " *** " + text + "\n    " + lineText + "\n";
}

// The agreement weight is 100 * log2(m / u) and the disagreement weight 100 * log2((1 - m) / (1 -
// u)), both with the fraction dropped towards zero. For .8 and .1 these are 300 and -216.99, kept
// as -216, and the middle is (300 - 216) / 2 = 42.
TEST_F(RulesLoadTest, WeightsFromProbabilities) {
  // The probabilities are kept as text because they are pasted into the rules file, which also
  // tries spellings with and without a leading zero.
  struct Weights {
    const char *m;
    const char *u;
    int16_t agreement, disagreement, middle;
  };
  const std::vector<Weights> cases = {
      {".9", ".1", 316, -316, 0},   {"0.5", "0.5", 0, 0, 0},   {".99", ".01", 662, -662, 0},
      {".8", ".1", 300, -216, 42}, {".5", ".25", 100, -58, 21},
  };
  for (const Weights &c : cases) {
    ASSERT_EQ(load(std::string("VAR NAME 1 10 S\nMATCH CHAR FN NAME ") + c.m + " " + c.u + "\n"), 0) << console.text();
    const MatchDefinition &definition = rules->definitions[0];
    EXPECT_EQ(definition.agreement, c.agreement) << c.m << " " << c.u;
    EXPECT_EQ(definition.disagreement, c.disagreement) << c.m << " " << c.u;
    EXPECT_EQ(definition.middle, c.middle) << c.m << " " << c.u;
  }
}

// One file holds the statements together, so the indexes below follow from their order. Variables
// count from 0 as Name, LOW, HIGH, COUNT, LIST, ROW, XC, YC, and definitions follow the MATCH and
// RMATCH lines. Columns are written from 1 and stored from 0.
TEST_F(RulesLoadTest, CompilesEveryStatement) {
  ASSERT_EQ(load("; a rules file with every statement\n"
                 "var Name 1 10 s ; lower-case keyword\n"
                 "VAR LOW 11 2 Z\n"
                 "VAR HIGH 13 2 S\n"
                 "VAR COUNT 15 1 S\n"
                 "ARRAY_SEP LIST 3 S COUNT\n"
                 "ARRAY_ITEM 1 20 4\n"
                 "ARRAY_ITEM 3 30 4\n"
                 "ARRAY_ITEM 2 25 4\n"
                 "ARRAY_ADJ ROW 40 2 5 X\n"
                 "VAR XC 50 4 S\n"
                 "VAR YC 54 4 S\n"
                 "MATCH CHAR FN NAME .9 .1\n"
                 "VARTYPE name nofreq\n"
                 "MATCH PRORAT AG LOW .9 .1 3.5 7\n"
                 "RMATCH PREFIX LN HIGH .8 .2\n"
                 "MATCH ARRAY UNCERTAIN AR 3 LIST .9 .1 700\n"
                 "MATCH INTERVAL_PAR HN COUNT LOW .9 .1 ZERO_NUL\n"
                 "MATCH DISTANCE X1 Y1 XC YC .9 .1 5 ; p2 not taken\n"
                 "CUTOFF 250.5\n"),
            0)
      << console.text();
  EXPECT_EQ(console.text(), "");
  EXPECT_EQ(rules->variableCount, 8);
  EXPECT_EQ(rules->definitionCount, 6);
  EXPECT_EQ(rules->arrayCount, 2);
  float cutoff = 0;
  EXPECT_EQ(VORN_mtGetCutoff(rules, &cutoff), 0);
  EXPECT_FLOAT_EQ(cutoff, 250.5f);

  // The name keeps the spelling of its VAR line, although MATCH finds it as NAME and VARTYPE as
  // name. The missing-value type is stored in upper case.
  const MatchVariable &name = rules->variables[0];
  EXPECT_STREQ(name.name, "Name");
  EXPECT_EQ(name.begin, 0);
  EXPECT_EQ(name.length, 10);
  EXPECT_EQ(name.missingType, 'S');
  EXPECT_EQ(name.definition->frequency, 'N');

  // The count variable is held as the index of COUNT, which is 3. The items were given in the
  // order 1, 3, 2 but are stored by item number, so index 1 holds column 25 and index 2 column 30.
  const MatchVariable &list = rules->variables[4];
  EXPECT_EQ(list.isArray, 1);
  EXPECT_EQ(list.countVariable, 3);
  EXPECT_EQ(list.itemCount, 3);
  EXPECT_EQ(list.arrayNumber, 0);
  EXPECT_EQ(list.length, 4);
  EXPECT_EQ(list.items->candidateBegin[1], 24);
  EXPECT_EQ(list.items->candidateBegin[2], 29);
  // UNCERTAIN is accepted as a longer spelling of UNCERT. AR starts at 10 + 12 + 8 + 3 + 6 = 39 in
  // the case record, and its 12 characters divided among 3 items give 4 each.
  const MatchDefinition &array = *list.definition;
  EXPECT_EQ(array.type, kArray);
  EXPECT_EQ(array.elementType, kUncert);
  EXPECT_EQ(array.paramCount, 1);
  EXPECT_EQ(array.keyItemCount, 3);
  EXPECT_EQ(array.countPlace.begin, 14);
  EXPECT_EQ(array.keyOffset, 39);
  EXPECT_EQ(array.keyItemLength, 4);

  // ARRAY_ADJ places its items side by side: 5 items of 2 characters from column 40, so the fifth
  // begins at offset 47.
  const MatchVariable &row = rules->variables[5];
  EXPECT_EQ(row.arrayNumber, 1);
  EXPECT_EQ(row.items->candidateBegin[4], 39 + 4 * 2);

  // AG's own missing-value type comes from the dictionary, apart from the S, Z or other type of
  // the candidate's variable. The frequency flag is Y here because no VARTYPE names LOW.
  const MatchDefinition &prorat = *rules->variables[1].definition;
  EXPECT_EQ(prorat.paramCount, 2);
  EXPECT_FLOAT_EQ(prorat.param2, 7.0f);
  EXPECT_EQ(prorat.keyOffset, 30);
  EXPECT_EQ(prorat.keyMissingType, 'N');
  EXPECT_EQ(prorat.frequency, 'Y');
  EXPECT_EQ(rules->variables[2].definition->reverse, 1);
  // INTERVAL_PAR compares with two variables, and the definition hangs on the first, COUNT. The
  // second, LOW, is reached through the definition's variables at index 1.
  EXPECT_EQ(rules->variables[3].definition->mode, kZeroNul);
  EXPECT_EQ(rules->variables[3].definition->variables[1].begin, 10);
  // A single parameter was given, so the count is 1. The second key field, Y1, begins at 55, right
  // after the four characters of X1. The frequency flag is N although no VARTYPE names XC.
  const MatchDefinition &distance = *rules->variables[6].definition;
  EXPECT_EQ(distance.paramCount, 1);
  EXPECT_EQ(distance.keyOffset2, 55);
  EXPECT_EQ(distance.frequency, 'N');
}

// A line to put after the preamble, without its newline, and the messages it must cause, in the
// order they are reported.
struct Problem {
  const char *line;
  std::vector<std::string> messages;
};

// The lines before each problem line, which is line 6.
constexpr const char *kPreamble =
    "VAR NAME 1 10 S\n"
    "VAR LOW 11 2 S\n"
    "VAR HIGH 13 2 S\n"
    "MATCH PREFIX LN HIGH .8 .2\n"
    "ARRAY_ADJ LIST 20 4 3 S\n";

TEST_F(RulesLoadTest, EveryProblemIsReported) {
  // The operand counts in the messages include the statement's own word: MATCH CHAR FN NAME .9 has
  // 5 where 6 are required. A field's last column is what must fit, so 10 characters from 32760
  // end at 32769 and are refused. Some lines cause two messages, and the numbers too big for 32
  // bits must get the range message, not wrap round to an acceptable value.
  const std::vector<Problem> cases = {
      {"FOO X", {"Command not recognized"}},
      {"VAR A 1 10", {"Invalid number of operands for VAR"}},
      {"VAR 1A 1 10 S", {"Field name for VAR must begin with an alphabetic char"}},
      {"VAR A X 10 S", {"Begining column for VAR must be numeric"}},
      {"VAR A 1 1O S", {"Field length for VAR must be numeric"}},
      {"VAR A 1 10 Q", {"Missing value must be S, Z, N, X or 9"}},
      {"VAR name 1 10 S", {"Field has been previously defined"}},
      {"VAR A 0 10 S", {"Column number zero not valid"}},
      {"VAR A 32760 10 S", {"Field extends beyond column 32767"}},
      {"VAR ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456 1 10 S", {"Operand too large", "Invalid number of operands for VAR"}},
      {"MATCH CHAR FN NAME .9 .1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", {"Maximum number of operands exceeded"}},
      {"ARRAY_SEP B 3", {"Invalid number of operands for ARRAY_SEP"}},
      {"ARRAY_SEP B 3 SS", {"Single character missing value type required"}},
      {"ARRAY_SEP B 0 S", {"Number items zero not valid"}},
      {"ARRAY_SEP B 26 S", {"Number of items exceeds maximum of 25"}},
      {"ARRAY_SEP B 3 S NOPE", {"ARRAY COUNT variable not defined for ARRAY"}},
      {"ARRAY_SEP B 3 S 9X", {"ARRAY COUNT variable name for ARRAY_SEP must begin with an alphabetic char"}},
      {"ARRAY_ITEM 4 5 2", {"Item number greater than declared number on ARRAY_SEP"}},
      {"ARRAY_ITEM 0 5 2", {"Item number zero not valid"}},
      {"ARRAY_ITEM 1 5 2", {"ARRAY_ITEM line not preceeded by ARRAY_SEP line"}},
      {"ARRAY_ITEM 2 0 2", {"Column number zero not valid"}},
      {"ARRAY_ADJ C 1 4 3 S 123456789012345678901234567890AB",
       {"ARRAY COUNT variable name for ARRAY_ADJ longer than maximum length"}},
      {"ARRAY_ADJ C 1 4 X S", {"Number of items for ARRAY_ADJ must be numeric"}},
      {"VARTYPE NAME FREQ", {"VARTYPE must be NOFREQ"}},
      {"VARTYPE NOPE NOFREQ", {"Field must be previously defined for VARTYPE"}},
      {"VARTYPE NAME NOFREQ", {"Field must have a MATCH before VARTYPE"}},
      {"CUTOFF -5", {"Non-negative weight expected"}},
      {"CUTOFF 1 2", {"Incorrect number of operands for CUTOFF statement"}},
      {"MATCH char FN NAME .9 .1", {"Invalid MATCH variable type [char]"}},
      {"MATCH CHAR FN NAME .9", {"6 Operands are required for MATCH statement"}},
      {"MATCH D_INT HN NAME LOW HIGH .9 .1 ZERO_VAL", {"10 Operands are required for MATCH statement"}},
      {"MATCH CHAR FNX NAME .9 .1", {"Field abbreviation longer than maximum"}},
      {"MATCH CHAR ZZ NAME .9 .1", {"Match key field undefined"}},
      {"MATCH DISTANCE X1 ZZ LOW NAME .9 .1 5", {"Match key field (2) undefined"}},
      {"MATCH CHAR FN NOPE .9 .1", {"Candidate field name (1) undefined"}},
      {"MATCH LR_CHAR FN NAME NOPE .9 .1 EITHER", {"Candidate field name (2) undefined"}},
      {"MATCH CHAR LN HIGH .9 .1", {"Match key field LN is already compared with HIGH on line 4"}},
      {"RMATCH CHAR ln high .9 .1", {"Match key field ln is already compared with HIGH on line 4"}},
      {"MATCH CHAR FN NAME .9x .1", {"Invalid character in MPROB [.9x]"}},
      {"MATCH CHAR FN NAME .9 -.1", {"Invalid character in UPROB [-.1]"}},
      {"MATCH CHAR FN NAME 1 .1", {"MATCH probabilities must be between 0 and 1"}},
      {"MATCH CHAR FN NAME .9 0", {"MATCH probabilities must be between 0 and 1"}},
      {"MATCH CHAR FN NAME .5 .6", {"UPROB greater than MPROB"}},
      {"MATCH UNCERT FN NAME .9 .1 900.5", {"PARAM must be between 0 and 900 for UNCERT fields"}},
      {"MATCH DELTA AG LOW .9 .1 50 101", {"PARAM must be beween 0 and 100 percent for DELTA_PERCENT fields"}},
      {"MATCH PRORAT AG LOW .9 .1 -1", {"PARAM must be greater than 0"}},
      {"MATCH LR_CHAR FN NAME LOW .9 .1 LEFT", {"MODE must be BASED_PREV or EITHER for LR fields"}},
      {"MATCH INTERVAL_NO HN LOW HIGH .9 .1 ZERO", {"MODE must be ZERO_VAL or ZERO_NUL for INTERVAL fields"}},
      {"MATCH ARRAY LR_CHAR AR 3 LIST .9 .1", {"Invalid ARRAY MATCH variable type [LR_CHAR]"}},
      {"MATCH ARRAY UNCERT AR 3 LIST .9 .1", {"9 Operands are required for MATCH statement"}},
      {"MATCH ARRAY CHAR AR X LIST .9 .1", {"nAItems must be numeric [X]"}},
      {"MATCH ARRAY CHAR AR 26 LIST .9 .1", {"nAItems must be between 1 and 25"}},
      {"MATCH ARRAY CHAR AR 3 NAME .9 .1", {"[B] Variable [NAME] for ARRAY MATCH is NOT defined as an ARRAY in dict"}},
      {"MATCH CHAR FN LIST .9 .1",
       {"[B] Variable [LIST] is an ARRAY variable in dictionary", "Cannot be used with match type other than ARRAY"}},
      {"RMATCH LR_CHAR FN NAME LOW .9 .1 EITHER", {"Invalid RMATCH (REVERSE MATCH) variable type [LR_CHAR]"}},
      // numbers beyond a record or a 32-bit count, and negative ones
      {"VAR A 2147483647 10 S", {"Field extends beyond column 32767"}},
      {"VAR A 1 2147483647 S", {"Field extends beyond column 32767"}},
      {"VAR A 99999999999999999999 99999999999999999999 S", {"Field extends beyond column 32767"}},
      {"VAR A -1 10 S", {"Begining column for VAR must be numeric"}},
      {"VAR A 1 -10 S", {"Field length for VAR must be numeric"}},
      {"ARRAY_SEP B 2147483648 S", {"Number of items exceeds maximum of 25"}},
      {"ARRAY_SEP B -3 S", {"Number items for ARRAY_SEP must be numeric"}},
      {"ARRAY_ITEM 2147483647 5 2", {"Item number greater than declared number on ARRAY_SEP"}},
      {"ARRAY_ITEM -1 5 2", {"Item number for ARRAY_ITEM must be numeric"}},
      {"ARRAY_ADJ C 1 2147483647 25 S", {"Field extends beyond column 32767"}},
      {"ARRAY_ADJ C 2147483647 1 1 S", {"Field extends beyond column 32767"}},
      {"ARRAY_ADJ C 1 2 2147483647 S", {"Number of items exceeds maximum of 25"}},
      {"ARRAY_ADJ C 1 2 -3 S", {"Number of items for ARRAY_ADJ must be numeric"}},
      {"MATCH ARRAY CHAR AR 2147483648 LIST .9 .1", {"nAItems must be between 1 and 25"}},
      {"MATCH UNCERT FN NAME .9 .1 99999999999999999999", {"PARAM must be between 0 and 900 for UNCERT fields"}},
      {"MATCH DELTA AG LOW .9 .1 50 -99999999999999999999",
       {"PARAM must be beween 0 and 100 percent for DELTA_PERCENT fields"}},
      {"CUTOFF -99999999999999999999", {"Non-negative weight expected"}},
      {"MISSING_WEIGHT", {"Invalid number of operands for MISSING_WEIGHT"}},
      {"MISSING_WEIGHT HALF NEUTRAL", {"Invalid number of operands for MISSING_WEIGHT"}},
      {"MISSING_WEIGHT ZERO", {"MISSING_WEIGHT must be HALF or NEUTRAL"}},
  };
  for (const Problem &c : cases) {
    // The console gathers text across loads, so it is emptied to leave only this line's messages.
    console.clear();
    EXPECT_EQ(load(std::string(kPreamble) + c.line + "\n"), kMtSyntaxErrors) << c.line;
    // One bad line is enough to withhold the rules, even though the five lines before it are
    // valid.
    EXPECT_EQ(rules, nullptr);
    std::string expected;
    // Each message is a complete block that quotes the line again. Comparing the whole text also
    // shows that no further message was caused by the same line.
    for (const std::string &message : c.messages) expected += problem(6, message, std::string(c.line) + "\n");
    EXPECT_EQ(console.text(), expected) << c.line;
  }
}

// Values on the limits pass: u may equal m, and 900 is allowed for UNCERT. The check for
// duplicates looks at the pair of key field and variable, so HIGH can be compared with FN after
// LN. INT_TO_INT takes a mode word that the INTERVAL types would refuse, and MISSING_WEIGHT and
// its values are read in either case.
TEST_F(RulesLoadTest, AcceptedEdgesOfTheChecks) {
  const std::vector<const char *> lines = {
      "MATCH CHAR FN NAME .5 .5",               "MATCH UNCERT FN NAME .9 .1 900",
      "RMATCH CHAR FN NAME .9 .1",              "MATCH NUMBER AG LOW .9 .1",
      "MATCH DOUBLE HN NAME LOW HIGH LOW .9 .1 ZERO_VAL", "MATCH INT_TO_INT X1 Y1 LOW HIGH .9 .1 ANYTHING",
      "MATCH ARRAY DATE8 AR 3 LIST .9 .1 2 ; element with p1",
      "MATCH CHAR FN HIGH .9 .1 ; HIGH is compared with LN too",
      "missing_weight neutral",
      "MISSING_WEIGHT Half",
  };
  for (const char *line : lines) {
    console.clear();
    EXPECT_EQ(load(std::string(kPreamble) + line + "\n"), 0) << line << "\n" << console.text();
  }
}

TEST_F(RulesLoadTest, CommentsAndBlankLinesCountForLineNumbers) {
  EXPECT_EQ(load("; only a comment\n\n  \t \nVAR NAME 1 10 S ; fine\n\tfoo\n"), kMtSyntaxErrors);
  EXPECT_EQ(console.text(), problem(5, "Command not recognized", "\tfoo\n"));
}

// What counts is the line in the file, not the statement: a comment between ARRAY_SEP and
// ARRAY_ITEM 1 is enough to part them. Item 2 may follow item 1, since only the first item is tied
// to the ARRAY_SEP line.
TEST_F(RulesLoadTest, ArrayItemOneComesOnTheLineAfterItsArraySep) {
  EXPECT_EQ(load("array_sep LIST 2 S\nARRAY_ITEM 1 20 4\nARRAY_ITEM 2 30 4\n"), 0) << console.text();
  EXPECT_EQ(load("ARRAY_SEP LIST 2 S\n; the items\nARRAY_ITEM 1 20 4\n"), kMtSyntaxErrors);
  EXPECT_EQ(console.text(), problem(3, "ARRAY_ITEM line not preceeded by ARRAY_SEP line", "ARRAY_ITEM 1 20 4\n"));
}

// The limit is 254 characters without the newline, and a comment counts towards it. The first line
// is padded from 17 characters to exactly 254 and passes; the second has 317 and fails, though its
// statement ends well before the limit.
TEST_F(RulesLoadTest, LongLinesAreReportedOnce) {
  std::string longComment = "VAR NAME 1 10 S ;" + std::string(300, 'c');
  std::string exact = "VAR OTHER 11 10 S" + std::string(254 - 17, ' ');
  std::string messages = dir.file("messages.txt");
  EXPECT_EQ(load(exact + "\n" + longComment + "\nFOO\n", messages.c_str()), kMtSyntaxErrors);
  std::string tooLong = problem(2, "Line longer than 254 characters", longComment.substr(0, 254));
  std::string unknown = problem(3, "Command not recognized", "FOO\n");
  EXPECT_EQ(readFile(messages), tooLong + unknown);
  // The quoted line alone nearly fills 255 characters, so the cut also removes the message's
  // newline and the next message follows directly. The message file keeps the full text.
  EXPECT_EQ(console.text(), tooLong.substr(0, 255) + unknown) << "the console's messages are cut at 255";
}

TEST_F(RulesLoadTest, AtMost24Variables) {
  std::string text;
  for (int v = 1; v <= 25; ++v) {
    std::string number = std::to_string(v);
    text += "VAR V";
    text += number + " " + number + " 1 S\n";
  }
  EXPECT_EQ(load(text), kMtSyntaxErrors);
  EXPECT_EQ(console.text(), problem(25, "Maximum number of variables exceeded", "VAR V25 25 1 S\n"));
}

// A second MISSING_WEIGHT is a problem even when it repeats the same value, and the message names
// the line of the first.
TEST_F(RulesLoadTest, MissingWeightIsGivenOnceAndAppliesToEveryDefinition) {
  EXPECT_EQ(load("VAR NAME 1 10 S\nMISSING_WEIGHT NEUTRAL\nMATCH CHAR FN NAME .8 .1\nMISSING_WEIGHT NEUTRAL\n"),
            kMtSyntaxErrors);
  EXPECT_EQ(console.text(),
            problem(4, "MISSING_WEIGHT already given on line 2", "MISSING_WEIGHT NEUTRAL\n"));

  // The probabilities .8 and .1 have a middle weight of 42, so HALF and NEUTRAL can be told apart;
  // with .9 and .1 both would give 0. The setting comes after the MATCH lines and must still reach
  // both definitions.
  const std::string text = "VAR NAME 1 10 S\nMATCH CHAR FN NAME .8 .1\nMATCH CHAR LN NAME .8 .1\n";
  for (const char *setting : {"", "MISSING_WEIGHT HALF\n", "MISSING_WEIGHT NEUTRAL\n"}) {
    ASSERT_EQ(load(text + setting), 0) << console.text();
    bool neutral = std::string(setting).find("NEUTRAL") != std::string::npos;
    EXPECT_EQ(rules->missingWeight, neutral ? kMissingNeutral : kMissingHalf);
    for (int d = 0; d < 2; ++d) {
      EXPECT_EQ(missingWeightOf(rules->definitions[d]), neutral ? 0 : 42) << setting << d;
    }
  }
}

// The definitions stay in one array in statement order, and those of one variable are also chained
// through next. FIRST owns 0 and 2, LAST owns 1 and 3. The chain is what lets one VARTYPE line
// mark both definitions of FIRST while those of LAST keep Y.
TEST_F(RulesLoadTest, AVariableMayBeComparedWithSeveralKeyFields) {
  ASSERT_EQ(load("VAR FIRST 1 10 S\nVAR LAST 11 12 S\n"
                 "MATCH CHAR FN FIRST .9 .1\n"
                 "MATCH CHAR LN LAST .9 .1\n"
                 "MATCH UNCERT LN FIRST .6 .2 700 ; swapped names\n"
                 "MATCH UNCERT FN LAST .6 .2 700\n"
                 "VARTYPE FIRST NOFREQ\n"),
            0)
      << console.text();
  ASSERT_EQ(rules->definitionCount, 4);
  const MatchDefinition *first = rules->variables[0].definition;
  ASSERT_EQ(first, &rules->definitions[0]);
  ASSERT_EQ(first->next, &rules->definitions[2]) << "a variable's definitions in statement order";
  EXPECT_EQ(first->next->next, nullptr);
  // Offset 10 is where LN starts, which shows that the second definition is the one comparing
  // FIRST with the last name.
  EXPECT_EQ(first->next->keyOffset, 10);
  EXPECT_EQ(rules->variables[1].definition, &rules->definitions[1]);
  EXPECT_EQ(rules->definitions[1].next, &rules->definitions[3]);
  EXPECT_EQ(first->frequency, 'N') << "VARTYPE marks every definition of the variable";
  EXPECT_EQ(first->next->frequency, 'N');
  EXPECT_EQ(rules->definitions[1].frequency, 'Y');
}

// A pair of key field and variable cannot be repeated, so 64 definitions need 64 different pairs:
// 8 key fields with each of V1 to V8. V9 is defined but left unused, which makes the 65th pair a
// new one that fails on the limit alone.
TEST_F(RulesLoadTest, AtMost64Definitions) {
  const char *keys[] = {"FN", "LN", "BD", "AG", "HN", "AR", "X1", "Y1"};
  std::string text;
  for (int v = 1; v <= 9; ++v) text += "VAR V" + std::to_string(v) + " " + std::to_string(v) + " 1 S\n";
  for (int d = 0; d < 64; ++d) {
    // The key field changes fastest: 0 gives FN with V1, 7 gives Y1 with V1, 8 gives FN with V2
    // and 63 gives Y1 with V8.
    text += std::string("MATCH CHAR ") + keys[d % 8] + " V" + std::to_string(d / 8 + 1) + " .9 .1\n";
  }
  ASSERT_EQ(load(text), 0) << console.text();
  EXPECT_EQ(rules->definitionCount, 64);
  EXPECT_EQ(load(text + "MATCH CHAR FN V9 .9 .1\n"), kMtSyntaxErrors);
  EXPECT_EQ(console.text(), problem(74, "Maximum number of MATCH statements exceeded", "MATCH CHAR FN V9 .9 .1\n"));
}

TEST_F(RulesLoadTest, MessagesAlsoGoToTheMessageFile) {
  std::string messages = dir.file("messages.txt");
  EXPECT_EQ(load("VAR NAME 1 10 S\nMATCH CHAR FN NAME 1 .1\nVAR NAME 1 2 S\n", messages.c_str()), kMtSyntaxErrors);
  EXPECT_EQ(readFile(messages), console.text());
  EXPECT_EQ(console.text(), problem(2, "MATCH probabilities must be between 0 and 1", "MATCH CHAR FN NAME 1 .1\n") +
                                problem(3, "Field has been previously defined", "VAR NAME 1 2 S\n"));
}

TEST_F(RulesLoadTest, LoadCodes) {
  // The pointer starts out as something other than null, so the check after the first failed load
  // shows that the load itself cleared it.
  VORN_MatchRules *other = reinterpret_cast<VORN_MatchRules *>(0x1);
  std::string good = dir.write("good.txt", "VAR NAME 1 10 S\nMATCH CHAR FN NAME .9 .1\n");
  EXPECT_EQ(VORN_mtLoad(nullptr, good.c_str(), "PERSON", nullptr, &other), kMtBadControl);
  EXPECT_EQ(other, nullptr);
  // An empty name for the message file does not cause the message file's code; the missing rules
  // file is what gets reported.
  EXPECT_EQ(VORN_mtLoad(control, dir.file("none.txt").c_str(), "PERSON", "", &other), kMtNoRulesFile);
  EXPECT_EQ(VORN_mtLoad(control, good.c_str(), "PERSON", dir.file("no/such/dir").c_str(), &other), kMtMessageFile);
  EXPECT_EQ(VORN_mtLoad(control, good.c_str(), "NOBODY", nullptr, &other), kMtInvalidMatchKey);
  EXPECT_EQ(VORN_mtLoad(control, good.c_str(), "PERSON", nullptr, nullptr), kMtBadRules);
  // The match key is found whatever the case of its name. These rules and the next ones are held
  // at the same time, each freed through its own pointer.
  ASSERT_EQ(VORN_mtLoad(control, good.c_str(), "person", nullptr, &other), 0);
  EXPECT_EQ(VORN_mtLoad(control, good.c_str(), "PERSON", nullptr, &rules), 0) << "two rules from one control";
  EXPECT_EQ(VORN_mtFreeRules(&other), 0);
  EXPECT_EQ(other, nullptr);
  // Freeing sets the caller's pointer to null, so a second free through it returns a code instead
  // of touching freed memory.
  EXPECT_EQ(VORN_mtFreeRules(&other), kMtBadRules);
  EXPECT_EQ(VORN_mtGetCutoff(rules, nullptr), 0);
  float cutoff = 0;
  EXPECT_EQ(VORN_mtGetCutoff(rules, &cutoff), 0);
  // Without a CUTOFF statement the cutoff is -1, a value no statement can set because CUTOFF
  // refuses negative numbers.
  EXPECT_FLOAT_EQ(cutoff, -1.0f);
  EXPECT_EQ(VORN_mtGetCutoff(nullptr, &cutoff), kMtBadRules);
}

// A read error must not pass for the end of the file. Here the VAR line alone would load without a
// problem, so stopping quietly after it would yield rules that lack their MATCH.
TEST_F(RulesLoadTest, ARulesFileThatCannotBeReadToItsEndIsNotLoaded) {
  VORN_MatchRules *loaded = nullptr;
  EXPECT_EQ(VORN_mtLoad(control, dir.path().c_str(), "PERSON", nullptr, &loaded), kMtNoRulesFile) << "a folder";
  std::string good = dir.write("good.txt", "VAR NAME 1 10 S\nMATCH CHAR FN NAME .9 .1\n");
  FaultyStreams streams;
  // Reads count from 0, so the first line is still delivered and the second one fails. The check
  // of open streams at the end shows that the failed load closed its file.
  streams.failFrom(StreamOp::kRead, 1);
  EXPECT_EQ(VORN_mtLoad(control, good.c_str(), "PERSON", nullptr, &loaded), kMtNoRulesFile) << "the second line";
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(streams.openStreams(), 0);
}

// Runs the same load under failing allocations, with a message file so that its handling is
// covered as well. A load may still succeed, and then its rules are freed here; otherwise it must
// report lack of memory and leave the pointer null.
TEST_F(RulesLoadTest, FailedAllocationsLeaveNothing) {
  std::string good = dir.write("good.txt", "VAR NAME 1 10 S\nMATCH CHAR FN NAME .9 .1\n");
  std::string messages = dir.file("messages.txt");
  sweepAllocationFailures([&](long) {
    VORN_MatchRules *loaded = nullptr;
    int32_t code = VORN_mtLoad(control, good.c_str(), "PERSON", messages.c_str(), &loaded);
    if (code == 0) {
      EXPECT_EQ(VORN_mtFreeRules(&loaded), 0);
    } else {
      EXPECT_EQ(code, kMtNoMemory);
      EXPECT_EQ(loaded, nullptr);
    }
  });
}

}  // namespace
}  // namespace vorn::testing
