// The compiled pattern program: instructions and fail addresses of each
// construct, sentinels resolved, subroutine and call tables.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compile_fixture.h"

namespace vorn::testing {
namespace {

using Step = std::pair<int, int>;  // instruction, fail address
using Program = std::vector<Step>;

// Reads the compiled tables back as plain vectors, so that a test can compare a whole program in
// one assertion. Index 0 of each table is used throughout. The position of a step in the vector is
// its address, so a fail address can be looked up directly as an index.
class Programs : public CompileTest {
 protected:
  // Pairs each instruction with the fail address stored at the same index. A fail address of 0
  // means that the instruction has none; address 0 is the first instruction, and no expected
  // program here fails to it.
  Program program() const {
    Program steps;
    const CompiledPrograms *programs = stan->programs;
    // Stops at the instruction count, so whatever the arrays hold past the program never reaches
    // the vectors. A test of those entries has to read the arrays itself.
    for (int a = 0; a < programs->instructionCount[0]; ++a) {
      steps.emplace_back(programs->instructionArray[0][a], programs->failAddressArray[0][a]);
    }
    return steps;
  }
  // Drops the fail addresses but keeps the positions, for tests where the order of instructions is
  // what matters.
  std::vector<int> instructions() const {
    std::vector<int> values;
    for (const Step &step : program()) values.push_back(step.first);
    return values;
  }
  // Addresses from kFailToActions upwards count as unresolved, so one strict bound covers them
  // all. The message names the instruction that kept such an address.
  void expectNoSentinel() const {
    for (const Step &step : program()) EXPECT_LT(step.second, kFailToActions) << step.first;
  }
};

// Gives the smallest complete program, from which the longer ones below can be read: a pattern
// header, a start, the steps of one operand, the actions and the end mark. The header, the advance
// and the class test all fail to 7, which is kInsEndOfMain.
TEST_F(Programs, OnePatternWithOneAction) {
  ASSERT_EQ(compilePatterns("A\nEXIT\n"), 0) << console();
  EXPECT_EQ(program(), (Program{{kInsFirstPattern, 7}, {kInsPlainStart, 0}, {kInsNextOperand, 0},
                                {kInsAdvance, 7}, {kInsClass, 7}, {kInsActions, 0}, {kInsExit, 0},
                                {kInsEndOfMain, 0}}));
  // The program has 8 steps, so index 8 is the first entry after it and index 107 lies a hundred
  // past the last step. Both must read as zero.
  EXPECT_EQ(stan->programs->instructionArray[0][8], 0);
  EXPECT_EQ(stan->programs->instructionArray[0][107], 0);
}

// The decoded form replaces the first instruction of each run by the run
// and keeps the others, which fail addresses lead to.
TEST_F(Programs, DecodedFormMarksTheRuns) {
  // The two patterns mix operands that form a run with one that does not: the operands *A, ?, B
  // and C have their kInsNextOperand replaced by a run, while & keeps the plain instruction at 19.
  // The plain start at 15 is kept as well.
  ASSERT_EQ(compilePatterns("*A | ? | B\nEXIT\nC | &\nEXIT\n"), 0) << console();
  // The decoded form is read with the same count as the plain one. Each run takes the place of one
  // instruction and removes none, so a fail address means the same position in both forms.
  std::vector<int> decoded(stan->programs->decodedArray[0],
                           stan->programs->decodedArray[0] + stan->programs->instructionCount[0]);
  EXPECT_EQ(decoded, (std::vector<int>{kInsFirstPattern, kRunFloatingStart, kInsFloatingRetry,
                                       kRunOperandFloatClass, kInsAdvance, kInsFloatClass,
                                       kRunOperandUnknownWords, kInsAdvance, kInsUnknownWords,
                                       kRunOperandClass, kInsAdvance, kInsClass, kInsActions, kInsExit,
                                       kInsNextPattern, kInsPlainStart, kRunOperandClass, kInsAdvance,
                                       kInsClass, kInsNextOperand, kInsAdvance, kInsAnyToken, kInsActions,
                                       kInsExit, kInsEndOfMain}));
}

TEST_F(Programs, FailuresGoToTheNextPattern) {
  ASSERT_EQ(compilePatterns("A\nEXIT\nB\nEXIT\n"), 0) << console();
  // Steps 0 to 6 belong to A and fail to 7, the header of B. The steps of B, the last pattern,
  // fail to 14, the end of the main program.
  EXPECT_EQ(program(), (Program{{kInsFirstPattern, 7}, {kInsPlainStart, 0}, {kInsNextOperand, 0},
                                {kInsAdvance, 7}, {kInsClass, 7}, {kInsActions, 0}, {kInsExit, 0},
                                {kInsNextPattern, 14}, {kInsPlainStart, 0}, {kInsNextOperand, 0},
                                {kInsAdvance, 14}, {kInsClass, 14}, {kInsActions, 0}, {kInsExit, 0},
                                {kInsEndOfMain, 0}}));
}

TEST_F(Programs, FloatingOperandRetriesFromItsStart) {
  ASSERT_EQ(compilePatterns("*A | B\nEXIT\n"), 0) << console();
  // The two ways to fail differ. When the class test of B at 8 fails, control returns to 2, the
  // retry, and the search for A goes on from a later token. When an advance fails, or the floating
  // class at 5 finds nothing, it goes to 11 and the pattern is given up.
  EXPECT_EQ(program(), (Program{{kInsFirstPattern, 11}, {kInsFloating, 11}, {kInsFloatingRetry, 11},
                                {kInsNextOperand, 0}, {kInsAdvance, 11}, {kInsFloatClass, 11},
                                {kInsNextOperand, 0}, {kInsAdvance, 11}, {kInsClass, 2},
                                {kInsActions, 0}, {kInsExit, 0}, {kInsEndOfMain, 0}}));
}

TEST_F(Programs, UniversalClassPositionsTheNextOperand) {
  ASSERT_EQ(compilePatterns("** | A\nEXIT\n"), 0) << console();
  // The universal operand takes steps 3 to 6, and A adds only its class test at 7, with no
  // kInsNextOperand or kInsAdvance of its own, because kInsUniversalToClass has already moved to
  // the token to test. A failed test at 7 goes back to the retry at 2.
  EXPECT_EQ(program(), (Program{{kInsFirstPattern, 10}, {kInsFloating, 10}, {kInsFloatingRetry, 10},
                                {kInsNextOperand, 0}, {kInsRememberSecondClass, 0},
                                {kInsAdvance, 10}, {kInsUniversalToClass, 10}, {kInsClass, 2},
                                {kInsActions, 0}, {kInsExit, 0}, {kInsEndOfMain, 0}}));
}

TEST_F(Programs, UniversalClassAtTheEnd) {
  ASSERT_EQ(compilePatterns("A | **\nEXIT\n"), 0) << console();
  // The advance at 6 fails to 7, the step right after it, so the pattern goes on to its actions
  // even if no token follows A. A final universal operand can therefore match nothing at all.
  EXPECT_EQ(program(), (Program{{kInsFirstPattern, 10}, {kInsPlainStart, 0}, {kInsNextOperand, 0},
                                {kInsAdvance, 10}, {kInsClass, 10}, {kInsNextOperand, 0},
                                {kInsAdvance, 7}, {kInsUniversalLast, 0}, {kInsActions, 0},
                                {kInsExit, 0}, {kInsEndOfMain, 0}}));
}

TEST_F(Programs, UniversalBeforeEndOfLineAndUnresolvedActionStart) {
  // The second pattern has no action lines, so its steps must get real addresses without an action
  // to point at. The check for sentinels runs over both patterns.
  ASSERT_EQ(compilePatterns("** | n\nEXIT\n** | \\*\n"), 0) << console();
  Program steps = program();
  // Failing to the next step makes this advance optional: the universal operand is tried whether
  // or not a token is left.
  EXPECT_EQ(steps[5], Step(kInsAdvance, 6));
  EXPECT_EQ(steps[6], Step(kInsUniversalToEndOfLine, 11));
  // A failed end of line returns to the retry at 2, as a class after a floating operand does.
  EXPECT_EQ(steps[8], Step(kInsEndOfLine, 2));
  EXPECT_EQ(steps[16], Step(kInsAdvance, 19));
  expectNoSentinel();
  EXPECT_EQ(steps.back(), Step(kInsEndOfMain, 0));
}

// An end of line after a class operand has advanced to the next token, so
// a universal operand after it starts there: the final one without an
// advance of its own, one before a class with its advance kept for the
// retries (the advance that the following test fails to), and passed over
// on the first try by an end of field that fails to the universal's
// instruction.
TEST_F(Programs, UniversalAfterAnEndOfLineStartsOnTheCurrentToken) {
  // In the second pattern the end of field at 22 fails to 24 while tokens remain, which jumps over
  // the advance at 23 and tests the current token first. If the condition at 26 fails, control
  // goes to 23, advances and searches on from there. The class at 25 fails to 29 and ends the
  // pattern.
  ASSERT_EQ(compilePatterns("^ | n | **\nEXIT\n^ | n | ** | T [{} = \"AVE\"]\nEXIT\n"), 0) << console();
  EXPECT_EQ(program(), (Program{{kInsFirstPattern, 12}, {kInsPlainStart, 0}, {kInsNextOperand, 0},
                                {kInsAdvance, 12}, {kInsClass, 12}, {kInsNextOperand, 0},
                                {kInsAdvance, 12}, {kInsEndOfLine, 12}, {kInsNextOperand, 0},
                                {kInsUniversalLast, 0}, {kInsActions, 0}, {kInsExit, 0},
                                {kInsNextPattern, 29}, {kInsPlainStart, 0}, {kInsNextOperand, 0},
                                {kInsAdvance, 29}, {kInsClass, 29}, {kInsNextOperand, 0},
                                {kInsAdvance, 29}, {kInsEndOfLine, 29}, {kInsNextOperand, 0},
                                {kInsRememberSecondClass, 0}, {kInsEndOfField, 24},
                                {kInsAdvance, 29}, {kInsUniversalToClass, 29}, {kInsClass, 29},
                                {kInsCondition, 23}, {kInsActions, 0}, {kInsExit, 0},
                                {kInsEndOfMain, 0}}));
}

// A floating class after an end of line that has advanced starts its
// search on the current token: an end of field passes over the advance
// that its test fails to, so each retry searches on from the next token
// without testing the end of line again.  After an end of line in operand
// 0, which has not advanced, the floating class keeps its plain advance.
TEST_F(Programs, FloatingClassAfterAnEndOfLineRetriesFromTheNextToken) {
  // In the first pattern the end of field at 9 fails to 11, past the advance at 10, and the value
  // test at 12 fails back to 10. The second pattern has no kInsEndOfLine: its operand 0 leaves
  // only the kInsNextOperand at 21, followed by the one of *T at 22.
  ASSERT_EQ(compilePatterns("^ | n | *T = \"AVE\" | ?\nEXIT\n#n | *T\nEXIT\n"), 0) << console();
  EXPECT_EQ(
      program(),
      (Program{{kInsFirstPattern, 18}, {kInsPlainStart, 0}, {kInsNextOperand, 0}, {kInsAdvance, 18},
               {kInsClass, 18}, {kInsNextOperand, 0}, {kInsAdvance, 18}, {kInsEndOfLine, 18},
               {kInsNextOperand, 0}, {kInsEndOfField, 11}, {kInsAdvance, 18}, {kInsFloatClass, 18},
               {kInsValueTest, 10}, {kInsNextOperand, 0}, {kInsAdvance, 18}, {kInsUnknownWords, 18},
               {kInsActions, 0}, {kInsExit, 0}, {kInsNextPattern, 27}, {kInsFloatFromRight, 27},
               {kInsFloatFromRightRetry, 27}, {kInsNextOperand, 0}, {kInsNextOperand, 0},
               {kInsAdvance, 27}, {kInsFloatClass, 27}, {kInsActions, 0}, {kInsExit, 0},
               {kInsEndOfMain, 0}}));
}

TEST_F(Programs, EndOfFieldAndFinalEndOfLineSkipTheirTest) {
  // An advance that finds no token has already shown that the field is at its end, so it jumps
  // over the test to the actions: from 6 to 8 in the first pattern and from 16 to 18 in the
  // second. The test itself runs only when there was a token to move to.
  ASSERT_EQ(compilePatterns("A | $\nEXIT\nA | n\nEXIT\n"), 0) << console();
  Program steps = program();
  EXPECT_EQ(steps[6], Step(kInsAdvance, 8));
  EXPECT_EQ(steps[7].first, kInsEndOfField);
  EXPECT_EQ(steps[16], Step(kInsAdvance, 18));
  EXPECT_EQ(steps[17].first, kInsEndOfLine);
}

TEST_F(Programs, HeadersOfPositionedPatterns) {
  // Each pattern has a different header. A position without a class, as in %2, tests for any
  // token, and %2n%1 needs two start instructions, one for the line and one for the place in it.
  // The pattern 3*T has neither start nor operand steps, only two kInsActions and the multiple
  // retype.
  ASSERT_EQ(compilePatterns("%2\nEXIT\n%-1A\nEXIT\n#A\nEXIT\n%2n%1 | B\nEXIT\n3*T\nRETYPE [1] X\n"),
            0)
      << console();
  std::vector<int> values = instructions();
  std::vector<int> expected = {kInsFirstPattern, kInsFixedFromStart, kInsNextOperand, kInsAdvance,
                               kInsAnyToken, kInsActions, kInsExit, kInsNextPattern,
                               kInsFixedFromEnd, kInsNextOperand, kInsAdvance, kInsClass,
                               kInsActions, kInsExit, kInsNextPattern, kInsFloatFromRight,
                               kInsFloatFromRightRetry, kInsNextOperand, kInsAdvance, kInsClass,
                               kInsActions, kInsExit, kInsNextPattern, kInsLineFromStart,
                               kInsFixedFromStart, kInsNextOperand, kInsAdvance, kInsAnyToken,
                               kInsNextOperand, kInsAdvance, kInsClass, kInsActions, kInsExit,
                               kInsNextPattern, kInsActions, kInsActions, kInsMultiRetypeClass,
                               kInsEndOfMain};
  EXPECT_EQ(values, expected);
  // The advance at 18 leaves the #A pattern for the next header at 22, while the class at 19
  // returns to the retry at 16. Unlike the class of *A, this one is a plain kInsClass and relies
  // on the header to move the start.
  EXPECT_EQ(program()[18].second, 22);
  EXPECT_EQ(program()[19].second, 16);
}

TEST_F(Programs, RangesAndTests) {
  // Each bound of a range adds one instruction, chosen by its sign: 1 gives kInsCountStartPositive
  // and -2 gives kInsCountEndNegative. The last two operands have no kInsAdvance, since a key
  // field match and a condition standing alone test no token.
  ASSERT_EQ(compilePatterns("(1:-2) | T=\"X\"[{} = \"X\"] | {SN}=\"Y\" | [{SN} = \"Z\"]\nEXIT\n"),
            0)
      << console();
  EXPECT_EQ(instructions(),
            (std::vector<int>{kInsFirstPattern, kInsPlainStart, kInsNextOperand, kInsAdvance,
                              kInsUnknownWords, kInsCountStartPositive, kInsCountEndNegative,
                              kInsNextOperand, kInsAdvance, kInsClass, kInsValueTest, kInsCondition,
                              kInsNextOperand, kInsMatchKeyField, kInsNextOperand,
                              kInsConditionAlone, kInsActions, kInsExit, kInsEndOfMain}));
}

TEST_F(Programs, SubroutinesEndWithReturn) {
  // Main holds patterns A and B in steps 0 to 15, and the subroutine follows from 16 to 24. Its
  // first pattern opens with kInsNextPattern, as kInsFirstPattern appears only at address 0.
  ASSERT_EQ(compilePatterns("A\nCALL Sub\nEXIT\nB\nEXIT\n\\SUB Sub\nC\nCOPY [1] {SN}\n\\END_SUB\n"),
            0)
      << console();
  Program steps = program();
  std::vector<int> values = instructions();
  EXPECT_EQ(
      values,
      (std::vector<int>{kInsFirstPattern, kInsPlainStart, kInsNextOperand, kInsAdvance, kInsClass,
                        kInsActions, kInsCall, kInsExit, kInsNextPattern, kInsPlainStart,
                        kInsNextOperand, kInsAdvance, kInsClass, kInsActions, kInsExit,
                        kInsEndOfMain, kInsNextPattern, kInsPlainStart, kInsNextOperand,
                        kInsAdvance, kInsClass, kInsActions, kInsSourceOperand, kInsStoreField,
                        kInsReturn}));
  // Failures in the last pattern of a subroutine go to its kInsReturn at 24. Those in the last
  // pattern of main go to 15, so main stops at its own end and never runs on into the subroutine
  // at 16.
  EXPECT_EQ(steps[16].second, 24);
  EXPECT_EQ(steps[19].second, 24);
  EXPECT_EQ(steps[11].second, 15);
  // The only subroutine of the file sits at index 1 of its table, while its call is at index 0 of
  // the call table.
  EXPECT_EQ(stan->subRoutines[0][1].startAddress, 16);
  const SubRoutineCall &call = stan->subRoutineCalls[0][0];
  EXPECT_EQ(call.jumpFromPC, 6);
  EXPECT_EQ(call.targetPC, 16);
  // Set because the step after the call, at 7, is kInsExit.
  EXPECT_EQ(call.followedByExit, 1);
  EXPECT_EQ(call.callingPattern, 0);
  // Patterns are numbered from 0 through main and then the subroutine: A is 0, B is 1 and C is 2.
  EXPECT_EQ(call.targetFirstPattern, 2);
}

TEST_F(Programs, FileWithoutPatternsHasNoProgram) {
  // A file with only a comment compiles successfully, yet it gets no instructions at all, not even
  // kInsEndOfMain. Code that walks a program must therefore accept a count of 0.
  ASSERT_EQ(compilePatterns("; nothing\n"), 0) << console();
  EXPECT_EQ(stan->programs->instructionCount[0], 0);
  EXPECT_EQ(stan->programs->instructionArray[0][0], 0);
}

// Every instruction that the compiler emits is one of the table's, and it
// has a fail address exactly when the table gives it one.
TEST_F(Programs, FailAddressesAreThoseOfTheTable) {
  // The table file has to exist before the compile, because a CONVERT action below names it.
  write("t.tbl", "A B\n");
  // Gathers the constructs of the tests above into one file. A new construct should be added here
  // too, so that its instructions are checked against the table.
  ASSERT_EQ(compilePatterns("T\nCOPY [1] Var\nCOPY_C [1] Var\nCONCAT_A [1](1:2) {SN}\n"
                            "*A | B\nCALL Sub\nEXIT\n** | A\nMOVE Var {SN}\n"
                            "A | **\nCONVERT [1] @t.tbl TKN\n** | n\nEXIT\n"
                            "^ | n | ** | T [{} = \"AVE\"]\nPREFIX \"X\" {SN}\n"
                            "^ | n | *T = \"AVE\" | ?\nEXIT\n#n | *T\nEXIT\nA | $\nEXIT\n"
                            "%2\nEXIT\n%-1A\nEXIT\n#A\nRETYPE [1] A Var \"Y\"\n%2n%1 | B\nEXIT\n"
                            "(1:-2) | T=\"X\"[{} = \"X\"] | {SN}=\"Y\" | [{SN} = \"Z\"]\nEXIT\n"
                            "!T | &\nEXIT\n*!T | n\nEXIT\n*? | +\nEXIT\n"
                            "1*T\nRETYPE [1] A \"X\" Var(1:2)\n"
                            "\\SUB Sub\nC\nCOPY [1] {SN}\n\\END_SUB\n"),
            0)
      << console();
  for (const Step &step : program()) {
    // Properties of 0 mean that the table does not know the instruction.
    EXPECT_NE(instructionProperties(step.first), 0) << step.first;
    // Checks both directions: an instruction with a missing address fails here, and so does one
    // that carries an address the table does not give it.
    EXPECT_EQ(step.second != 0, instructionHas(step.first, kHasFailAddress)) << step.first;
  }
}

// One action line, without its newline, and the instructions that this line alone must produce.
struct ActionCase {
  const char *action;
  std::vector<int> instructions;
};

class ActionPrograms : public Programs, public ::testing::WithParamInterface<ActionCase> {};

// Each case is compiled after a fixed opening that stores into Var and Other, so neither name is
// new when the tested action uses it.
TEST_P(ActionPrograms, EmitTheirInstructions) {
  write("t.tbl", "A B\n");
  ASSERT_EQ(
      compilePatterns(std::string("T\nCOPY [1] Var\nCOPY [1] Other\n") + GetParam().action + "\n"),
      0)
      << console();
  std::vector<int> values = instructions();
  // The opening takes 10 steps: six for the pattern T, up to kInsActions, and two for each COPY.
  // The last step is kInsEndOfMain, and what lies between belongs to the tested action. A change
  // to the opening lines must change this number as well.
  std::vector<int> actions(values.begin() + 10, values.end() - 1);
  EXPECT_EQ(actions, GetParam().instructions);
}

// An operand, variable or literal that goes into a field ends in kInsStoreField, and MOVE from a
// variable then empties its source. Writing to a variable needs no such step, so a literal takes a
// single instruction there. Copies between fields, conversions and retypes are single instructions
// too.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionPrograms,
    ::testing::Values(
        ActionCase{"COPY [1] {SN}", {kInsSourceOperand, kInsStoreField}},
        ActionCase{"COPY_S [1] {SN}", {kInsSourceOperandSpaced, kInsStoreField}},
        ActionCase{"COPY [1](n) {SN}", {kInsSourceLeadingDigits, kInsStoreField}},
        ActionCase{"COPY_S [1](-n) Var", {kInsSourceTrailingDigitsSpaced, kInsVarCopyOperand}},
        ActionCase{"COPY [1](-n) Var", {kInsSourceTrailingDigits, kInsVarCopyOperand}},
        ActionCase{"CONCAT [1](c) {SN}",
                   {kInsSourceLeadingLetters, kInsFieldConcatOperand, kInsStoreField}},
        ActionCase{"PREFIX [1](-c) {SN}",
                   {kInsSourceTrailingLetters, kInsFieldPrefixOperand, kInsStoreField}},
        ActionCase{"COPY_S [1](-c) Var", {kInsSourceTrailingLettersSpaced, kInsVarCopyOperand}},
        ActionCase{"CONCAT [1](2:3) Var", {kInsSourceOperandRange, kInsVarConcatOperand}},
        ActionCase{"PREFIX [1] Var", {kInsSourceOperand, kInsVarPrefixOperand}},
        ActionCase{"COPY Var Other", {kInsSourceVar, kInsVarCopyVar}},
        ActionCase{"CONCAT Var(1:2) Other", {kInsSourceVarRange, kInsVarConcatVar}},
        ActionCase{"PREFIX Var Other", {kInsSourceVar, kInsVarPrefixVar}},
        ActionCase{"MOVE Var {SN}", {kInsSourceVarForField, kInsStoreField, kInsEmptySourceVar}},
        ActionCase{"CONCAT Var(1:2) {SN}",
                   {kInsSourceVarRangeForField, kInsFieldConcatVar, kInsStoreField}},
        ActionCase{"PREFIX Var {SN}", {kInsSourceVarForField, kInsFieldPrefixVar, kInsStoreField}},
        ActionCase{"CONCAT \"X\" Var", {kInsVarConcatLiteral}},
        ActionCase{"PREFIX \"X\" Var", {kInsVarPrefixLiteral}},
        ActionCase{"COPY \"X\" Var", {kInsVarSetLiteral}},
        ActionCase{"CONCAT \"X\" {SN}", {kInsFieldConcatLiteral, kInsStoreField}},
        ActionCase{"PREFIX \"X\" {SN}", {kInsFieldPrefixLiteral, kInsStoreField}},
        ActionCase{"COPY \"X\" {SN}", {kInsSourceLiteral, kInsStoreField}},
        ActionCase{"COPY {Addr} {SN}", {kInsFieldFromFormattedField}},
        ActionCase{"COPY {SN} {ST}", {kInsCopyField}},
        ActionCase{"MOVE {SN} {ST}", {kInsMoveField}},
        ActionCase{"COPY_C [1] {SN}", {kInsSourceClose, kInsStoreField}},
        ActionCase{"COPY_C [1] Var", {kInsSourceClose, kInsVarFromClose}},
        ActionCase{"COPY_A [1] {SN}", {kInsSourceAbbrev, kInsStoreField}},
        ActionCase{"CONCAT_A [1](1:2) {SN}",
                   {kInsSourceAbbrevRange, kInsFieldConcatAbbrev, kInsStoreField}},
        ActionCase{"PREFIX_A [1] {SN}", {kInsSourceAbbrev, kInsFieldPrefixAbbrev, kInsStoreField}},
        ActionCase{"CONCAT_A [1] Var", {kInsSourceAbbrev, kInsVarConcatAbbrev}},
        ActionCase{"PREFIX_A [1] Var", {kInsSourceAbbrev, kInsVarPrefixAbbrev}},
        ActionCase{"COPY_A [1] Var", {kInsSourceAbbrev, kInsVarCopyAbbrev}},
        ActionCase{"CONVERT [1] @t.tbl TKN", {kInsConvert}},
        ActionCase{"CONVERT_P [1] @t.tbl TEMP", {kInsConvertPrefix}},
        ActionCase{"CONVERT_S {SN} @t.tbl", {kInsConvertSuffix}},
        ActionCase{"RETYPE [1] A", {kInsRetypeClass}},
        ActionCase{"RETYPE [1] A \"X\"", {kInsRetypeLiteral}},
        ActionCase{"RETYPE [1] A \"X\" \"Y\"", {kInsRetypeLiteralAbbrevLiteral}},
        ActionCase{"RETYPE [1] A \"X\" Var", {kInsRetypeLiteralAbbrevVar}},
        ActionCase{"RETYPE [1] A Var", {kInsRetypeVar}},
        ActionCase{"RETYPE [1] A Var \"Y\"", {kInsRetypeVarAbbrevLiteral}},
        ActionCase{"RETYPE [1] A Var Other", {kInsRetypeVarAbbrevVar}}));

TEST_F(Programs, MultiRetypeInstructions) {
  // Seven patterns starting with 1* cover the forms of replacement and abbreviation. Only the form
  // with a literal and a variable range has an instruction of its own for the range.
  ASSERT_EQ(
      compilePatterns(
          "T\nCOPY [1] Var\n1*T\nRETYPE [1] A Var\n1*T\nRETYPE [1] A Var \"Y\"\n"
          "1*T\nRETYPE [1] A Var Var\n1*T\nRETYPE [1] A \"X\"\n1*T\nRETYPE [1] A \"X\" \"Y\"\n"
          "1*T\nRETYPE [1] A \"X\" Var\n1*T\nRETYPE [1] A \"X\" Var(1:2)\n"),
      0)
      << console();
  std::vector<int> retypes;
  for (int value : instructions()) {
    // Keeping only retype instructions leaves one value for each 1* pattern, in file order, so the
    // expected list does not depend on the steps around them.
    if (instructionHas(value, kRetype)) retypes.push_back(value);
  }
  EXPECT_EQ(retypes,
            (std::vector<int>{kInsMultiRetypeVar, kInsMultiRetypeVarAbbrevLiteral,
                              kInsMultiRetypeVarAbbrevVar, kInsMultiRetypeLiteral,
                              kInsMultiRetypeLiteralAbbrevLiteral, kInsMultiRetypeLiteralAbbrevVar,
                              kInsMultiRetypeLiteralAbbrevVarRange}));
}

}  // namespace
}  // namespace vorn::testing
