// Splitting text into token tables: marks, lines, columns and positions,
// long words, limits, modes and the merge of unknown words.
#include <cstddef>
#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "tokenizer_fixture.h"

namespace vorn::testing {
namespace {

using Values = std::vector<std::string>;

// Compares the offsets in pairs, so moving one of these fields across its partner stops the build.
// Only the relative order is held, not the offsets or sizes themselves.
static_assert(offsetof(Token, line) > offsetof(Token, number) &&
              offsetof(Token, value) > offsetof(Token, positionInLine) &&
              offsetof(Token, tokenClass) > offsetof(Token, abbreviation) &&
              offsetof(Token, closeMatch) > offsetof(Token, weight) &&
              offsetof(Token, spareFloat1) > offsetof(Token, operand) &&
              offsetof(Token, spareInt1) > offsetof(Token, spareFloat3) &&
              offsetof(Token, ocrText) > offsetof(Token, spareInt3),
              "the token's fields stand in their fixed order");

TEST_F(TokenizerTest, EmptyTextGivesNoTokens) {
  EXPECT_TRUE(tokenize("").empty());
  // Space, comma and semicolon stand in both default lists and the period in the strip list, so
  // nothing here becomes a token of its own.
  EXPECT_TRUE(tokenize("  ,.;").empty());
}

TEST_F(TokenizerTest, AddressLine) {
  std::vector<Token> tokens = tokenize("123 n Main st, APT 4B");
  EXPECT_EQ(values(tokens), (Values{"123", "N", "MAIN", "ST", "APT", "4B"}));
  // One character for each token: N, ST and APT take D, T and U from the fixture's table, MAIN has
  // no row and gets ?, and 123 and 4B get ^ and > without a row.
  EXPECT_EQ(classes(tokens), "^D?TU>");
  struct Where {
    int number, column, position, length;
  } where[] = {{1, 1, 1, 3}, {2, 5, 2, 1}, {3, 7, 3, 4}, {4, 12, 4, 2}, {5, 16, 5, 3}, {6, 20, 6, 2}};
  // Columns count the characters of the text, positions count tokens. The comma and space after
  // "st" move APT to column 16, but its position is simply the next, 5.
  for (size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].number, where[i].number);
    EXPECT_EQ(tokens[i].line, 1);
    EXPECT_EQ(tokens[i].column, where[i].column) << i;
    EXPECT_EQ(tokens[i].positionInLine, where[i].position);
    EXPECT_EQ(tokens[i].length, where[i].length);
  }
  EXPECT_STREQ(tokens[3].abbreviation, "ST");
  // The table's ST row has no fourth column, and the weight comes out as 0 although the word
  // matched.
  EXPECT_EQ(tokens[3].weight, 0.0f);
  EXPECT_STREQ(tokens[3].closeMatch, "ST");
}

TEST_F(TokenizerTest, SeparatorTokensAndStrippedCharacters) {
  // The apostrophe is only in the strip list, so it drops out without ending the word.
  std::vector<Token> tokens = tokenize("O'BRIEN ST");
  EXPECT_EQ(values(tokens), (Values{"OBRIEN", "ST"}));
  tokens = tokenize("12-A (B.C)");
  // The hyphen and parentheses are only in the separator list: each ends a word and becomes a
  // token whose class is the character itself. The period in B.C is stripped, which leaves BC.
  EXPECT_EQ(values(tokens), (Values{"12", "-", "A", "(", "BC", ")"}));
  EXPECT_EQ(classes(tokens), "^-?(?)");
  const Token &hyphen = tokens[1];
  EXPECT_EQ(hyphen.weight, 900.0f);
  EXPECT_EQ(hyphen.length, 1);
  EXPECT_STREQ(hyphen.closeMatch, "-");
  EXPECT_STREQ(hyphen.ocrText, "");
  EXPECT_STREQ(hyphen.abbreviation, "");
}

// The block keeps the marks of one call's lists for the next call; a call
// with other lists, or with lists too long to keep, sees only its own.
TEST_F(TokenizerTest, EachCallSplitsByItsOwnLists) {
  // One character more than kMarkedListMax: a space and then hyphens, so it splits at the same
  // places as " -" would.
  std::string longSeparators(kMarkedListMax + 1, '-');
  longSeparators[0] = ' ';
  struct Case {
    std::string separators, strips;
    Values expected;
  } cases[] = {
      {" ,", " ", {"A", ",", "B-C", "D.E"}},
      {" ,", " ", {"A", ",", "B-C", "D.E"}},
      {" ", " ,.", {"AB-C", "DE"}},
      {longSeparators, " ", {"A,B", "-", "C", "D.E"}},
      {" ", " ", {"A,B-C", "D.E"}},
      {longSeparators, " .", {"A,B", "-", "C", "DE"}},
      {" ,", " ", {"A", ",", "B-C", "D.E"}},
  };
  // The order of the cases matters, as all use one block. The first two repeat the same lists,
  // later ones change one or both, and the last returns to the first pair. Marks left over from
  // the call before would show as a wrong split, such as a comma token in the third case.
  for (const Case &c : cases) {
    Token *tokens = nullptr;
    ASSERT_EQ(tkTokenize(block, registry, 0, "A,B-C D.E", kClassTable, "UNAMS", c.separators.c_str(),
                         c.strips.c_str(), 1, &tokens),
              kTkOk);
    int count = 0;
    ASSERT_EQ(tkGetN(block, 0, &count), kTkOk);
    EXPECT_EQ(values(std::vector<Token>(tokens, tokens + count)), c.expected) << c.separators << "|" << c.strips;
    // No list here names the line breaks, yet both keep their white mark whichever lists were used
    // last.
    EXPECT_EQ(block->marks['\n'], kMarkWhite);
    EXPECT_EQ(block->marks['\r'], kMarkWhite);
  }
  tokenize("A B", "UX", kTkBadMode);
  std::string many;
  for (int i = 0; i < 201; ++i) many += "A ";
  tokenize(many, "UNAMS", kTkTooManyTokens);
  // After a refused mode and an overfull text, the same block still splits by the default lists:
  // the comma vanishes and the hyphen is a token.
  EXPECT_EQ(values(tokenize("A, B-C")), (Values{"A", "B", "-", "C"}));
}

TEST_F(TokenizerTest, LongWordsKeepThirtyNineCharacters) {
  std::vector<Token> tokens = tokenize(std::string(45, 'A') + " B");
  EXPECT_EQ(values(tokens), (Values{std::string(39, 'A'), "B"}));
  EXPECT_EQ(tokens[0].length, 39);
  // The six dropped characters still count for the column: 45 letters and a space put B at 47.
  EXPECT_EQ(tokens[1].column, 47);
  // After 39 characters a stripped character ends the word; before, it is dropped.
  tokens = tokenize(std::string(42, 'A') + "'XY");
  EXPECT_EQ(values(tokens), (Values{std::string(39, 'A'), "XY"}));
  tokens = tokenize(std::string(20, 'A') + "'XY");
  EXPECT_EQ(values(tokens), (Values{std::string(20, 'A') + "XY"}));
}

TEST_F(TokenizerTest, LineBreaksCountLinesAndRestartPositions) {
  std::vector<Token> tokens = tokenize("AB CD\r\nEF");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[2].line, 3);
  EXPECT_EQ(tokens[2].column, 1);
  EXPECT_EQ(tokens[2].positionInLine, 1);
  EXPECT_EQ(tokens[2].number, 3);
  tokens = tokenize("\nAB\nC");
  EXPECT_EQ(tokens[0].line, 2);
  EXPECT_EQ(tokens[0].column, 1);
  EXPECT_EQ(tokens[1].line, 3);
  EXPECT_STREQ(tokens[0].value, "AB");
}

TEST_F(TokenizerTest, TwoHundredTokensAndNoMore) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "A ";
  EXPECT_EQ(tokenize(text).size(), 200u);
  // The 201st token fails the whole call, and no part of the first 200 is handed back.
  EXPECT_TRUE(tokenize(text + "B", "UNAMS", kTkTooManyTokens).empty());
}

TEST_F(TokenizerTest, ModeStrings) {
  // Mode letters work in either case. Without U, as in the next check, the words keep their own
  // case.
  EXPECT_EQ(values(tokenize("main st", "unams")), (Values{"MAIN", "ST"}));
  EXPECT_EQ(values(tokenize("main st", "")), (Values{"main", "st"}));
  tokenize("main", "UX", kTkBadMode);
  Token *tokens;
  for (int table : {-1, 11})
    EXPECT_EQ(tkTokenize(block, registry, table, "A", kClassTable, "U", kSeparators, kStrips, 1, &tokens),
              kTkBadTableNumber);
}

TEST_F(TokenizerTest, SeparatorsAreNotUpperCased) {
  Token *tokens;
  // The separator is matched against the text as given. If "axb" were upper-cased first, the x of
  // the list would no longer match and the text would stay one word.
  ASSERT_EQ(tkTokenize(block, registry, 0, "axb", kClassTable, "U", "x", "", 1, &tokens), 0);
  EXPECT_STREQ(tokens[0].value, "A");
  EXPECT_STREQ(tokens[1].value, "x");
  EXPECT_STREQ(tokens[2].value, "B");
}

TEST_F(TokenizerTest, MergeJoinsUnknownWordsOfOneLine) {
  // C in the mode joins neighbouring unknown words. ST has a row and stops the first join; QWE and
  // RTY are both unknown but on different lines. The join closes the gap in the counting: RTY goes
  // from number 5 to 4, and QWE from position 4 to 3.
  std::vector<Token> tokens = tokenize("QXZ PLUGH ST QWE\r\nRTY", "UNAMSC");
  EXPECT_EQ(values(tokens), (Values{"QXZPLUGH", "ST", "QWE", "RTY"}));
  EXPECT_EQ(tokens[0].length, 8);
  EXPECT_EQ(tokens[3].number, 4);
  EXPECT_EQ(tokens[3].positionInLine, 1);
  EXPECT_EQ(tokens[2].positionInLine, 3);
  std::string word(20, 'Q');
  // Three words of 20 would make 60 characters; the joined word is cut to 39 like any long word.
  tokens = tokenize(word + " " + word + " " + word + " ST", "UNAMSC");
  EXPECT_EQ(values(tokens), (Values{std::string(39, 'Q'), "ST"}));
  EXPECT_EQ(tokens[0].length, 39);
  EXPECT_EQ(values(tokenize("QXZ PLUGH", "UNAMS")), (Values{"QXZ", "PLUGH"}));
}

TEST_F(TokenizerTest, ClassificationFailureKeepsTheTokensSplit) {
  // The new table holds only the row for BAD, whose class entry makes classification fail when
  // that word is reached.
  tblUnload(registry, kClassTable);
  ASSERT_EQ(tblLoad(registry, kClassTable, dir.write("bad.cls", "BAD B XY\n").c_str(), 'I'), 0);
  std::vector<Token> tokens = tokenize("12 bad st", "UNAMS", kTkInvalidEntry);
  EXPECT_EQ(tokens.size(), 3u);
  // 12 was classified before the failure. The class of ST is still zero, which classes() shows as
  // 0; a word that was looked up without success would show ?.
  EXPECT_EQ(classes(tokens), "^?0");
}

TEST_F(TokenizerTest, MissingClassificationTable) {
  Token *tokens;
  // The missing table matters only when a word has to be looked up: "12 main" fails, while the
  // numbers of "12 34" are classified without it.
  EXPECT_EQ(tkTokenize(block, registry, 1, "12 main", "NoSuchTable", "UNAMS", kSeparators, kStrips,
                       1, &tokens),
            kTkTableNotFound);
  EXPECT_EQ(tkTokenize(block, registry, 1, "12 34", "NoSuchTable", "UNAMS", kSeparators, kStrips, 1,
                       &tokens),
            kTkOk);
}

TEST_F(TokenizerTest, AllocationFailuresLeakNothing) {
  // Written before the sweep, so the failing allocations fall on the code under test and not on
  // making the file.
  std::string path = dir.write("t.cls", "ST ST T\nMAIN MAIN S\n");
  // Each round builds its own registry and block, so whatever an earlier round left half done
  // cannot affect it.
  sweepAllocationFailures([&](long) {
    TableRegistry *fresh = nullptr;
    if (tblCreateRegistry(&fresh) != 0) return;
    TkControlBlock *control = nullptr;
    int row;
    if (tkInit(&control) == 0 && tkLoadClassTable(fresh, "c", path.c_str(), &row) == 0) {
      Token *tokens;
      // MAINE has no row of its own, only the similar MAIN, so the call goes beyond exact matches.
      int code = tkTokenize(control, fresh, 2, "12 MAINE ST", "c", "UNAMS", kSeparators, kStrips, 1,
                            &tokens);
      // A failed allocation must come back as kTkNoMemory; any other error code would report the
      // wrong cause.
      EXPECT_TRUE(code == kTkOk || code == kTkNoMemory) << code;
    }
    // Reached after a failed init or load as well, so partly built state is released in those
    // rounds too.
    tkRelease(control);
    tblFreeAll(fresh);
  });
}

}  // namespace
}  // namespace vorn::testing
