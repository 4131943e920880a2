// Ranges, value tests and conditions: their syntax and checks as pattern
// files give them, and their evaluation on operand records.
#include "standardizer/compiler/value_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compile_fixture.h"

namespace vorn::testing {
namespace {

class ValueTests : public CompileTest {
 protected:
  // Compiles a pattern line of one operand (with an action that defines
  // the user variable Var first) and keeps its records.
  void compileLine(const std::string &line) {
    // The line under test becomes pattern 1, behind the one that defines Var, and the helpers
    // below look only at that pattern.
    ASSERT_EQ(compilePatterns("T\nCOPY [1] Var\n" + line + "\nEXIT\n"), 0) << console();
  }
  // The default clears an abbreviation left by an earlier call for the same operand. The texts are
  // copied without a length check and must fit the record.
  void setOperand(int k, const char *value, const char *abbreviation = "") {
    std::strcpy(operands[k].value, value);
    std::strcpy(operands[k].abbreviation, abbreviation);
  }
  bool passes(int k = 0) {
    // The outcome comes back through the pointer, while the return value reports errors, so a test
    // that does not pass must still return 0. Starting at -1 keeps an outcome that was not written
    // from looking like a real one.
    int result = -1;
    EXPECT_EQ(testValues(&result, k, operands, &pattern(1), operands[k].abbreviation), 0);
    return result == kTestPassed;
  }
  // The counterpart of passes() for the condition in square brackets, which can also refer to user
  // variables and match keys and so needs the handle.
  bool holds(int k = 0) {
    int result = -1;
    EXPECT_EQ(testConditions(&result, k, operands, pattern(1).pCondition[k], stan,
                             operands[k].abbreviation),
              0);
    return result == kTestPassed;
  }
  // Zeroed records make operands that a test does not set read as empty text.
  OperandRecord operands[kMaxOperands] = {};
};

struct Refused {
  const char *line;
  const char *message;
};

class RefusedLines : public CompileTest, public ::testing::WithParamInterface<Refused> {};

// The refused line comes after an action that defines Var, so a complaint about an undefined
// variable can only concern another name.
TEST_P(RefusedLines, WithMessage) {
  EXPECT_EQ(compilePatterns(std::string("T\nCOPY [1] Var\n") + GetParam().line + "\nEXIT\n"), 1);
  EXPECT_NE(console().find(GetParam().message), std::string::npos) << console();
}

// Both ends may count from the start or from the end, but must not run backwards, as 3:1 and -1:-3
// do. Starting from the end and stopping at a position from the start, as in -2:3, is refused too,
// though 2:-1 is valid. Positions begin at 1, so 0 is an error.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RefusedLines,
    ::testing::Values(Refused{"(3:1)", "Error: bad range specification\n"},
                      Refused{"(-1:-3)", "Error: bad range specification\n"},
                      Refused{"(-2:3)", "Error: bad range specification\n"},
                      Refused{"(0:3)",
                              "Error: range: 0 is an illegal value for range specification\n"},
                      Refused{"(1:x)", "Error: ending range error:\n"},
                      Refused{"(1:3", "Error: ending range error:\n"},
                      Refused{"(x:1)", "Error: starting range error:\n"},
                      Refused{"(1-2:3)", "Error: starting range error:\n"}));

// Texts and numbers share the limit of nine values, and both lists here have ten. A value file is
// opened while compiling, so a missing one is reported then and not when a record is tested.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedLines,
    ::testing::Values(Refused{"T=\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\",\"H\",\"I\",\"J\"",
                              "Error: too many values specified - use value file instead\n"},
                      Refused{"^=1,2,3,4,5,6,7,8,9,10", "Error: too many values specified"},
                      Refused{"T=x", "Error: improper test value\n T=x\ninput:   T=x\n"},
                      Refused{"T=@no_such/missing.txt",
                              "Error: error opening value file:\n no_such/missing.txt\n"
                              "input:   T=@no_such/missing.txt\n"},
                      Refused{"T=@a123456789012345678901234567890123456789012345678901.txt",
                              "Error: string too long:\n"}));

// One condition may join its expressions with & or with |, but not with both, and eleven
// expressions are too many. LEN and PICT need something to apply to, and PICT compares only for
// equality with a quoted string of n and c. An empty operand, as after "T |", gives {} nothing to
// refer to.
INSTANTIATE_TEST_SUITE_P(
    Conditions, RefusedLines,
    ::testing::Values(
        Refused{"T[{} = \"ST\" | {} = \"AV\" & {} = \"X\"]",
                "Error: all logical ops within one condition must be the same\n"},
        Refused{"T[{} = \"ST\" && {} = \"AV\"]",
                "Error: logical operators within conditions are single & or |\n"},
        Refused{"T[LEN > 3]",
                "Error: condition attribute (LEN,etc.) not referencing left entity\n"},
        Refused{"T[Nobody = \"X\"]", "Error: user variable in condition is undefined\n"},
        Refused{"T[{} ! \"X\"]", " error using ! in relational condition:\n"},
        Refused{"T[{}=1|{}=2|{}=3|{}=4|{}=5|{}=6|{}=7|{}=8|{}=9|{}=10|{}=11]",
                "Error: too many expressions within single condition specified\n"},
        Refused{"T[{} + \"X\" = 1]", "Error: literal may not occur in arithmetic expression:\n"},
        Refused{"T[{} = \"X\" {}]", "Error: missing logical operator in condition:\n"},
        Refused{"T[{SNX} = \"X\"]", "Error: match key field - missing END_MK_FIELD char:\n"},
        Refused{"T[{QQ} = \"X\"]", "Error: match key field name not found:\n"},
        Refused{"T[Abcdefghijklmnopqrs = \"X\"]", "Error: user variable name too long:\n"},
        Refused{"T[= \"X\"]",
                "Error: lvalue missing in condition expression or invalid literal:\n"},
        Refused{"T[{} =]", "Error: rvalue missing in condition expression:\n"},
        Refused{"T[{} \"X\"]", "Error: relation operator missing:\n"},
        Refused{"T[{} PICT < \"nn\"]",
                "Error: for PICT, only  =  and  !=  are valid relational operators"},
        Refused{"T[{} PICT = 3]", "Error: for PICT, must use quoted string as in \"ncn\"\n"},
        Refused{"T[{} PICT = \"nx\"]", "Error: for PICT, quoted string must consist only of n/c\n"},
        Refused{"T[{} 3 = 4]", "Error: arithmetic operator missing:\n"},
        Refused{"T[{} + = 4]", "Error: missing arithmetic operand:\n"},
        Refused{"T | [{} = \"X\"]", "Error: current operand reference lacks referent\n"},
        Refused{"T[{} = \"X\" ?]", "Error: invalid char  ?  in condition: T[{} = \"X\" ?]\n"},
        Refused{"T[{} = \"X\"", "Error: improper input in line:\n"}));

TEST_F(ValueTests, RangesOnOperands) {
  // A negative position counts from the end, so (2:-1) runs from the second character to the last.
  // A single n or c stands for both ends, and a minus before it is kept as the sign of the stored
  // constant.
  compileLine("^(2:-1) | ^(-3:-1) | ^(n) | ^(-c)");
  EXPECT_EQ(pattern(1).rangeValue[0].from, 2);
  EXPECT_EQ(pattern(1).rangeValue[0].to, -1);
  EXPECT_EQ(pattern(1).rangeValue[1].from, -3);
  EXPECT_EQ(pattern(1).rangeValue[2].from, kRangeN);
  EXPECT_EQ(pattern(1).rangeValue[2].to, kRangeN);
  EXPECT_EQ(pattern(1).rangeValue[3].to, -kRangeC);
}

TEST_F(ValueTests, TextListComparesTextOrAbbreviation) {
  // Values are stored in upper case and without blanks, so "AV E" becomes AVE, and the comma
  // between values may be left out. A null pointer ends the list.
  compileLine("T=\"st\", \"AV E\" \"BLVD\"");
  const ValueTest *test = pattern(1).pValue[0];
  ASSERT_NE(test, nullptr);
  EXPECT_STREQ(test->charValue[0], "ST");
  EXPECT_STREQ(test->charValue[1], "AVE");
  EXPECT_STREQ(test->charValue[2], "BLVD");
  EXPECT_EQ(test->charValue[3], nullptr);
  EXPECT_EQ(test->compareWith, kCompareEither);
  // Blanks in the operand are ignored as well. The next operand passes only through its
  // abbreviation, since STREET is not in the list.
  setOperand(0, " AVE ");
  EXPECT_TRUE(passes());
  setOperand(0, "STREET", "ST");
  EXPECT_TRUE(passes());
  setOperand(0, "ROAD", "RD");
  EXPECT_FALSE(passes());
}

TEST_F(ValueTests, AbbreviationOnlyAndTextOnly) {
  // The letter between the equal signs picks what is compared: A the abbreviation, T the text.
  // Each half is tried with ST in the wrong place, which must fail, and in the right one.
  compileLine("T=A=\"ST\" | T=T=\"ST\"");
  EXPECT_EQ(pattern(1).pValue[0]->compareWith, kCompareAbbreviation);
  EXPECT_EQ(pattern(1).pValue[1]->compareWith, kCompareText);
  setOperand(0, "ST", "STR");
  EXPECT_FALSE(passes(0));
  setOperand(0, "STREET", "ST");
  EXPECT_TRUE(passes(0));
  setOperand(1, "STREET", "ST");
  EXPECT_FALSE(passes(1));
  setOperand(1, "ST", "");
  EXPECT_TRUE(passes(1));
}

TEST_F(ValueTests, NineValuesFitTheList) {
  compileLine("T=\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\",\"H\",\"I\"");
  EXPECT_STREQ(pattern(1).pValue[0]->charValue[8], "I");
  // Nine values leave the tenth place for the null that ends the list.
  EXPECT_EQ(pattern(1).pValue[0]->charValue[9], nullptr);
}

TEST_F(ValueTests, NumbersAndRanges) {
  compileLine("^=1, 12,300 | ^=R(10:20)");
  EXPECT_EQ(pattern(1).pValue[0]->numValue[2], 300);
  // A constant ends the list of numbers, as null ends the list of texts. In the second operand the
  // range includes both ends: 20 passes and 21 does not.
  EXPECT_EQ(pattern(1).pValue[0]->numValue[3], kUnsetNumber);
  setOperand(0, "12");
  EXPECT_TRUE(passes(0));
  setOperand(0, "13");
  EXPECT_FALSE(passes(0));
  setOperand(1, "20");
  EXPECT_TRUE(passes(1));
  setOperand(1, "21");
  EXPECT_FALSE(passes(1));
}

TEST_F(ValueTests, ValueFileLinesAreMatchedByTheirStart) {
  write("streets.txt", "MAIN STREET\n  \"OAK\tLANE\"\n");
  write("broken.txt", "\"ELM\n");
  compileLine("T=@streets.txt | T=@streets.txt | T=@broken.txt");
  // Two operands naming the same file share one open file with a reference count of 2, so three
  // uses make only two entries.
  EXPECT_EQ(pattern(1).pValue[0]->valueFile, pattern(1).pValue[1]->valueFile);
  EXPECT_EQ(stan->valueFileCount, 2);
  EXPECT_EQ(stan->valueFiles[0].refCount, 2);
  // The operand has to match the beginning of a line after blanks, tabs and quotes are taken out.
  // OAKLA therefore matches the line read as OAKLANE, while MAINX goes beyond what MAINSTREET
  // begins with.
  setOperand(0, "MAIN");
  EXPECT_TRUE(passes(0));
  setOperand(0, "OAKLA");
  EXPECT_TRUE(passes(0));
  setOperand(0, "MAINX");
  EXPECT_FALSE(passes(0));
  setOperand(2, "ELM");
  int result = -1;
  // The unmatched quote went unnoticed while compiling, because lines are examined only when an
  // operand is tested. It is an error with result 1, not a test that fails.
  EXPECT_EQ(testValues(&result, 2, operands, &pattern(1), ""), 1);
  EXPECT_NE(console().find("Error: unmatched quotes in value file:  \"ELM\n"), std::string::npos);
}

TEST_F(ValueTests, NineValueFilesCanBeOpen) {
  const char *names[] = {"v0.txt", "v1.txt", "v2.txt", "v3.txt", "v4.txt",
                         "v5.txt", "v6.txt", "v7.txt", "v8.txt", "v9.txt"};
  std::string lines = "T";
  for (int i = 0; i < 10; ++i) {
    write(names[i], "X\n");
    if (i == 9) break;
    // The files v0 to v4 go into one pattern and v5 to v8 into a second, so the limit is seen to
    // hold across patterns. The file v9 is written but not named until the last compile, which
    // then fails for the count and not for a missing file.
    lines += i == 0 ? "=@" : i == 5 ? "\nEXIT\nT=@" : " | T=@";
    lines += names[i];
  }
  compileLine(lines);
  EXPECT_EQ(stan->valueFileCount, 9);
  EXPECT_EQ(compilePatterns("T\nCOPY [1] Var\n" + lines + " | T=@v9.txt\nEXIT\n"), 1);
  EXPECT_NE(console().find("Error: too many user files \n"), std::string::npos);
}

TEST_F(ValueTests, AlternativesOfOneCondition) {
  compileLine("T[{} = \"ST\" | {} = \"AVE\"]");
  const Condition *condition = pattern(1).pCondition[0];
  ASSERT_NE(condition, nullptr);
  // This is an index, so 1 means two expressions. The operator is stored with the expression to
  // its right, hence logicOp[1].
  EXPECT_EQ(condition->lastExpression, 1);
  EXPECT_EQ(condition->logicOp[1], '|');
  EXPECT_EQ(condition->left[0].operand, 0);
  EXPECT_STREQ(condition->right[1].literal, "AVE");
  for (const char *text : {"ST", "AVE"}) {
    setOperand(0, text);
    EXPECT_TRUE(holds()) << text;
  }
  setOperand(0, "RD");
  EXPECT_FALSE(holds());
}

TEST_F(ValueTests, LengthsArithmeticAndOrder) {
  // LEN may stand before or after the operand it measures. With & both parts must hold: 1234 has
  // four characters and is even, 1235 is odd, and 12 is even but too short. Dividing by zero makes
  // the condition fail without an error, and < on texts goes by alphabetical order.
  compileLine("T[{} LEN > 3] | T[LEN {} > 3 & {} % 2 = 0] | T[{} / 0 = 0] | T[{} < \"M\"]");
  setOperand(0, "MA IN");
  EXPECT_TRUE(holds(0));
  setOperand(0, "ELM");
  EXPECT_FALSE(holds(0));
  setOperand(1, "1234");
  EXPECT_TRUE(holds(1));
  setOperand(1, "1235");
  EXPECT_FALSE(holds(1));
  setOperand(1, "12");
  EXPECT_FALSE(holds(1));
  setOperand(2, "8");
  EXPECT_FALSE(holds(2));
  setOperand(3, "ELM");
  EXPECT_TRUE(holds(3));
  setOperand(3, "OAK");
  EXPECT_FALSE(holds(3));
}

TEST_F(ValueTests, Pictures) {
  compileLine("T[{} PICT = \"nnc\"] | T[{} PICT != \"nnc\"]");
  EXPECT_STREQ(pattern(1).pCondition[0]->right[0].literal, "nnc");
  struct Case {
    const char *text;
    bool equal;
    bool differs;
  };
  // The two operators are not opposites. A text shorter than the picture, such as 12, and one with
  // a character that is neither digit nor letter, such as 12-, satisfy neither of them. A longer
  // text, such as 12A4, counts as different.
  for (Case c : {Case{"12A", true, false}, Case{"12", false, false}, Case{"123", false, true},
                 Case{"A2B", false, true}, Case{"12A4", false, true}, Case{"12-", false, false}}) {
    setOperand(0, c.text);
    setOperand(1, c.text);
    EXPECT_EQ(holds(0), c.equal) << c.text;
    EXPECT_EQ(holds(1), c.differs) << c.text;
  }
}

TEST_F(ValueTests, UserVariablesFieldsAndRanges) {
  compileLine("T[Var(1:2) = \"AB\"] | T[{SN} != \"OAK\"] | T[{} = T=\"ST\"] | T[(2:3) = \"BC\"]");
  // No program runs here to fill Var, so the test finds its slot by name and writes the value
  // directly.
  int slot = -1;
  for (int i = 0; i < stan->userVars.count; ++i) {
    if (std::strcmp(stan->userVars.names[i], "Var") == 0) slot = i;
  }
  ASSERT_GE(slot, 0);
  std::strcpy(stan->userVars.values[slot], "ABCD");
  EXPECT_TRUE(holds(0));
  std::strcpy(stan->userVars.values[slot], "XBCD");
  EXPECT_FALSE(holds(0));
  char oak[] = "OAK";
  // The condition reads the current match key value at each evaluation, so setting the key again
  // changes the outcome without compiling anew.
  ASSERT_EQ(VORN_mkSet(context, "Addr", "SN", oak), 0);
  EXPECT_FALSE(holds(1));
  char elm[] = "ELM";
  ASSERT_EQ(VORN_mkSet(context, "Addr", "SN", elm), 0);
  EXPECT_TRUE(holds(1));
  // The T before the literal limits the comparison to the text, so the abbreviation ST does not
  // help. In the last condition the range has no name before it and applies to the current
  // operand: characters 2 to 3 of ABCD are BC.
  setOperand(2, "STREET", "ST");
  EXPECT_FALSE(holds(2));
  setOperand(3, "ABCD");
  EXPECT_TRUE(holds(3));
}

}  // namespace
}  // namespace vorn::testing
