// A control block, a registry with a classification table, and the
// default separator and strip lists for the tokenizer tests.
#ifndef VORN_TESTS_TOKENIZER_TOKENIZER_FIXTURE_H
#define VORN_TESTS_TOKENIZER_TOKENIZER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tables/table.h"
#include "tokenizer/tokenizer.h"

namespace vorn::testing {

// A character that is also in kStrips, such as the comma, ends a word and leaves no token; one
// that is only here, such as the hyphen, becomes a token.
constexpr const char *kSeparators = " ()-/,#&;:";
// The period, apostrophe and backquote are only in this list, so they drop out of a word without
// splitting it.
constexpr const char *kStrips = " ,.'`;:";
constexpr const char *kClassTable = "ClsTbl0";

// Gives each test its own registry, control block and loaded classification table, and releases
// the first two afterwards. The helpers work on table 0 and return copies, so a test may tokenize
// again and still compare earlier results.
class TokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tblCreateRegistry(&registry), 0);
    ASSERT_EQ(tkInit(&block), 0);
    // Needs the registry made above. Only the AVENUE row has a fourth column.
    ASSERT_EQ(loadClassTable("N N D\nST ST T\nAPT APT U\nSTOP STOP S\nAVENUE AVE T 850\n"), 0);
  }
  void TearDown() override {
    tkRelease(block);
    tblFreeAll(registry);
  }

  // Replaces the classification table with one of this text.
  int loadClassTable(const std::string &content, int *errorRow = nullptr) {
    // Frees the name for the new table. On the first call, from SetUp, there is nothing to unload,
    // and the result is ignored.
    tblUnload(registry, kClassTable);
    int row = 0;
    int code = tkLoadClassTable(registry, kClassTable, dir.write("class.cls", content).c_str(), &row);
    if (errorRow != nullptr) *errorRow = row;
    return code;
  }
  // Tokenizes into table 0 and gives the tokens.
  std::vector<Token> tokenize(const std::string &text, const char *mode = "UNAMS",
                              int expected = kTkOk) {
    Token *tokens = nullptr;
    EXPECT_EQ(tkTokenize(block, registry, 0, text.c_str(), kClassTable, mode, kSeparators, kStrips,
                         1, &tokens),
              expected)
        << text;
    int count = 0;
    EXPECT_EQ(tkGetN(block, 0, &count), 0);
    // A failed call that leaves the pointer null gives an empty vector.
    return tokens == nullptr ? std::vector<Token>() : std::vector<Token>(tokens, tokens + count);
  }
  static std::vector<std::string> values(const std::vector<Token> &tokens) {
    std::vector<std::string> all;
    for (const Token &t : tokens) all.push_back(t.value);
    return all;
  }
  static std::string classes(const std::vector<Token> &tokens) {
    std::string all;
    // A zero class is shown as '0', since a NUL character in the string could not match the plain
    // literals of the tests.
    for (const Token &t : tokens) all += t.tokenClass == 0 ? '0' : t.tokenClass;
    return all;
  }
  // A token of this text, classified with mode.
  Token classify(const std::string &text, const char *mode = "UNAMS", int expected = kTkOk) {
    Token token = {};
    copyTextInto(token.value, text);
    EXPECT_EQ(tkClassify(registry, &token, kClassTable, mode, 1), expected) << text;
    return token;
  }
  static void copyTextInto(char (&field)[kTokenTextSize], const std::string &text) {
    // copy returns how many characters it wrote, at most kTokenTextSize - 1, so the terminator
    // fits and longer text is cut without an error.
    field[text.copy(field, kTokenTextSize - 1)] = '\0';
  }

  TableRegistry *registry = nullptr;
  TkControlBlock *block = nullptr;
  TempDir dir;
};

}  // namespace vorn::testing

#endif
