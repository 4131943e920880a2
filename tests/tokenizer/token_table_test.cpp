// Token tables: inserting, appending and replacing tokens, renumbering,
// counting and releasing.
#include <string>

#include "tokenizer_fixture.h"

namespace vorn::testing {
namespace {

// Checks how tkInsertToken, tkGetN and tkFreeToken change and count the token tables of a control
// block. A test starts from the empty table 0 or fills it with tokenize, changes it, and reads the
// result back through table0. The position argument picks the operation: 0 or one past the end
// appends, a number within the table inserts before that token, and a negative number replaces the
// token it names.
class TokenTableTest : public TokenizerTest {
 protected:
  // No test expects 77, so a right number or position in the table shows that the insert set it
  // and did not keep the caller's.
  Token token(const char *value, int16_t line = 0) {
    Token t = {};
    copyTextInto(t.value, value);
    t.line = line;
    t.number = 77;
    t.positionInLine = 77;
    return t;
  }
  // Returns copies, so tokens read earlier stay as they were when a later insert changes the
  // table.
  std::vector<Token> table0() {
    int count = 0;
    EXPECT_EQ(tkGetN(block, 0, &count), 0);
    return std::vector<Token>(block->tables[0], block->tables[0] + count);
  }
};

TEST_F(TokenTableTest, AppendAtZeroOrOnePastTheEnd) {
  Token first = token("A");
  ASSERT_EQ(tkInsertToken(block, 0, 1, &first), 0);  // position n+1 of an empty table
  std::vector<Token> tokens = table0();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].number, 1);
  EXPECT_EQ(tokens[0].positionInLine, 1);
  EXPECT_EQ(tokens[0].line, 1);
  Token second = token("B");
  ASSERT_EQ(tkInsertToken(block, 0, 0, &second), 0);
  Token third = token("C", 4);
  ASSERT_EQ(tkInsertToken(block, 0, 3, &third), 0);
  tokens = table0();
  EXPECT_EQ(values(tokens), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(tokens[1].number, 2);
  EXPECT_EQ(tokens[1].line, 1);
  EXPECT_EQ(tokens[2].number, 3);
  EXPECT_EQ(tokens[2].positionInLine, 3);  // no renumbering on append
  EXPECT_EQ(tokens[2].line, 4);
}

TEST_F(TokenTableTest, InsertBeforeRenumbersAndFitsTheLine) {
  tokenize("AA BB\nCC DD");
  Token keepsLine = token("X", 1);
  ASSERT_EQ(tkInsertToken(block, 0, 2, &keepsLine), 0);
  Token takesNextLine = token("Y", 3);
  ASSERT_EQ(tkInsertToken(block, 0, 4, &takesNextLine), 0);
  Token noLine = token("Z", 0);
  ASSERT_EQ(tkInsertToken(block, 0, 1, &noLine), 0);
  std::vector<Token> tokens = table0();
  EXPECT_EQ(values(tokens), (std::vector<std::string>{"Z", "AA", "X", "BB", "Y", "CC", "DD"}));
  int lines[] = {1, 1, 1, 1, 2, 2, 2};
  int positions[] = {1, 2, 3, 4, 1, 2, 3};
  for (size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(tokens[i].line, lines[i]) << i;
    EXPECT_EQ(tokens[i].positionInLine, positions[i]) << i;
  }
  Token late = token("W", 9);
  ASSERT_EQ(tkInsertToken(block, 0, 2, &late), 0);  // beyond the next token's line
  EXPECT_EQ(table0()[1].line, 1);
}

TEST_F(TokenTableTest, InsertsACopyOfATokenOfTheSameTable) {
  tokenize("AA BB\nCC");
  // The source lies in the array that the insert shifts: index 2 holds CC before the call and BB
  // after it. The token must be copied before the others move, or BB would be inserted.
  ASSERT_EQ(tkInsertToken(block, 0, 1, &block->tables[0][2]), 0);
  std::vector<Token> tokens = table0();
  EXPECT_EQ(values(tokens), (std::vector<std::string>{"CC", "AA", "BB", "CC"}));
  EXPECT_EQ(tokens[0].line, 1);  // line 2 lies beyond the next token's
}

TEST_F(TokenTableTest, ReplaceKeepsNumberLineAndPosition) {
  tokenize("AA BB\nCC");
  Token replacement = token("NEW", 5);
  ASSERT_EQ(tkInsertToken(block, 0, -3, &replacement), 0);
  std::vector<Token> tokens = table0();
  EXPECT_STREQ(tokens[2].value, "NEW");
  EXPECT_EQ(tokens[2].number, 3);
  EXPECT_EQ(tokens[2].line, 2);
  EXPECT_EQ(tokens[2].positionInLine, 1);
}

TEST_F(TokenTableTest, PositionsOutsideTheTableAndFullTables) {
  tokenize("AA BB");
  Token t = token("X");
  // With two tokens, 3 would still append; 4 is past that, and -3 names no token.
  EXPECT_EQ(tkInsertToken(block, 0, 4, &t), kTkTokenNotFound);
  EXPECT_EQ(tkInsertToken(block, 0, -3, &t), kTkTokenNotFound);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "A ";
  tokenize(text);
  // At 200 tokens both insert and append fail, while a replacement adds none and still succeeds.
  EXPECT_EQ(tkInsertToken(block, 0, 1, &t), kTkTooManyTokens);
  EXPECT_EQ(tkInsertToken(block, 0, 0, &t), kTkTooManyTokens);
  EXPECT_EQ(tkInsertToken(block, 0, -200, &t), kTkOk);
}

TEST_F(TokenTableTest, TableNumbersOutsideTheBlock) {
  Token t = token("X");
  int count;
  for (int table : {-1, 11}) {
    EXPECT_EQ(tkGetN(block, table, &count), kTkBadTableNumber);
    EXPECT_EQ(tkFreeToken(block, table), kTkBadTableNumber);
    EXPECT_EQ(tkInsertToken(block, table, 0, &t), kTkBadTableNumber);
  }
}

TEST_F(TokenTableTest, FreeReleasesTheArray) {
  tokenize("AA BB");
  EXPECT_EQ(tkFreeToken(block, 0), 0);
  EXPECT_EQ(block->tables[0], nullptr);
  // Starting from -1 shows that tkGetN writes 0 for a released table and does not leave the count
  // untouched.
  int count = -1;
  EXPECT_EQ(tkGetN(block, 0, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values(tokenize("CC")), (std::vector<std::string>{"CC"}));
}

}  // namespace
}  // namespace vorn::testing
