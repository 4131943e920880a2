// Action lines, user variables, convert tables and post actions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "compile_fixture.h"
#include "standardizer/compiler/actions.h"
#include "standardizer/compiler/pattern_file.h"

namespace vorn::testing {
namespace {

// Compiles small pattern files and looks at the action lists they produce, or at the messages
// printed when a line is refused. compilePatterns returns 0 on success and 1 on an error;
// afterwards action(pattern, n) reaches the nth action of a pattern, stan holds the tables shared
// by the whole file, and console() the printed text. The fixture writes streets.tbl first, since a
// CONVERT line opens its table while it is being compiled. Parameterized suites add one refused
// line or one bad table to an otherwise valid file.
class Actions : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    write("streets.tbl", "AVENUE AVE\nSTREET ST 850\n");
  }
};

TEST_F(Actions, CopyFromAnOperandIntoAField) {
  ASSERT_EQ(compilePatterns("T | ?\nCOPY [2](1:3) {SN}\nCOPY \"abc\" Var\nEXIT\n"), 0) << console();
  const PatternAction &copy = action(0, 0);
  EXPECT_EQ(copy.command, kActionCopy);
  EXPECT_EQ(copy.fromKind, kEntityOperand);
  // Operands are written from 1 and stored from 0, so [2] becomes 1. The range (1:3) keeps the
  // numbers as written.
  EXPECT_EQ(copy.fromOperand, 1);
  EXPECT_EQ(copy.fromRange.from, 1);
  EXPECT_EQ(copy.fromRange.to, 3);
  EXPECT_EQ(copy.toKind, kEntityField);
  EXPECT_STREQ(copy.toField, "SN");
  EXPECT_EQ(copy.fromNumber, kUnsetNumber);
  const PatternAction &literal = action(0, 1);
  EXPECT_EQ(literal.fromKind, kEntityLiteral);
  // The literal is stored in capitals, whereas the variable's name keeps its case.
  EXPECT_STREQ(literal.fromLiteral, "ABC");
  EXPECT_EQ(literal.toKind, kEntityUserVar);
  EXPECT_STREQ(literal.toVar, "Var");
  EXPECT_EQ(literal.previous, &copy);
  EXPECT_EQ(action(0, 2).command, kActionExit);
  // The list ends with an entry of its own after EXIT, with no command and no successor. Code that
  // walks the actions can stop at kActionNone.
  EXPECT_EQ(action(0, 3).command, kActionNone);
  EXPECT_EQ(action(0, 3).next, nullptr);
  EXPECT_EQ(stan->userVars.count, 1);
}

TEST_F(Actions, SourcesOfFieldsAndFormattedFields) {
  ASSERT_EQ(compilePatterns("T\nCOPY {Addr} {SN}\nMOVE {ST} {HN}\nEXIT\n"), 0) << console();
  // Both sources are written in braces, but Addr is a process and gives a formatted field with
  // that process's number, while ST is a field name of the match key.
  EXPECT_EQ(action(0, 0).fromKind, kEntityFormattedField);
  EXPECT_EQ(action(0, 0).fromProcess, 0);
  EXPECT_EQ(action(0, 1).fromKind, kEntityField);
  EXPECT_STREQ(action(0, 1).fromField, "ST");
}

TEST_F(Actions, ConvertNamesItsKindOfConversion) {
  // CONVERT_S reads Var, and no earlier action has defined it, so the compile fails. The second
  // file differs by a COPY into Var ahead of it and is accepted.
  ASSERT_EQ(
      compilePatterns("T | ?\nCONVERT [1] @streets.tbl TKN A B\nCONVERT_P [2] @streets.tbl TEMP\n"
                      "CONVERT_S Var @streets.tbl\nEXIT\n",
                      ""),
      1);
  EXPECT_NE(console().find("Error: user variable name not found for CONVERT:\n Var\n"),
            std::string::npos);
  ASSERT_EQ(compilePatterns("T | ?\nCOPY [1] Var\nCONVERT [1] @streets.tbl TKN A B\n"
                            "CONVERT_P [2] @streets.tbl TEMP\nCONVERT_S Var @streets.tbl\n"
                            "CONVERT {SN} \"X\"\nEXIT\n"),
            0)
      << console();
  const PatternAction &tokens = action(0, 1);
  EXPECT_EQ(tokens.toKind, kEntityConvertFile);
  EXPECT_STREQ(tokens.fileName, "streets.tbl");
  EXPECT_EQ(tokens.convertMode, kConvertTokens);
  EXPECT_EQ(tokens.newClass, 'A');
  EXPECT_EQ(tokens.newClass2, 'B');
  EXPECT_EQ(action(0, 2).convertMode, kConvertTemp);
  // Three actions name the same table. It is loaded once, they all point to that one copy, and
  // refCount records the three users.
  EXPECT_EQ(action(0, 2).toFile, tokens.toFile);
  EXPECT_EQ(action(0, 3).fromKind, kEntityUserVar);
  // A literal in place of a table name makes CONVERT assign a fixed value, so the table count is
  // not affected.
  EXPECT_EQ(action(0, 4).toKind, kEntityLiteral);
  EXPECT_STREQ(action(0, 4).userCharValue, "X");
  EXPECT_EQ(stan->valueFileCount, 1);
  EXPECT_EQ(stan->valueFiles[0].refCount, 3);
}

TEST_F(Actions, RetypeArguments) {
  ASSERT_EQ(compilePatterns("T | ? | ^\nCOPY [1] Var\nRETYPE [2] 0\nRETYPE [2] +\n"
                            "RETYPE [1] S \"Street\" \"1234567890123456789012345\" ; note\n"
                            "RETYPE [ 3 ] ^ Var(2:3) Var(-25:-1)\nEXIT\n"),
            0)
      << console();
  // The class is stored as the character '0', not as the number.
  EXPECT_EQ(action(0, 1).newClass, '0');
  EXPECT_EQ(action(0, 1).command, kActionRetype);
  EXPECT_EQ(action(0, 1).fromOperand, 1);
  EXPECT_EQ(action(0, 1).toKind, kEntityClass);
  // A + in the source is stored as the class '?'.
  EXPECT_EQ(action(0, 2).newClass, '?');
  EXPECT_STREQ(action(0, 3).value, "Street");
  // 25 characters are the longest abbreviation accepted; the same value with 26 is among the
  // refused lines. The text after the semicolon is a note and leaves no trace in the action.
  EXPECT_STREQ(action(0, 3).abbrevValue, "1234567890123456789012345");
  EXPECT_STREQ(action(0, 4).fromVar, "Var");
  EXPECT_EQ(action(0, 4).fromRange.to, 3);
  EXPECT_STREQ(action(0, 4).abbrevVar, "Var");
  // Negative positions are kept as written. -25 to -1 spans 25 characters, just within the limit.
  EXPECT_EQ(action(0, 4).abbrevRange.from, -25);
}

// A RETYPE without a class is refused without reading past the end of its
// line (the line here is a block of exactly its own size).
TEST_F(Actions, RetypeWithoutClassStopsAtTheLineEnd) {
  // A valid compile comes first, because the hand-made parser needs a pattern from stan to work
  // on.
  ASSERT_EQ(compilePatterns("T\nEXIT\n"), 0) << console();
  const char text[] = "RETYPE [1]";
  // sizeof counts the closing zero, so the block has 11 bytes and nothing behind them. A memory
  // checker can then notice a read beyond the line, which a larger buffer would hide.
  std::unique_ptr<char[]> line(new char[sizeof text]);
  std::memcpy(line.get(), text, sizeof text);
  PatternFile file = {};
  file.stan = stan;
  file.fileName = "Addr.PAT";
  PatternAction retype = {};
  // The parser is called directly, because compilePatterns would read the line into a buffer of
  // its own.
  ActionParser parser = {&file, stan->patterns[0][0], &retype, line.get(), 0, "Addr"};
  EXPECT_FALSE(getRetypeArgs(&parser));
  EXPECT_NE(console().find("Error: invalid char in  RETYPE ...  action specifier\n"),
            std::string::npos);
}

TEST_F(Actions, FourteenUserVariablesCanBeDefined) {
  std::string actions;
  for (int i = 1; i <= 14; ++i) actions += "COPY [1] V" + std::to_string(i) + "\n";
  ASSERT_EQ(compilePatterns("T\n" + actions + "EXIT\n"), 0) << console();
  EXPECT_EQ(stan->userVars.count, 14);
  // The same 14 definitions compile above, so the fifteenth variable alone causes this failure.
  EXPECT_EQ(compilePatterns("T\n" + actions + "COPY [1] V15\nEXIT\n"), 1);
  EXPECT_NE(console().find("Error: number of user variables > MAX_USER_VARS\n"), std::string::npos);
}

// One action line and a part of the message it must produce.
struct Refused {
  const char *actions;
  const char *message;
};

class RefusedActions : public Actions, public ::testing::WithParamInterface<Refused> {};

// Each line is placed directly after the same pattern, so one line number fits all cases. A valid
// pattern follows it, yet the compile must still fail.
TEST_P(RefusedActions, EndTheFile) {
  EXPECT_EQ(
      compilePatterns(std::string("T | ? | n\n") + GetParam().actions + "\nEXIT\nA B\nEXIT\n"), 1);
  EXPECT_NE(console().find(GetParam().message), std::string::npos) << console();
  EXPECT_NE(console().find("\nline number = 3\nfile Addr.pat\n"), std::string::npos) << console();
}

// The pattern in front has three operands, so [4] is the first number past it, and [9] lies
// further out. Several cases sit next to a valid form: TKN takes up to two classes but not three,
// and the classes must be separate, so "A B" passes elsewhere while "AB" is refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedActions,
    ::testing::Values(
        Refused{"COPY [1] [2]", "Error: invalid arg:\n COPY [1] [2]\n"},
        Refused{"COPY_A [1] \"X\"", "Error: invalid command arg:\n"},
        Refused{"MOVE \"X\" {SN}", "Error: invalid command arg:\n"},
        Refused{"CONVERT [1] @streets.tbl",
                "Error: TEMP or TKN arg required for CONVERT(_P/_S):\n"},
        Refused{"CONVERT [1] @streets.tbl TKN A B C", "Error: TKN has invalid following class:\n"},
        Refused{"CONVERT [1] @streets.tbl TKN AB", "Error: TKN has invalid following class:\n"},
        Refused{"CONVERT_P [1] \"X\" TKN", "Error: invalid command arg:\n"},
        Refused{"CONVERT [1] @nowhere.tbl TKN",
                "Error: error opening convert file:\n nowhere.tbl\n"},
        Refused{"COPY [1] len", "Error: len  and  LEN  are reserved keywords:\n"},
        Refused{"COPY [1] PICT", "Error: pict  and  PICT  are reserved keywords:\n"},
        Refused{"COPY [1] Abcdefghijklmnopqrst", "Error: user variable name too long:\n"},
        Refused{"COPY [x] {SN}", "Error: error in operand spec:\n"},
        Refused{"COPY [9] {SN}", "Error: error in operand spec:\n"},
        Refused{"COPY [4] {SN}", "Error: error in operand spec:\n"},
        Refused{"COPY [1] {QQ}", "Error: match key field name not found:\n"},
        Refused{"COPY [1] {SNXXXX}", "Error: match key field name not found:\n"},
        Refused{"COPY [1] {SN", "Error: error in Pattern file:\n"},
        Refused{"COPY {S} {SN}", "Error: too few chars in match key field name:\n"},
        Refused{"COPY {Nobody} {SN}", "Error: invalid formatted field:\n"},
        Refused{"COPY %1 {SN}", "Error: invalid char in  action specifier (in getActArgs)\n"},
        Refused{"COPY [1] %", "Error: invalid char in  action specifier (in getActArgs)\n"},
        Refused{"COPY [1]", "Error: invalid char in  action specifier (in getActArgs)\n"},
        Refused{"COPYX [1] {SN}", "Error: invalid command in line:\n COPYX [1] {SN}\n"},
        Refused{"ASSIGN [1] {SN}", "Error: invalid command in line:\n"},
        Refused{"COPY \"123456789012345678901234567890123456789012345678901234567890"
                "12345678901234567890123456789012345678901234567890123456789012345678\" {SN}",
                "Error: string too long:\n"}));

// RETYPE reports through messages of its own. Value and abbreviation may each be a literal or a
// variable defined earlier, and 26 characters are one too many for the abbreviation.
INSTANTIATE_TEST_SUITE_P(
    Retype, RefusedActions,
    ::testing::Values(
        Refused{"RETYPE 2 A", "Error: invalid char in  RETYPE ...  action specifier\n"},
        Refused{"RETYPE [2] AB", "Error: invalid char in  RETYPE ...  action specifier\n"},
        Refused{"RETYPE [a] A", "Error: error in operand spec in getRetypeArgs:\n"},
        Refused{"RETYPE [2] A Nobody", "Error: user variable name not found in RETYPE:\n Nobody\n"},
        Refused{"RETYPE [2] A 12", "Error: retype value must be literal or user variable:\n"},
        Refused{"RETYPE [2] A \"x\" \"12345678901234567890123456\"",
                "Error: RETYPE abbrev value: too many chars:\n"},
        Refused{"RETYPE [2] A \"x\" 12",
                "Error: retype abbrev value must be literal or user variable:\n"}));

// The range is refused at compile time from its bounds alone: 1 to 26 spans 26 characters,
// whatever Var may hold later.
TEST_F(Actions, RetypeAbbreviationRangeCoversAtMostTwentyFive) {
  EXPECT_EQ(compilePatterns("T\nCOPY [1] Var\nRETYPE [1] A \"x\" Var(1:26)\nEXIT\n"), 1);
  EXPECT_NE(console().find("Error: RETYPE abbrev value: too many chars in range spec:\n"),
            std::string::npos);
}

// The pattern's second operand is the end of line, so [2] has no text to copy. Both messages come
// from a single compile, which shows that the first error does not keep the second from being
// found.
TEST_F(Actions, ReferencesToEndOfLineAndReturnsInMainAreReported) {
  EXPECT_EQ(compilePatterns("T | n\nCOPY [2] {SN}\nRETURN\n"), 1);
  EXPECT_NE(console().find("Error: action references end_of_line_class\n"), std::string::npos);
  EXPECT_NE(console().find("Error: RETURN statement within main \n"), std::string::npos);
}

// The contents of a convert table and a part of the message they must produce.
struct BadTable {
  const char *table;
  const char *message;
};

class ConvertTables : public Actions, public ::testing::WithParamInterface<BadTable> {};

TEST_P(ConvertTables, RowsAreChecked) {
  // Written before compiling, as the table is read while the CONVERT line is parsed. The pattern
  // itself is valid, so a failure can only come from the table.
  write("bad.tbl", GetParam().table);
  EXPECT_EQ(compilePatterns("T\nCONVERT [1] @bad.tbl TEMP\nEXIT\n"), 1);
  EXPECT_NE(console().find(GetParam().message), std::string::npos) << console();
}

// The long key has 41 characters. A row needs at least a key and a value, a weight must be a
// number, and 901 is just above the 900 accepted in the next test. An empty table is reported as a
// format error, not as a missing entry.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConvertTables,
    ::testing::Values(
        BadTable{"A1234567890123456789012345678901234567890 X\n",
                 "key in convert table too long:\n bad.tbl\n "
                 "A1234567890123456789012345678901234567890\n"},
        BadTable{"AVENUE\n", "invalid entry in convert tbl:\n bad.tbl\n"},
        BadTable{"AVENUE AVE 901\n", "invalid weight in convert tbl:\n bad.tbl\n 901\n"},
        BadTable{"AVENUE AVE 8x0\n", "invalid weight in convert tbl:\n"},
        BadTable{"\\FORMAT\\ BOGUS=1\nA B\n", "invalid convert table format:\n bad.tbl\n"},
        BadTable{"", "invalid convert table format:\n"}));

// The accepting side of the weight rule: 900 itself, a weight with a fraction, and a row without
// any weight.
TEST_F(Actions, AcceptedWeights) {
  write("good.tbl", "AVENUE AVE 900\nSTREET ST 850.5\nROAD RD\n");
  EXPECT_EQ(compilePatterns("T\nCONVERT [1] @good.tbl TEMP\nEXIT\n"), 0) << console();
}

TEST_F(Actions, PostActionsComeFromTheirBlock) {
  ASSERT_EQ(compilePatterns("\\POST_START\nSOUNDEX {SN} {ST}\nRSOUNDEX {SN} {HN}\n\\POST_END\n\n"
                            "T\nCOPY [1] {SN}\n"),
            0)
      << console();
  // Post actions hang in a list of their own on stan, apart from the actions of the patterns, and
  // that list too ends with a kActionNone entry.
  const PostAction *post = stan->postActions[0];
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(post->command, kActionSoundex);
  EXPECT_STREQ(post->fromField, "SN");
  EXPECT_STREQ(post->toField, "ST");
  EXPECT_EQ(post->next->command, kActionRSoundex);
  EXPECT_EQ(post->next->next->command, kActionNone);
  EXPECT_EQ(stan->patternCount[0], 2);
}

TEST_F(Actions, PostBlockAllowsOnlySoundexLines) {
  // A blank line inside the block counts as an invalid action; it is neither skipped nor taken as
  // the end of the block.
  EXPECT_EQ(compilePatterns("\\POST_START\nSOUNDEX {SN} {ST}\n\n\\POST_END\nT\nEXIT\n"), 1);
  EXPECT_NE(console().find("invalid POST action in line:\n"), std::string::npos);
  // Without the closing line the block runs to the end of the file, and that is reported.
  EXPECT_EQ(compilePatterns("\\POST_START\nSOUNDEX {SN} {ST}\n"), 1);
  EXPECT_NE(console().find("\\POST_END  statement missing \n"), std::string::npos);
  // A post action works from field to field, so a literal as its source is refused.
  EXPECT_EQ(compilePatterns("\\POST_START\nSOUNDEX \"X\" {ST}\n\\POST_END\nT\nEXIT\n"), 1);
  EXPECT_NE(console().find("Error: invalid command arg:\n"), std::string::npos);
}

}  // namespace
}  // namespace vorn::testing
