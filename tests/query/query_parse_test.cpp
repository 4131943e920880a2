// Parsing queries: tokens, precedence, binding to sequences, and errors.
#include <gtest/gtest.h>

#include <string>

#include "index/query/program.h"
#include "query_fixture.h"
#include "support/fault_injection.h"

namespace vorn::testing {
namespace {

using QueryParse = IndexTest;
using QueryParseMemory = QueryTest;

// The expected programs are in postfix order. & binds tighter than / and $, which share a level
// and go left to right, and adjacent terms are joined by &.
TEST_F(QueryParse, PrecedenceAndAdjacentTerms) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  struct Case {
    const char *query, *program;
  } cases[] = {
      {"SMITH JONES", "SMITH JONES &"},      {"A / B & C", "A B C & /"},   {"A $ B / C", "A B $ C /"},
      {"#A & B", "A # B &"},                 {"##A", "A # #"},             {"A | !B", "A B # /"},
      {"(A / B) & C", "A B / C &"},          {"A & (B $ C) & D", "A B C $ & D &"},
      {"\"NEW YORK\" (X)", ""},              {"  A  ", "A"},               {"", ""},
      {"A/B", "A B /"},                      {"\"A&B\"", "A&B"},
  };
  for (const Case &c : cases) {
    int16_t code = VORN_dbParse(index, c.query, 0, nullptr);
    // An empty program beside a query that is not empty marks a case that must be refused, such as
    // a term directly followed by a parenthesis. The empty query itself is valid and goes on to
    // the checks below.
    if (c.program[0] == '\0' && c.query[0] != '\0') {
      EXPECT_NE(code, 0) << c.query;
      continue;
    }
    EXPECT_EQ(code, 0) << c.query;
    EXPECT_EQ(programText(index), c.program) << c.query;
  }
  EXPECT_EQ(VORN_dbParse(nullptr, "A", 0, nullptr), -1);
}

// A + on the first part gives P, on the second S, and on both the same flag as a ?. The marks are
// taken out of the key, even inside quotes: "A+B" is looked up as AB.
TEST_F(QueryParse, TermFlags) {
  VORN_Index *index = open("NAMES");
  ASSERT_NE(index, nullptr);
  struct Case {
    const char *query, *text;
    char flag;
  } cases[] = {
      {"SMITH", "SMITH", ' '},       {"SMITH?", "SMITH", '?'},           {"SMITH+", "SMITH", 'P'},
      {"SMITH\\JOHN+", "SMITH\\JOHN", 'S'}, {"SM+ITH\\JOHN+", "SMITH\\JOHN", '?'}, {"SMITH\\", "SMITH\\", '\\'},
      {"SMITH\\JOHN", "SMITH\\JOHN", '\\'}, {"\"SMITH JOHN\"?", "SMITH JOHN", '?'}, {"\"A+B\"", "AB", 'P'},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(VORN_dbParse(index, c.query, 0, nullptr), 0) << c.query;
    // The sequence holds no keys, and the term as written is the first item of its program.
    const ProgramItem &item = index->segments->program[0];
    EXPECT_STREQ(item.key, c.text) << c.query;
    EXPECT_EQ(item.flag, c.flag) << c.query;
  }
}

// The code is a position in the text, counted from 1, or 0 when the query parses.
TEST_F(QueryParse, ErrorsGiveTheirPositions) {
  VORN_Index *index = open("NAMES");
  VORN_Index *city = open("CITY");
  ASSERT_NE(index, nullptr);
  ASSERT_NE(city, nullptr);
  std::string longest(79, 'L');
  std::string tooLong(80, 'L');
  std::string tokens;  // 98 tokens
  // Each round adds two tokens and four characters, so the 98 tokens fill 196 characters. One more
  // A is accepted; the longer endings are refused just behind it, at 198 and 200.
  for (int n = 0; n < 49; ++n) tokens += "A & ";
  // Thirteen nested parentheses are accepted; with one more around them, the error is at position
  // 14, the fourteenth opening one.
  std::string deep = std::string(13, '(') + "A" + std::string(13, ')');
  struct Case {
    std::string query;
    int16_t code;
  } cases[] = {
      {"A &", 3},           {"& A", 1},         {"A )", 3},        {"(A", 1},       {")", 1},
      {"A (B)", 3},         {"A = B", 1},       {"NAMES = B", 0},  {"# = A", 3},    {"A # B", 3},
      {"(A) B", 5},         {"A B =", 5},       {"\"OPEN", 5},     {longest, 0},    {tooLong, 79},
      {tokens + "A", 0},    {tokens + "A B", 198}, {tokens + "A & A", 200}, {deep, 0}, {"(" + deep + ")", 14},
      {"PLACES = A", 1},    {"city = (A / B) / #C", 0},
  };
  // PLACES is not opened in this test, so its name is refused at position 1, while city in small
  // letters finds CITY.
  for (const Case &c : cases) EXPECT_EQ(VORN_dbParse(index, c.query.c_str(), 0, nullptr), c.code) << c.query;
  // This relies on the last case in the table being a valid one; a case added after it must parse
  // too.
  EXPECT_EQ(VORN_dbList(index), 0) << "the last query parsed";
  EXPECT_EQ(VORN_dbParse(index, "A &", 0, nullptr), 3);
  EXPECT_EQ(VORN_dbList(index), -2) << "a failed parse leaves no program";
  EXPECT_EQ(VORN_dbReturnQueryResult(index), nullptr);
}

TEST_F(QueryParse, NamesBindTermsAndGroups) {
  VORN_Index *names = open("NAMES");
  VORN_Index *city = open("CITY");
  VORN_Index *places = open("PLACES");
  ASSERT_NE(names, nullptr);
  ASSERT_NE(city, nullptr);
  ASSERT_NE(places, nullptr);
  // A name binds only the term or group right after it, so SMITH goes back to the sequence of the
  // handle.
  ASSERT_EQ(VORN_dbParse(names, "CITY = BOSTON / SMITH", 0, nullptr), 0);
  ProgramItem *program = names->segments->program;
  EXPECT_EQ(programText(names), "BOSTON SMITH /");
  EXPECT_EQ(program[0].index, city);
  EXPECT_EQ(program[1].index, names);
  // The inner name wins inside its group: A belongs to CITY, B and C to PLACES, and D, outside the
  // parentheses, to NAMES.
  ASSERT_EQ(VORN_dbParse(names, "city = (A / places = (B C)) / D", 0, nullptr), 0);
  // The program is fetched again because the pointer above was taken after the first parse.
  program = names->segments->program;
  EXPECT_EQ(programText(names), "A B C & / D /");
  EXPECT_EQ(program[0].index, city);
  EXPECT_EQ(program[1].index, places);
  EXPECT_EQ(program[2].index, places);
  // Items 3 and 4 are the operators & and /, so D is at 5.
  EXPECT_EQ(program[5].index, names);
}

TEST_F(QueryParseMemory, RunningOutLeavesNoProgram) {
  sweepFuzzyProgram([](VORN_Index *index) { return VORN_dbParse(index, "SMITH\\ / SMITH+", 0, nullptr); });
}

}  // namespace
}  // namespace vorn::testing
