// Pattern files: the header line, the counting pass and the pattern-line
// language.
#include <gtest/gtest.h>

#include <string>

#include "compile_fixture.h"

namespace vorn::testing {
namespace {

using PatternLines = CompileTest;

// A single pattern gives a count of 2: the list ends with an extra entry whose first class is 0,
// and next links the real pattern to it. The stored line text keeps its comment, while the
// operands stop before it. An operand that names no match key field has the process -1.
TEST_F(PatternLines, FieldsBecomeOperandsWithClasses) {
  ASSERT_EQ(compilePatterns("A | B | C ; comment\nCOPY [1] {SN}\n"), 0) << console();
  EXPECT_NE(console().find("Loading non-encrypted pattern file."), std::string::npos);
  EXPECT_EQ(stan->patternCount[0], 2);
  EXPECT_STREQ(pattern(0).lineText, "A | B | C ; comment");
  // The length 4 is given on both sides so that the zero after the last class is compared too; a
  // plain string compare would stop before it.
  EXPECT_EQ(std::string(pattern(0).operandClass, 4), std::string("ABC\0", 4));
  EXPECT_EQ(pattern(0).next, &pattern(1));
  EXPECT_EQ(pattern(1).operandClass[0], 0);
  EXPECT_EQ(pattern(0).matchKeyProcess[0], -1);
}

// The check is a plain function pointer, so the lambdas in the table must not capture anything.
struct OperandCase {
  const char *line;
  void (*check)(const Pattern &);
};

class Operands : public CompileTest, public ::testing::WithParamInterface<OperandCase> {};

// The EXIT line gives the pattern its action set, and only the first pattern is handed to the
// check.
TEST_P(Operands, Parse) {
  ASSERT_EQ(compilePatterns(std::string(GetParam().line) + "\nEXIT\n"), 0) << console();
  GetParam().check(pattern(0));
}

// Each case holds one pattern line and the fields it must set. Operands are numbered from 0 by
// their place between the separators, and qualifiers such as the float or the fixed position are
// stored apart from the class.
INSTANTIATE_TEST_SUITE_P(Elements, Operands,
                         ::testing::Values(OperandCase{"*A",
                                                       [](const Pattern &p) {
                                                         EXPECT_EQ(p.floatFlag[0], 1);
                                                         EXPECT_EQ(p.operandClass[0], 'A');
                                                       }},
                                           OperandCase{"** | A",
                                                       [](const Pattern &p) {
                                                         // The double star is a class of its own, '*', and
                                                         // sets the float flag as well; the single star above
                                                         // sets only the flag and keeps the class that
                                                         // follows.
                                                         EXPECT_EQ(p.operandClass[0], '*');
                                                         EXPECT_EQ(p.floatFlag[0], 1);
                                                         EXPECT_EQ(p.operandClass[1], 'A');
                                                       }},
                                           OperandCase{"**(1:3) | A",
                                                       [](const Pattern &p) {
                                                         EXPECT_EQ(p.countRange[0].from, 1);
                                                         EXPECT_EQ(p.countRange[0].to, 3);
                                                       }},
                                           OperandCase{"%2",
                                                       [](const Pattern &p) {
                                                         // A position without a class gets class 1, the same
                                                         // value that a lone & gets further down.
                                                         EXPECT_EQ(p.operandClass[0], 1);
                                                         EXPECT_EQ(p.fixedPosition, 1);
                                                         EXPECT_EQ(p.fixedPositionValue, 2);
                                                       }},
                                           OperandCase{"%-13A",
                                                       [](const Pattern &p) {
                                                         // The position may be negative and have two digits,
                                                         // and a class may follow it directly.
                                                         EXPECT_EQ(p.operandClass[0], 'A');
                                                         EXPECT_EQ(p.fixedPositionValue, -13);
                                                       }},
                                           OperandCase{"%2n | A",
                                                       [](const Pattern &p) {
                                                         // The n after the number turns it into a line
                                                         // position, so the token position stays 0. The field
                                                         // takes up operand 0 without a class, and A becomes
                                                         // operand 1.
                                                         EXPECT_EQ(p.linePosition, 2);
                                                         EXPECT_EQ(p.fixedPositionValue, 0);
                                                         EXPECT_EQ(p.operandClass[0], 0);
                                                         EXPECT_EQ(p.operandClass[1], 'A');
                                                       }},
                                           OperandCase{"%-1n%2 | A",
                                                       [](const Pattern &p) {
                                                         // Line and token position can stand in one field.
                                                         // With the token position present, operand 0 gets
                                                         // class 1 and no longer stays empty.
                                                         EXPECT_EQ(p.linePosition, -1);
                                                         EXPECT_EQ(p.fixedPositionValue, 2);
                                                         EXPECT_EQ(p.operandClass[0], 1);
                                                       }},
                                           OperandCase{"#n | A",
                                                       [](const Pattern &p) {
                                                         EXPECT_EQ(p.floatFromRight, 1);
                                                         EXPECT_EQ(p.operandClass[0], 'n');
                                                       }},
                                           OperandCase{"#?",
                                                       [](const Pattern &p) {
                                                         EXPECT_EQ(p.operandClass[0], '?');
                                                       }},
                                           OperandCase{"3*",
                                                       [](const Pattern &p) {
                                                         // A number before the star makes it a repeat count,
                                                         // so the star must not set the float flag as in
                                                         // "*A".
                                                         EXPECT_EQ(p.multiRetypeCount, 3);
                                                         EXPECT_EQ(p.floatFlag[0], 0);
                                                       }},
                                           OperandCase{"0 * T",
                                                       [](const Pattern &p) {
                                                         // A count of 0 is stored as 30, the same limit that
                                                         // larger counts are cut to, and blanks around the
                                                         // star are allowed.
                                                         EXPECT_EQ(p.multiRetypeCount, 30);
                                                         EXPECT_EQ(p.operandClass[0], 'T');
                                                       }},
                                           OperandCase{"(1:3)",
                                                       [](const Pattern &p) {
                                                         // A range without a class stands for '?', and its
                                                         // bounds go to countRange.
                                                         EXPECT_EQ(p.operandClass[0], '?');
                                                         EXPECT_EQ(p.countRange[0].from, 1);
                                                         EXPECT_EQ(p.countRange[0].to, 3);
                                                       }},
                                           OperandCase{"^(2:-1)",
                                                       [](const Pattern &p) {
                                                         // After ^ the same notation fills rangeValue and
                                                         // leaves countRange at 0, so the two must not be
                                                         // mixed up. The end -1 is stored as written.
                                                         EXPECT_EQ(p.operandClass[0], '^');
                                                         EXPECT_EQ(p.rangeValue[0].from, 2);
                                                         EXPECT_EQ(p.rangeValue[0].to, -1);
                                                         EXPECT_EQ(p.countRange[0].from, 0);
                                                       }},
                                           OperandCase{"^ | {SN}",
                                                       [](const Pattern &p) {
                                                         // A field in braces is an operand that takes no
                                                         // token; its process is the one whose dictionary
                                                         // holds the name, here process 0.
                                                         EXPECT_STREQ(p.matchKeyField[1], "SN");
                                                         EXPECT_EQ(p.noTokenOperand[1], 1);
                                                         EXPECT_EQ(p.matchKeyProcess[1], 0);
                                                       }},
                                           OperandCase{"+ | 3 | -2 | - 4",
                                                       [](const Pattern &p) {
                                                         // The plus sign and bare numbers are all stored as
                                                         // class '?'. Plus adds the single-word flag, while 3
                                                         // acts as a range whose start and end are both 3.
                                                         // The last field shows that a blank between the
                                                         // minus sign and the digit does not matter.
                                                         EXPECT_EQ(p.operandClass[0], '?');
                                                         EXPECT_EQ(p.singleWord[0], 1);
                                                         EXPECT_EQ(p.countRange[1].from, 3);
                                                         EXPECT_EQ(p.rangeValue[1].to, 3);
                                                         EXPECT_EQ(p.operandClass[2], '?');
                                                         EXPECT_EQ(p.countRange[2].from, -2);
                                                         EXPECT_EQ(p.operandClass[3], '?');
                                                         EXPECT_EQ(p.rangeValue[3].to, -4);
                                                       }},
                                           OperandCase{"\\| | & | \\&",
                                                       [](const Pattern &p) {
                                                         // A backslash makes a special character an ordinary
                                                         // class: \| does not separate fields, and \& is the
                                                         // class '&' where a bare & is stored as 1.
                                                         EXPECT_EQ(p.operandClass[0], '|');
                                                         EXPECT_EQ(p.operandClass[1], 1);
                                                         EXPECT_EQ(p.operandClass[2], '&');
                                                       }},
                                           OperandCase{"!T | ! | - | / ",
                                                       [](const Pattern &p) {
                                                         // An exclamation mark negates only when something
                                                         // follows it in the field. Alone it is the class '!'
                                                         // and must not set the flag.
                                                         EXPECT_EQ(p.negated[0], 1);
                                                         EXPECT_EQ(p.operandClass[1], '!');
                                                         EXPECT_EQ(p.negated[1], 0);
                                                         EXPECT_EQ(p.operandClass[2], '-');
                                                         EXPECT_EQ(p.operandClass[3], '/');
                                                       }},
                                           OperandCase{"T | $ [{} = \"X\"] | [{SN} = \"Y\"]",
                                                       [](const Pattern &p) {
                                                         // A condition may follow a class or be a whole
                                                         // field. Only the second kind is marked
                                                         // conditionOnly and takes no token, and such a field
                                                         // may stand after $, although a further class there
                                                         // is an error.
                                                         EXPECT_EQ(p.operandClass[1], '$');
                                                         EXPECT_NE(p.pCondition[1], nullptr);
                                                         EXPECT_EQ(p.conditionOnly[1], 0);
                                                         EXPECT_EQ(p.conditionOnly[2], 1);
                                                         EXPECT_EQ(p.noTokenOperand[2], 1);
                                                       }},
                                           OperandCase{"*!T | n", [](const Pattern &p) {
                                                         // A float followed by a negated class is legal only
                                                         // here, in the first operand; the error cases below
                                                         // refuse it in a later one.
                                                         EXPECT_EQ(p.negated[0], 1);
                                                         EXPECT_EQ(p.floatFlag[0], 1);
                                                         EXPECT_EQ(p.operandClass[1], 'n');
                                                       }}));

struct ErrorCase {
  const char *line;
  const char *message;
};

class PatternErrors : public CompileTest, public ::testing::WithParamInterface<ErrorCase> {};

// Each bad line is followed by a good EXIT, so exactly one error must be counted. Besides the
// message, the report must give the line number and the pattern file.
TEST_P(PatternErrors, AreReportedWithLineAndFile) {
  EXPECT_EQ(compilePatterns(std::string(GetParam().line) + "\nEXIT\n"), 1);
  std::string expected = std::string(GetParam().message);
  EXPECT_NE(console().find(expected), std::string::npos) << console();
  EXPECT_NE(console().find("\nline number = "), std::string::npos) << console();
  EXPECT_NE(console().find("\nfile Addr.pat\n"), std::string::npos) << console();
  EXPECT_EQ(stan->patternErrors, 1);
}

// Many cases lie close to a legal line above: "%123" has one digit too many, "05*" a leading zero,
// "12" no star, and "A | *!B" the float and negation outside the first operand. {S} is refused for
// its form and {ZZ} because no dictionary has it. A pattern that only moves to a line, such as
// "%2n" or "#n | $", is refused because no operand is left to match.
INSTANTIATE_TEST_SUITE_P(
    Language, PatternErrors,
    ::testing::Values(
        ErrorCase{"A B", "Error: more than one class found in single pattern section:\n A B\n"},
        ErrorCase{"A | $ | B", "Error: End_of_field class must be last:\n"},
        ErrorCase{"$", "Error: End_of_field class must be last:\n"},
        ErrorCase{"A | $=\"X\"", "Error: End_of_field class must be last:\n"},
        ErrorCase{"3* | A", "Error: MultiRetype pattern must stand alone:\n"},
        ErrorCase{"{ZZ}", "Error: match key field name not found:\n"},
        ErrorCase{"{S}", "Error: match key incorrectly specified:\n"},
        ErrorCase{"A(1:3)", "improper use of range:\n"},
        ErrorCase{"(1:n)", "improper use of range:\n"},
        ErrorCase{"12", "Error: incorrect grammar for MultiRetype:\n"},
        ErrorCase{"05*", "Error: incorrect grammar for MultiRetype:\n"},
        ErrorCase{"0", "Error: NULL Class can only be used in RETYPE action:\n"},
        ErrorCase{"!*A", "Error: negation qualifier may not precede float_qualifier\n"},
        ErrorCase{"* | A", "Error: float qualifier needs following class:\n"},
        ErrorCase{"**=\"X\"",
                  "Error: two float specifiers must be followed by a pattern field separator\n"
                  "          or a range specification or must end the pattern line:\n"},
        ErrorCase{"** A", "Error: two float specifiers must be followed"},
        ErrorCase{"A | *!B",
                  "Error: float specifier followed by negated class may only occur\n"
                  "       for operand 1:\n"},
        ErrorCase{"**(-2:-1)", "Error: negative range values on match_all_classes not allowed\n"},
        ErrorCase{"!&", "Error: negation qualifier may not precede single_token_specifier\n"},
        ErrorCase{"A | #B", "Error: float from right qualifier can only occur in first field\n"},
        ErrorCase{"# | A", "Error: float_from_right qualifier needs following class:\n"},
        ErrorCase{"A | %2", "Error: fixed position qualifier can only occur in first field\n"},
        ErrorCase{"%123", "Error: bad numeric position for fixed position qualifier:\n"},
        ErrorCase{"%A", "Error: bad numeric position for fixed position qualifier:\n"},
        ErrorCase{"%0", "Error: fixed position arg must be non-zero\n"},
        ErrorCase{"%2nA", "Error: class immediately follows newline positioning - use '|'\n"},
        ErrorCase{"A {SN}", "Error: improper input in line:\n"},
        ErrorCase{"A | | B", "Error: improper input in line:\n"},
        ErrorCase{"** | $",
                  "Error: ** grabs all tokens - cannot be followed by end_of_field class\n"},
        ErrorCase{"** | *A", "Error: float qualified class follows universal class ** | *A\n"},
        ErrorCase{"n | A", "Error: unqualified eol class may not be first element of pattern:\n"},
        ErrorCase{"A | !$", "Error: end_of_field class may not be qualified:\n"},
        ErrorCase{"A | *n", "Error: not/float qualifier for end_of_line class is illegal:\n"},
        ErrorCase{"!3", "Error: not qualifier cannot be used with numeric alpha class\n"},
        ErrorCase{"%2n", "Error: pattern only positions to newline - no operands specified\n"},
        ErrorCase{"#n | $", "Error: pattern only positions to newline - no operands specified\n"}));

// Eight fields are the limit. The ninth stops the reading of the file, so the later line "A B", an
// error in itself, must not be reported.
TEST_F(PatternLines, NinthFieldEndsTheFile) {
  EXPECT_EQ(compilePatterns("A|B|C|D|E|F|G|H|I\nEXIT\nA B\nEXIT\n"), 1);
  EXPECT_NE(console().find("Error: max number of fields exceeded in current pattern\n"),
            std::string::npos);
  EXPECT_EQ(console().find("more than one class"), std::string::npos);
}

TEST_F(PatternLines, EveryErrorOfTheLinesIsReported) {
  EXPECT_EQ(compilePatterns("A B\nEXIT\n; comment\n\nC D\nEXIT\n"), 1);
  EXPECT_NE(console().find("line number = 2\n"), std::string::npos);
  EXPECT_NE(console().find("line number = 6\n"), std::string::npos);
}

// A count above the limit is no error: 40 is cut to 30 with a warning, and the compile still
// returns 0.
TEST_F(PatternLines, MultiRetypeCountAboveThirtyIsAWarning) {
  EXPECT_EQ(compilePatterns("40*\nRETYPE [1] A\n"), 0) << console();
  EXPECT_NE(console().find("Warning: MultiRetype num too large - set to MAX_TOKENS:\n 40*\n"),
            std::string::npos);
  EXPECT_EQ(pattern(0).multiRetypeCount, 30);
}

// Word 0 has a bit for each summarized class that occurs, and word 1 only for those that occur a
// second time, here G. The expected words contain neither A nor the negated H.
TEST_F(PatternLines, ClassSummaryHoldsClassesUsedOnceAndTwice) {
  ASSERT_EQ(compilePatterns("A | G | G | ? | !H | T\nEXIT\nZ\n"), 0) << console();
  // A letter's bit is its distance from 'A', so G is bit 6 and T is bit 19; the class '?' has bit
  // 29, beyond the letters.
  uint32_t g = 1u << ('G' - 'A');
  uint32_t t = 1u << ('T' - 'A');
  uint32_t unknown = 1u << 29;
  EXPECT_EQ(stan->patternClassFlags[0][0].words[0], g | t | unknown);
  EXPECT_EQ(stan->patternClassFlags[0][0].words[1], g);
  // The closing Z has no action set. The compile accepts that at the end of the file, and the
  // second entry holds no class bits.
  EXPECT_EQ(stan->patternClassFlags[0][1].words[0], 0u);
}

// Only a pattern that tests its first operand, a plain class, on the first
// visible token has a leading class: any other may start elsewhere.
TEST_F(PatternLines, LeadingClassOnlyForPlainFirstClassTests) {
  ASSERT_EQ(compilePatterns("^ | ? | T\nEXIT\n? | T\nEXIT\n*T | ?\nEXIT\n!^ | T\nEXIT\n& | T\nEXIT\n"
                            "** | T\nEXIT\n#T | ?\nEXIT\n%1 T\nEXIT\nT | $\nEXIT\n"),
            0)
      << console();
  // The entries follow the order of the nine patterns. The plain ^ and ? lead, the next six are
  // zero because of a float, a negation, &, **, # or a position, and the last keeps T although $
  // follows.
  const char expected[] = {'^', '?', 0, 0, 0, 0, 0, 0, 'T'};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(stan->patternClassFlags[0][i].leadingClass, expected[i]) << i;
}

// Here file is the whole pattern text, not one line, since these errors concern the order of
// lines.
struct StructureCase {
  const char *file;
  const char *message;
};

class Structure : public CompileTest, public ::testing::WithParamInterface<StructureCase> {};

// These errors come from the counting pass and are worded differently from those of the pattern
// language: the file is named first, and the line number follows without an equals sign.
TEST_P(Structure, CountingPassRefuses) {
  EXPECT_EQ(compilePatterns(GetParam().file), 1);
  EXPECT_NE(console().find(GetParam().message), std::string::npos) << console();
  EXPECT_NE(console().find("pattern file Addr.pat\nline number "), std::string::npos) << console();
}

// Each pattern line needs its own action set, so two patterns in a row and an EXIT without a
// pattern give the same message. A CALL must be the last action or be followed only by EXIT. A
// surplus \END_SUB and a missing one are also reported alike.
INSTANTIATE_TEST_SUITE_P(
    Files, Structure,
    ::testing::Values(
        StructureCase{"A\nB\nEXIT\n", "pattern lines and actions sets out of synch\n"},
        StructureCase{"EXIT\n", "pattern lines and actions sets out of synch\n"},
        StructureCase{"A\nCALL X\nCALL Y\n\\SUB X\nB\nEXIT\n\\END_SUB\n",
                      "Error: more than one subroutine call for current pattern\n"},
        StructureCase{"A\nCALL X\nCOPY [1] {SN}\n\\SUB X\nB\nEXIT\n\\END_SUB\n",
                      "Error: subroutine calls may be followed by no commands or by EXIT\n"},
        StructureCase{"A\nEXIT\n\\SUB X\nB\nCALL X\n\\END_SUB\n",
                      "Error: subroutine calls cannot be made from within subroutines\n"},
        StructureCase{"\\SUB X\nB\nEXIT\n\\END_SUB\n",
                      "Error: must have main pattern/action section before first \\SUB \n"},
        StructureCase{"A\nEXIT\n\\SUB X\nB\nEXIT\n\\END_SUB\n\\END_SUB\n",
                      "Error: subroutine statements and subroutine end statements out of synch\n"},
        StructureCase{"A\nEXIT\n\\SUB X\nB\nEXIT\n",
                      "Error: subroutine statements and subroutine end statements out of synch\n"},
        StructureCase{"A\nCALL X\n", "Error: subroutine calls but no subroutines\n"}));

// The patterns outside any subroutine form the entry "main". Empty has no patterns and gets no
// entry, which leaves two entries for three sections.
TEST_F(PatternLines, SubroutinesFillTheTable) {
  ASSERT_EQ(compilePatterns("A\nCALL Two\nEXIT\nB\nEXIT\n\\SUB Empty\n\\END_SUB\n"
                            "\\SUB Two\nC\nRETURN\nD\nEXIT\n\\END_SUB\n"),
            0)
      << console();
  ASSERT_EQ(stan->subRoutineCount[0], 2);
  const SubRoutine *table = stan->subRoutines[0];
  EXPECT_STREQ(table[0].name, "main");
  // Pattern numbers run on through the whole file: A and B are 0 and 1 in main, C and D are 2 and
  // 3 in Two. Both bounds are inclusive.
  EXPECT_EQ(table[0].firstPattern, 0);
  EXPECT_EQ(table[0].lastPattern, 1);
  EXPECT_STREQ(table[1].name, "Two");
  EXPECT_EQ(table[1].firstPattern, 2);
  EXPECT_EQ(table[1].lastPattern, 3);
  // Calls are kept in a table of their own, with a flag that records whether EXIT came after the
  // CALL.
  ASSERT_EQ(stan->subRoutineCallCount[0], 1);
  EXPECT_STREQ(stan->subRoutineCalls[0][0].name, "Two");
  EXPECT_EQ(stan->subRoutineCalls[0][0].followedByExit, 1);
}

// Three faults in turn: a call to a name that is not defined, one name defined twice, and a name
// that starts with a digit. The fixture clears the console before each compile, so no message can
// be left over from the one before.
TEST_F(PatternLines, SubroutineNamesAreChecked) {
  EXPECT_EQ(compilePatterns("A\nCALL Nowhere\n\\SUB Two\nC\nEXIT\n\\END_SUB\n"), 1);
  EXPECT_NE(console().find("Error: CALL subroutine name not found\n Nowhere\n"), std::string::npos);
  EXPECT_EQ(
      compilePatterns("A\nEXIT\n\\SUB Two\nC\nEXIT\n\\END_SUB\n\\SUB Two\nD\nEXIT\n\\END_SUB\n"),
      1);
  EXPECT_NE(console().find("Error: two subroutines within the same process have the same name\n"),
            std::string::npos);
  EXPECT_EQ(compilePatterns("A\nEXIT\n\\SUB 2x\nC\nEXIT\n\\END_SUB\n"), 1);
  EXPECT_NE(console().find("Error: bad subroutine name\n"), std::string::npos);
}

// The other two files are written by hand, so the pattern file is the only one missing and the
// error cannot come from its companions.
TEST_F(PatternLines, MissingPatternFileIsReported) {
  write("Addr.cls", kClasses);
  write("Addr.dct", kDictionary);
  EXPECT_EQ(compile("RECORD 80\nSTANDARDIZE Addr\n"), 1);
  EXPECT_NE(console().find("error opening processPatternFile:\n Addr.pat\n"), std::string::npos);
}

}  // namespace
}  // namespace vorn::testing
