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

// Reads the program at index 0 back from stan after compilePatterns has returned 0. A step's
// position in the list is its address, so a fail address in an expected list is checked by
// counting steps from 0.
class Programs : public CompileTest {
 protected:
  // Joins the two parallel arrays up to instructionCount, so what lies past the count never enters
  // a comparison and has to be looked at in the arrays themselves.
  Program program() const {
    Program steps;
    const CompiledPrograms *sc = stan->Sc;
    for (int a = 0; a < sc->instructionCount[0]; ++a) {
      steps.emplace_back(sc->instructionArray[0][a], sc->failAddressArray[0][a]);
    }
    return steps;
  }
  std::vector<int> instructions() const {
    std::vector<int> values;
    for (const Step &step : program()) values.push_back(step.first);
    return values;
  }
  // Values from kFailToActions upwards are sentinels, not addresses, and must all have been
  // replaced by the end of the compile. A failure prints the instruction of the step that still
  // holds one.
  void expectNoSentinel() const {
    for (const Step &step : program()) EXPECT_LT(step.second, kFailToActions) << step.first;
  }
};

// The one pattern fills addresses 0 to 6, so its failures go to 7, the closing 300. Steps that
// have nowhere to fail to carry 0.
TEST_F(Programs, OnePatternWithOneAction) {
  ASSERT_EQ(compilePatterns("A\nEXIT\n"), 0) << console();
  EXPECT_EQ(
      program(),
      (Program{{100, 7}, {114, 0}, {160, 0}, {170, 7}, {120, 7}, {200, 0}, {2, 0}, {300, 0}}));
  // The program has eight steps, so index 8 is the first entry past its end and 107 the hundredth.
  // Both must read as 0.
  EXPECT_EQ(stan->Sc->instructionArray[0][8], 0);
  EXPECT_EQ(stan->Sc->instructionArray[0][107], 0);
}

// The first pattern takes addresses 0 to 6 and fails to 7, the 101 that opens the second; the
// second takes 7 to 13 and fails to 14, the 300. Only the first pattern opens with 100.
TEST_F(Programs, FailuresGoToTheNextPattern) {
  ASSERT_EQ(compilePatterns("A\nEXIT\nB\nEXIT\n"), 0) << console();
  EXPECT_EQ(program(), (Program{{100, 7},
                                {114, 0},
                                {160, 0},
                                {170, 7},
                                {120, 7},
                                {200, 0},
                                {2, 0},
                                {101, 14},
                                {114, 0},
                                {160, 0},
                                {170, 14},
                                {120, 14},
                                {200, 0},
                                {2, 0},
                                {300, 0}}));
}

// The test of B at address 8 fails back to 2, the 161, so the floating operand is tried again
// further on. The other failures go to 11 and give the pattern up.
TEST_F(Programs, FloatingOperandRetriesFromItsStart) {
  ASSERT_EQ(compilePatterns("*A | B\nEXIT\n"), 0) << console();
  EXPECT_EQ(program(), (Program{{100, 11},
                                {112, 11},
                                {161, 11},
                                {160, 0},
                                {170, 11},
                                {121, 11},
                                {160, 0},
                                {170, 11},
                                {120, 2},
                                {200, 0},
                                {2, 0},
                                {300, 0}}));
}

// The two operands share one 160, where those of the previous test have one each, and a 127 stands
// between the 170 and the class test. When A does not match, the 120 at 7 fails back to the 161 at
// 2.
TEST_F(Programs, UniversalClassPositionsTheNextOperand) {
  ASSERT_EQ(compilePatterns("** | A\nEXIT\n"), 0) << console();
  EXPECT_EQ(program(), (Program{{100, 10},
                                {112, 10},
                                {161, 10},
                                {160, 0},
                                {180, 0},
                                {170, 10},
                                {127, 10},
                                {120, 2},
                                {200, 0},
                                {2, 0},
                                {300, 0}}));
}

// The 170 at 6 fails to 7, which is simply the next step, so a final universal operand with no
// token left to take still matches. The 170 of A at 3 fails to 10 and ends the pattern.
TEST_F(Programs, UniversalClassAtTheEnd) {
  ASSERT_EQ(compilePatterns("A | **\nEXIT\n"), 0) << console();
  EXPECT_EQ(program(), (Program{{100, 10},
                                {114, 0},
                                {160, 0},
                                {170, 10},
                                {120, 10},
                                {160, 0},
                                {170, 7},
                                {190, 0},
                                {200, 0},
                                {2, 0},
                                {300, 0}}));
}

TEST_F(Programs, UniversalBeforeEndOfLineAndUnresolvedActionStart) {
  ASSERT_EQ(compilePatterns("** | n\nEXIT\n** | \\*\n"), 0) << console();
  Program steps = program();
  // A failed advance at 5 goes on to 6, so the 128 is reached either way. The end of line test at
  // 8 fails back to 2 for another try.
  EXPECT_EQ(steps[5], Step(170, 6));
  EXPECT_EQ(steps[6], Step(128, 11));
  EXPECT_EQ(steps[8], Step(134, 2));
  // The first pattern fails to 11, where the second begins, so address 16 belongs to the second
  // pattern, which has no action lines.
  EXPECT_EQ(steps[16], Step(170, 19));
  expectNoSentinel();
  EXPECT_EQ(steps.back(), Step(300, 0));
}

// An end of line after a class operand has advanced to the next token, so
// a universal operand after it starts there: the final one without an
// advance of its own, one before a class with its advance kept for the
// retries (the 170 that the following test fails to), and passed over on
// the first try by a 133 that fails to the 127.
TEST_F(Programs, UniversalAfterAnEndOfLineStartsOnTheCurrentToken) {
  ASSERT_EQ(compilePatterns("^ | n | **\nEXIT\n^ | n | ** | T [{} = \"AVE\"]\nEXIT\n"), 0) << console();
  // In the first pattern the 190 at 9 follows its 160 directly, without the 170 that a final
  // universal operand otherwise has. In the second, the 133 at 22 fails to 24 and so skips the 170
  // at 23; the condition, the 130 at 26, fails back to 23 and the search moves on one token.
  EXPECT_EQ(program(), (Program{{100, 12}, {114, 0},  {160, 0},  {170, 12}, {120, 12}, {160, 0},
                                {170, 12}, {134, 12}, {160, 0},  {190, 0},  {200, 0},  {2, 0},
                                {101, 29}, {114, 0},  {160, 0},  {170, 29}, {120, 29}, {160, 0},
                                {170, 29}, {134, 29}, {160, 0},  {180, 0},  {133, 24}, {170, 29},
                                {127, 29}, {120, 29}, {130, 23}, {200, 0},  {2, 0},    {300, 0}}));
}

// A floating class after an end of line that has advanced starts its
// search on the current token: a 133 passes over the 170 that its test
// fails to, so each retry searches on from the next token without testing
// the end of line again.  After an end of line in operand 0, which has
// not advanced, the floating class keeps its plain 170.
TEST_F(Programs, FloatingClassAfterAnEndOfLineRetriesFromTheNextToken) {
  ASSERT_EQ(compilePatterns("^ | n | *T = \"AVE\" | ?\nEXIT\n#n | *T\nEXIT\n"), 0) << console();
  // In the first pattern the 133 at 9 leads to the class test at 11, and the string test at 12
  // fails to the 170 at 10. In the second, the 160s at 21 and 22 belong to the two operands: the
  // end of line in operand 0 adds no test between them.
  EXPECT_EQ(program(), (Program{{100, 18}, {114, 0},  {160, 0},  {170, 18}, {120, 18}, {160, 0},
                                {170, 18}, {134, 18}, {160, 0},  {133, 11}, {170, 18}, {121, 18},
                                {129, 10}, {160, 0},  {170, 18}, {124, 18}, {200, 0},  {2, 0},
                                {101, 27}, {113, 27}, {162, 27}, {160, 0},  {160, 0},  {170, 27},
                                {121, 27}, {200, 0},  {2, 0},    {300, 0}}));
}

// Both patterns take ten addresses, so the second repeats the first with 10 added. The 170 at 6
// fails to 8 and the one at 16 to 18, each just past the test: running out of tokens is itself the
// match for a final end of field or end of line.
TEST_F(Programs, EndOfFieldAndFinalEndOfLineSkipTheirTest) {
  ASSERT_EQ(compilePatterns("A | $\nEXIT\nA | n\nEXIT\n"), 0) << console();
  Program steps = program();
  EXPECT_EQ(steps[6], Step(170, 8));
  EXPECT_EQ(steps[7].first, 133);
  EXPECT_EQ(steps[16], Step(170, 18));
  EXPECT_EQ(steps[17].first, 134);
}

// The step after the 100 or 101 depends on how the pattern starts: 110 for %2, 111 for %-1, 113
// with a 162 for #, and 115 followed by 110 for %2n%1. The last pattern, 3*T, has no operand tests
// at all, just two 200s and a 280.
TEST_F(Programs, HeadersOfPositionedPatterns) {
  ASSERT_EQ(compilePatterns("%2\nEXIT\n%-1A\nEXIT\n#A\nEXIT\n%2n%1 | B\nEXIT\n3*T\nRETYPE [1] X\n"),
            0)
      << console();
  std::vector<int> values = instructions();
  std::vector<int> expected = {100, 110, 160, 170, 126, 200, 2,   101, 111, 160, 170, 120, 200,
                               2,   101, 113, 162, 160, 170, 120, 200, 2,   101, 115, 110, 160,
                               170, 126, 160, 170, 120, 200, 2,   101, 200, 200, 280, 300};
  EXPECT_EQ(values, expected);
  // Addresses 14 to 21 hold the #A pattern. Its advance at 18 fails to 22, the next pattern, while
  // its class test at 19 fails back to the 162 at 16 to try another token.
  EXPECT_EQ(program()[18].second, 22);
  EXPECT_EQ(program()[19].second, 16);
}

// The range without a class gives the 124 that ? gives, then 150 and 153 for its two ends. The
// last two operands have a 160 but no 170: they test a field and take no token.
TEST_F(Programs, RangesAndTests) {
  ASSERT_EQ(compilePatterns("(1:-2) | T=\"X\"[{} = \"X\"] | {SN}=\"Y\" | [{SN} = \"Z\"]\nEXIT\n"),
            0)
      << console();
  EXPECT_EQ(instructions(), (std::vector<int>{100, 114, 160, 170, 124, 150, 153, 160, 170, 120, 129,
                                              130, 160, 131, 160, 132, 200, 2, 300}));
}

// The subroutine's code follows the 300 of the main program, from address 16 to 24. It ends in a
// 196 although its source has no RETURN line.
TEST_F(Programs, SubroutinesEndWithReturn) {
  ASSERT_EQ(compilePatterns("A\nCALL Sub\nEXIT\nB\nEXIT\n\\SUB Sub\nC\nCOPY [1] {SN}\n\\END_SUB\n"),
            0)
      << console();
  Program steps = program();
  std::vector<int> values = instructions();
  EXPECT_EQ(values,
            (std::vector<int>{100, 114, 160, 170, 120, 200, 195, 2,   101, 114, 160, 170, 120,
                              200, 2,   300, 101, 114, 160, 170, 120, 200, 239, 220, 196}));
  // Failures in the subroutine's only pattern go to its 196 at 24, and those of the last main
  // pattern to the 300 at 15, so a failing main pattern never runs on into the subroutine.
  EXPECT_EQ(steps[16].second, 24);
  EXPECT_EQ(steps[19].second, 24);
  EXPECT_EQ(steps[11].second, 15);
  EXPECT_EQ(stan->subRoutines[0][1].startAddress, 16);
  // The call is the 195 at address 6. Patterns are numbered through the whole file from 0, so A is
  // 0, B is 1 and C, the first in the subroutine, is 2.
  const SubRoutineCall &call = stan->subRoutineCalls[0][0];
  EXPECT_EQ(call.jumpFromPC, 6);
  EXPECT_EQ(call.targetPC, 16);
  EXPECT_EQ(call.followedByExit, 1);
  EXPECT_EQ(call.callingPattern, 0);
  EXPECT_EQ(call.targetFirstPattern, 2);
}

// Without patterns not even the closing 300 is written.
TEST_F(Programs, FileWithoutPatternsHasNoProgram) {
  ASSERT_EQ(compilePatterns("; nothing\n"), 0) << console();
  EXPECT_EQ(stan->Sc->instructionCount[0], 0);
  EXPECT_EQ(stan->Sc->instructionArray[0][0], 0);
}

struct ActionCase {
  const char *action;
  std::vector<int> instructions;
};

class ActionPrograms : public Programs, public ::testing::WithParamInterface<ActionCase> {};

// The two COPY lines set Var and Other before the tested action uses them, and t.tbl is there for
// the CONVERT cases.
TEST_P(ActionPrograms, EmitTheirInstructions) {
  write("t.tbl", "A B\n");
  ASSERT_EQ(
      compilePatterns(std::string("T\nCOPY [1] Var\nCOPY [1] Other\n") + GetParam().action + "\n"),
      0)
      << console();
  std::vector<int> values = instructions();
  // Ten steps come before the tested action: 100, 114, 160, 170, 120 and 200 for the pattern, then
  // two for each COPY. The last step, the 300, is dropped too.
  std::vector<int> actions(values.begin() + 10, values.end() - 1);
  EXPECT_EQ(actions, GetParam().instructions);
}

// For an operand source the first instruction tells which part is taken: 230 for (n), 232 for
// (-n), 234 for (c), 236 for (-c), 238 for a range and 239 for the whole. COPY_S uses the next
// number up, as in 233, 237 and 240. What follows tells the target: 241, 242 or 243 for CONCAT,
// PREFIX or COPY to a variable, and a final 220 for a field.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionPrograms,
    ::testing::Values(
        ActionCase{"COPY [1] {SN}", {239, 220}}, ActionCase{"COPY_S [1] {SN}", {240, 220}},
        ActionCase{"COPY [1](n) {SN}", {230, 220}}, ActionCase{"COPY_S [1](-n) Var", {233, 243}},
        ActionCase{"COPY [1](-n) Var", {232, 243}},
        ActionCase{"CONCAT [1](c) {SN}", {234, 244, 220}},
        ActionCase{"PREFIX [1](-c) {SN}", {236, 245, 220}},
        ActionCase{"COPY_S [1](-c) Var", {237, 243}}, ActionCase{"CONCAT [1](2:3) Var", {238, 241}},
        ActionCase{"PREFIX [1] Var", {239, 242}}, ActionCase{"COPY Var Other", {247, 250}},
        ActionCase{"CONCAT Var(1:2) Other", {246, 248}}, ActionCase{"PREFIX Var Other", {247, 249}},
        ActionCase{"MOVE Var {SN}", {252, 220, 255}},
        ActionCase{"CONCAT Var(1:2) {SN}", {251, 253, 220}},
        ActionCase{"PREFIX Var {SN}", {252, 254, 220}}, ActionCase{"CONCAT \"X\" Var", {259}},
        ActionCase{"PREFIX \"X\" Var", {260}}, ActionCase{"COPY \"X\" Var", {261}},
        ActionCase{"CONCAT \"X\" {SN}", {262, 220}}, ActionCase{"PREFIX \"X\" {SN}", {263, 220}},
        ActionCase{"COPY \"X\" {SN}", {264, 220}}, ActionCase{"COPY {Addr} {SN}", {265}},
        ActionCase{"COPY {SN} {ST}", {266}}, ActionCase{"MOVE {SN} {ST}", {267}},
        ActionCase{"COPY_C [1] {SN}", {210, 220}}, ActionCase{"COPY_C [1] Var", {210, 211}},
        ActionCase{"COPY_A [1] {SN}", {214, 220}},
        ActionCase{"CONCAT_A [1](1:2) {SN}", {213, 221, 220}},
        ActionCase{"PREFIX_A [1] {SN}", {214, 222, 220}},
        ActionCase{"CONCAT_A [1] Var", {214, 215}}, ActionCase{"PREFIX_A [1] Var", {214, 216}},
        ActionCase{"COPY_A [1] Var", {214, 217}}, ActionCase{"CONVERT [1] @t.tbl TKN", {12}},
        ActionCase{"CONVERT_P [1] @t.tbl TEMP", {13}}, ActionCase{"CONVERT_S {SN} @t.tbl", {14}},
        ActionCase{"RETYPE [1] A", {270}}, ActionCase{"RETYPE [1] A \"X\"", {271}},
        ActionCase{"RETYPE [1] A \"X\" \"Y\"", {272}}, ActionCase{"RETYPE [1] A \"X\" Var", {273}},
        ActionCase{"RETYPE [1] A Var", {274}}, ActionCase{"RETYPE [1] A Var \"Y\"", {275}},
        ActionCase{"RETYPE [1] A Var Other", {276}}));

// After a pattern such as 1*T, RETYPE has instructions of its own: with Var it gives 277, where
// the table above has 274. The first pattern only sets Var for the later ones.
TEST_F(Programs, MultiRetypeInstructions) {
  ASSERT_EQ(
      compilePatterns(
          "T\nCOPY [1] Var\n1*T\nRETYPE [1] A Var\n1*T\nRETYPE [1] A Var \"Y\"\n"
          "1*T\nRETYPE [1] A Var Var\n1*T\nRETYPE [1] A \"X\"\n1*T\nRETYPE [1] A \"X\" \"Y\"\n"
          "1*T\nRETYPE [1] A \"X\" Var\n1*T\nRETYPE [1] A \"X\" Var(1:2)\n"),
      0)
      << console();
  std::vector<int> retypes;
  for (int value : instructions()) {
    // The range also takes in 270 to 276, the ordinary forms, so one of those emitted by mistake
    // would show up in the list.
    if (value >= 270 && value <= 284) retypes.push_back(value);
  }
  EXPECT_EQ(retypes, (std::vector<int>{277, 278, 279, 281, 282, 283, 284}));
}

}  // namespace
}  // namespace vorn::testing
