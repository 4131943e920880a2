// The pattern engine on hand-written programs: binding and positioning,
// floating and float-from-right retries, universal classes, the end of the
// field, count ranges, class summaries, subroutines and the guards that
// keep a malformed program from looping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/memory.h"
#include "runtime_fixture.h"
#include "standardizer/compiler/program_gen.h"
#include "standardizer/runtime/engine.h"
#include "support/console.h"

namespace vorn::testing {
namespace {

// Runs hand-written pattern programs over short records and checks which tokens the engine binds
// and what reaches the match key. A test usually fills in the operand classes and actions of its
// patterns, hands the instruction list to setProgram, calls run, and reads the result back with
// field. The number beside an instruction is the index, counted from zero, where control goes when
// that instruction fails, so inserting or removing an instruction shifts the targets after it.
// Patterns and instructions describe the same matching twice and must agree: operand classes and
// actions stand in the order in which the instructions reach them.
class Engine : public RuntimeFixture {
 protected:
  // One pattern of operand classes, each bound operand k copied to fields[k].
  void copyOperands(int pattern, const std::vector<const char *> &fields, int16_t command = kActionCopy) {
    // The index k is both the operand read and the place in fields, so operands are copied from
    // the first on without a gap. Tests that copy a later operand alone add that action by hand.
    // The program needs a source and a store instruction for each action added here.
    for (size_t k = 0; k < fields.size(); ++k) {
      PatternAction *a = addAction(pattern, command);
      a->fromKind = kEntityOperand;
      a->fromOperand = static_cast<int16_t>(k);
      a->toKind = kEntityField;
      std::strcpy(a->toField, fields[k]);
    }
  }
};

TEST_F(Engine, BindsAdjacentOperandsAndCopiesThem) {
  Pattern *p = makePatterns(1);
  const char classes[] = {'^', 'D', '?', 'T'};
  for (int k = 0; k < 4; ++k) p[0].operandClass[k] = classes[k];
  copyOperands(0, {"HN", "PD", "SN", "ST"});
  // Instruction 23 is kInsEndOfMain, just past the last store. A failure anywhere while binding
  // jumps over all four copies, so a partly matched record writes no field.
  const int F = 23;
  setProgram(
      {{kInsFirstPattern, F}, {kInsPlainStart},    {kInsNextOperand},     {kInsAdvance, F},
       {kInsClass, F},        {kInsNextOperand},   {kInsAdvance, F},      {kInsClass, F},
       {kInsNextOperand},     {kInsAdvance, F},    {kInsUnknownWords, F}, {kInsNextOperand},
       {kInsAdvance, F},      {kInsClass, F},      {kInsActions},         {kInsSourceOperand},
       {kInsStoreField},      {kInsSourceOperand}, {kInsStoreField},      {kInsSourceOperand},
       {kInsStoreField},      {kInsSourceOperand}, {kInsStoreField},      {kInsEndOfMain}});
  ASSERT_EQ(run("123 N OLD MILL ST"), 0);
  EXPECT_EQ(field("HN"), "123");
  EXPECT_EQ(field("PD"), "N");
  // The two unknown words are bound as one operand, and the plain copy joins them without a blank.
  // The spaced copy in the universal class tests keeps the blank.
  EXPECT_EQ(field("SN"), "OLDMILL");
  EXPECT_EQ(field("ST"), "ST");
  // The raw key shows the layout that field does not: 123 stands at the right of ten columns,
  // seven blanks before it, and N follows at once in the eleventh.
  std::string key = stan_->processMatchKeyContents[0];
  EXPECT_EQ(key.substr(0, 12), "       123N ");

  ASSERT_EQ(run("123 N ST"), 0);  // no unknown word: the pattern fails
  // The house number was bound before the pattern failed at the third operand, yet it is not
  // copied. The 123 of the run before is gone as well, so a run does not inherit the key of the
  // last record.
  EXPECT_EQ(field("HN"), "");
}

// A pattern that binds operands and then fails leaves nothing in them for
// the next pattern, whose actions read operands it never binds.
TEST_F(Engine, APatternThatFailsLeavesItsOperandsEmpty) {
  Pattern *p = makePatterns(2);
  const char classes[] = {'^', '?', 'T'};
  for (int k = 0; k < 3; ++k) p[0].operandClass[k] = classes[k];
  p[1].operandClass[0] = '^';
  copyOperands(0, {"PD"});
  // The second pattern binds operand 0 alone, but its actions also read operands 1 and 2. Those
  // are the ones the first pattern fills before it fails, so a leftover text would show up in SN
  // or ST.
  copyOperands(1, {"HN", "SN", "ST"}, kActionCopyC);
  const int N = 14, E = 26;
  setProgram({{kInsFirstPattern, N}, {kInsPlainStart},      {kInsNextOperand},  {kInsAdvance, N},
              {kInsClass, N},        {kInsNextOperand},     {kInsAdvance, N},   {kInsUnknownWords, N},
              {kInsNextOperand},     {kInsAdvance, N},      {kInsClass, N},     {kInsActions},
              {kInsSourceOperand},   {kInsStoreField},      {kInsNextPattern, E}, {kInsPlainStart},
              {kInsNextOperand},     {kInsAdvance, E},      {kInsClass, E},     {kInsActions},
              {kInsSourceClose},     {kInsStoreField},      {kInsSourceClose},  {kInsStoreField},
              {kInsSourceClose},     {kInsStoreField},      {kInsEndOfMain}});
  // Both records get through the number and the unknown words and then fail at 45, which is not of
  // class T. The first leaves one word behind in operand 1, the second a run of two.
  for (const char *text : {"123 MAIN 45", "123 OLD MILL 45 AVE"}) {
    ASSERT_EQ(run(text), 0);
    EXPECT_EQ(field("PD"), "") << text;
    EXPECT_EQ(field("HN"), "123") << text;
    EXPECT_EQ(field("SN"), "") << text;
    EXPECT_EQ(field("ST"), "") << text;
  }
}

TEST_F(Engine, ClassSummarySkipsPatternsWhoseClassesAreMissing) {
  Pattern *p = makePatterns(2);
  p[0].operandClass[0] = '^';
  p[1].operandClass[0] = '^';
  // Bits in words[0] ask for at least one token of the class, bits in words[1] for at least two.
  // The instructions of both patterns test for a single number at the start, so they would match
  // 123 MAIN by themselves; the empty fields below can come only from the summary.
  stan_->patternClassFlags[0][0].words[0] = classBit('U');
  stan_->patternClassFlags[0][1].words[1] = classBit('^');
  copyOperands(0, {"HN"});
  copyOperands(1, {"UN"});
  setProgram({{kInsFirstPattern, 8}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 8},
              {kInsClass, 8}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField},
              {kInsNextPattern, 16}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 16},
              {kInsClass, 16}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField},
              {kInsEndOfMain}});
  ASSERT_EQ(run("123 MAIN"), 0);
  EXPECT_EQ(field("HN"), "");  // needs a unit class
  EXPECT_EQ(field("UN"), "");  // needs two numbers
  ASSERT_EQ(run("123 45"), 0);
  EXPECT_EQ(field("UN"), "123");
}

// The leading class of a record is that of its first visible token, and
// it follows a RETYPE that hides the first token.
TEST_F(Engine, LeadingClassSkipsPatternsWhoseFirstTokenDiffers) {
  Pattern *p = makePatterns(2);
  p[0].operandClass[0] = '?';
  p[1].operandClass[0] = '^';
  // The first pattern has no leading class set, so it is tried on all records here, and its RETYPE
  // can change what this test sees.
  stan_->patternClassFlags[0][1].leadingClass = '^';
  PatternAction *hide = addAction(0, kActionRetype);
  hide->fromKind = kEntityOperand;
  hide->newClass = kNullClass;
  copyOperands(1, {"HN"});
  setProgram({{kInsFirstPattern, 7}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 7},
              {kInsUnknownWords, 7}, {kInsActions}, {kInsRetypeClass},
              {kInsNextPattern, 15}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 15},
              {kInsClass, 15}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField},
              {kInsEndOfMain}});
  // In MAIN 12 the first pattern hides MAIN, so 12 becomes the first visible token and the second
  // pattern must start; a leading class left at that of MAIN would skip it. In MAIN ST hiding MAIN
  // brings up ST instead, and in 12 MAIN and ST 12 the first pattern fails and hides nothing.
  const char *cases[][2] = {{"12 MAIN", "12"}, {"MAIN 12", "12"}, {"MAIN ST", ""}, {"ST 12", ""}};
  for (const auto &c : cases) {
    ASSERT_EQ(run(c[0]), 0) << c[0];
    EXPECT_EQ(field("HN"), c[1]) << c[0];
  }
}

// A run of RETYPE actions works the summary out once, after its last
// action; the patterns after it see the classes of the whole run.
TEST_F(Engine, LeadingClassFollowsARunOfRetypes) {
  Pattern *p = makePatterns(2);
  p[0].operandClass[0] = '?';
  p[0].operandClass[1] = '^';
  p[1].operandClass[0] = 'U';
  stan_->patternClassFlags[0][1].leadingClass = 'U';
  PatternAction *hide = addAction(0, kActionRetype);
  hide->fromKind = kEntityOperand;
  hide->newClass = kNullClass;
  PatternAction *unit = addAction(0, kActionRetype);
  unit->fromKind = kEntityOperand;
  unit->fromOperand = 1;
  unit->newClass = 'U';
  copyOperands(1, {"UN"});
  setProgram({{kInsFirstPattern, 11}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 11},
              {kInsUnknownWords, 11}, {kInsNextOperand}, {kInsAdvance, 11}, {kInsClass, 11},
              {kInsActions}, {kInsRetypeClass}, {kInsRetypeClass},
              {kInsNextPattern, 19}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 19},
              {kInsClass, 19}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField},
              {kInsEndOfMain}});
  // For MAIN 12 the first RETYPE hides MAIN and the second turns 12 into class U, so the leading
  // class ends as U and the second pattern starts. A summary taken between the two would still say
  // '^' and skip it. For 12 MAIN the first pattern fails on the number, and no class changes.
  const char *cases[][2] = {{"MAIN 12", "12"}, {"12 MAIN", ""}};
  for (const auto &c : cases) {
    ASSERT_EQ(run(c[0]), 0) << c[0];
    EXPECT_EQ(field("UN"), c[1]) << c[0];
  }
}

TEST_F(Engine, FloatingPatternTriesTheFirstTokenAndEachLaterOne) {
  Pattern *p = makePatterns(1);
  p[0].floatFlag[0] = 1;
  p[0].operandClass[0] = 'T';
  p[0].operandClass[1] = 'U';
  copyOperands(0, {"ST", "UT"});
  // R is the retry instruction and F the end of the program. A wrong class at the second operand
  // goes back to R for another start, while finding no further T goes to F. In ST MAIN AVE UNIT,
  // ST is followed by MAIN, so the retry moves on to AVE, which has UNIT after it.
  const int F = 14, R = 2;
  setProgram({{kInsFirstPattern, F}, {kInsFloating, F}, {kInsFloatingRetry, F}, {kInsNextOperand},
              {kInsAdvance, F}, {kInsFloatClass, F}, {kInsNextOperand}, {kInsAdvance, F},
              {kInsClass, R}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField},
              {kInsSourceOperand}, {kInsStoreField}, {kInsEndOfMain}});
  ASSERT_EQ(run("ST APT"), 0);
  EXPECT_EQ(field("UT"), "APT");
  ASSERT_EQ(run("ST MAIN AVE UNIT"), 0);
  EXPECT_EQ(field("ST"), "AVE");
  EXPECT_EQ(field("UT"), "UNIT");
  ASSERT_EQ(run("AVE ST UNIT"), 0);  // a retry starts right after the type the failed try found
  EXPECT_EQ(field("ST"), "ST");
  EXPECT_EQ(field("UT"), "UNIT");
  // ST is found but no token follows it. That advance fails to F and not to R, since a start
  // further right would have even fewer tokens after it.
  ASSERT_EQ(run("MAIN ST"), 0);
  EXPECT_EQ(field("ST"), "");
}

TEST_F(Engine, FloatFromRightTriesTheLastCandidateFirst) {
  Pattern *p = makePatterns(1);
  p[0].floatFromRight = 1;
  p[0].operandClass[0] = 'T';
  p[0].operandClass[1] = '?';
  copyOperands(0, {"ST", "SN"});
  // Here the second advance fails to R, unlike in the floating program. Starts move from right to
  // left, so an earlier start has more tokens after it and can succeed where the last one ran out.
  const int F = 14, R = 2;
  setProgram({{kInsFirstPattern, F}, {kInsFloatFromRight, F}, {kInsFloatFromRightRetry, F},
              {kInsNextOperand}, {kInsAdvance, F}, {kInsClass, R}, {kInsNextOperand},
              {kInsAdvance, R}, {kInsUnknownWords, R}, {kInsActions}, {kInsSourceOperand},
              {kInsStoreField}, {kInsSourceOperand}, {kInsStoreField}, {kInsEndOfMain}});
  ASSERT_EQ(run("AVE MAIN ST OAK"), 0);
  EXPECT_EQ(field("ST"), "ST");
  EXPECT_EQ(field("SN"), "OAK");
  ASSERT_EQ(run("AVE MAIN ST"), 0);  // the last ST has nothing after it
  EXPECT_EQ(field("ST"), "AVE");
  EXPECT_EQ(field("SN"), "MAIN");
}

TEST_F(Engine, FixedPositionsCountTokensOfTheClass) {
  struct Case {
    int16_t position;
    const char *street;
  } cases[] = {{1, "STREET"}, {2, "AVE"}, {3, ""}, {-1, "AVE"}, {-2, "STREET"}};
  // MAIN is an unknown word and is not counted, so AVE is the second token of class T although it
  // is the third token of the record. Negative positions count from the end: -1 is AVE and -2 is
  // STREET. Position 3 has no token and fails the pattern.
  for (const Case &c : cases) {
    Pattern *p = makePatterns(1);
    p[0].fixedPosition = 1;
    p[0].fixedPositionValue = c.position;
    p[0].operandClass[0] = 'T';
    copyOperands(0, {"SN"});
    const int F = 8;
    setProgram({{kInsFirstPattern, F}, {c.position > 0 ? kInsFixedFromStart : kInsFixedFromEnd, F},
                {kInsNextOperand}, {kInsAdvance, F}, {kInsClass, F}, {kInsActions},
                {kInsSourceOperand}, {kInsStoreField}, {kInsEndOfMain}});
    ASSERT_EQ(run("STREET MAIN AVE"), 0);
    EXPECT_EQ(field("SN"), c.street) << c.position;
    // The fixture is rebuilt so that the next case starts without the patterns and actions of this
    // one. The field has to be read before this point. The last SetUp is paired with the TearDown
    // that the test framework runs itself.
    TearDown();
    SetUp();
  }
}

TEST_F(Engine, NullClassTokensAreInvisibleToMatching) {
  Pattern *p = makePatterns(2);
  p[0].operandClass[0] = '^';
  p[0].operandClass[1] = 'D';
  PatternAction *retype = addAction(0, kActionRetype);
  retype->fromOperand = 1;
  retype->newClass = kNullClass;
  p[1].operandClass[0] = '^';
  p[1].operandClass[1] = '?';
  copyOperands(1, {"HN", "SN"});
  // F1 is the start of the second pattern and not the end of the program. Control gets there both
  // when the first pattern fails and when it falls through after its RETYPE.
  const int F1 = 10, F2 = 23;
  setProgram(
      {{kInsFirstPattern, F1}, {kInsPlainStart},       {kInsNextOperand},     {kInsAdvance, F1},
       {kInsClass, F1},        {kInsNextOperand},      {kInsAdvance, F1},     {kInsClass, F1},
       {kInsActions},          {kInsRetypeClass},      {kInsNextPattern, F2}, {kInsPlainStart},
       {kInsNextOperand},      {kInsAdvance, F2},      {kInsClass, F2},       {kInsNextOperand},
       {kInsAdvance, F2},      {kInsUnknownWords, F2}, {kInsActions},         {kInsSourceOperand},
       {kInsStoreField},       {kInsSourceOperand},    {kInsStoreField},      {kInsEndOfMain}});
  ASSERT_EQ(run("123 N OLD MILL"), 0);
  EXPECT_EQ(field("HN"), "123");
  EXPECT_EQ(field("SN"), "OLDMILL");
  // The hidden N is still the second token of the record and merely carries class '0'. Matching
  // steps over it, which is why the number and OLD count as neighbours in the second pattern.
  EXPECT_EQ(tokenClass(2), '0');
}

TEST_F(Engine, EndOfFieldMatchesOnlyAfterTheLastToken) {
  Pattern *p = makePatterns(1);
  p[0].operandClass[0] = 'T';
  p[0].operandClass[1] = '$';
  copyOperands(0, {"ST"});
  // The advance before kInsEndOfField has target 8, the first instruction after it, so running out
  // of tokens there is the success case and leads to the actions. If a token is left, as APT in
  // the second record, control falls into kInsEndOfField, which fails to F.
  const int F = 11;
  setProgram({{kInsFirstPattern, F}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, F},
              {kInsClass, F}, {kInsNextOperand}, {kInsAdvance, 8}, {kInsEndOfField, F},
              {kInsActions}, {kInsSourceOperand}, {kInsStoreField}, {kInsEndOfMain}});
  ASSERT_EQ(run("ST"), 0);
  EXPECT_EQ(field("ST"), "ST");
  ASSERT_EQ(run("ST APT"), 0);
  EXPECT_EQ(field("ST"), "");
}

TEST_F(Engine, UniversalClassTakesTheTokensBeforeTheNextClass) {
  Pattern *p = makePatterns(1);
  p[0].floatFlag[0] = 1;
  p[0].operandClass[0] = '*';
  p[0].operandClass[1] = 'T';
  copyOperands(0, {"SN", "ST"}, kActionCopyS);
  // The universal operand takes no token when the class comes at once, so AVE alone still matches.
  // A record without a T fails at kInsUniversalToClass to F, and the words passed over in OLD MILL
  // are not copied.
  const int F = 13, R = 2;
  setProgram({{kInsFirstPattern, F}, {kInsFloating, F}, {kInsFloatingRetry, F}, {kInsNextOperand},
              {kInsRememberSecondClass}, {kInsAdvance, F}, {kInsUniversalToClass, F},
              {kInsClass, R}, {kInsActions}, {kInsSourceOperandSpaced}, {kInsStoreField},
              {kInsSourceOperandSpaced}, {kInsStoreField}, {kInsEndOfMain}});
  ASSERT_EQ(run("OLD MILL ST"), 0);
  EXPECT_EQ(field("SN"), "OLD MILL");
  EXPECT_EQ(field("ST"), "ST");
  ASSERT_EQ(run("AVE"), 0);  // the class at the start leaves "**" empty
  EXPECT_EQ(field("SN"), "");
  EXPECT_EQ(field("ST"), "AVE");
  ASSERT_EQ(run("OLD MILL"), 0);
  EXPECT_EQ(field("SN"), "");
}

TEST_F(Engine, TestsAfterTheUniversalOperandSearchOnForTheSecondClass) {
  Pattern *p = makePatterns(1);
  p[0].floatFlag[0] = 1;
  p[0].operandClass[0] = '*';
  p[0].operandClass[1] = 'T';
  ValueTest *test = allocZeroed<ValueTest>();
  // The numbers and the range get their unset marks in place of the zeros from the allocation, so
  // that AVE is the one value under test and is compared with the whole token.
  for (int32_t &n : test->numValue) n = kUnsetNumber;
  test->charValue[0] = dupText("AVE");
  test->compareWith = kCompareEither;
  test->valueRange = {kUnsetRange, kUnsetRange};
  p[0].pValue[1] = test;
  copyOperands(0, {"SN", "ST"}, kActionCopyS);
  // M is the advance before the universal search, not the retry at R. In ST JAMES AVE the
  // universal operand is first empty and ST fails the value test; going back to M lets it grow to
  // ST JAMES until AVE passes. A retry at R would move the start itself to the right and lose ST
  // from SN.
  const int F = 14, R = 2, M = 5;
  setProgram({{kInsFirstPattern, F}, {kInsFloating, F}, {kInsFloatingRetry, F}, {kInsNextOperand},
              {kInsRememberSecondClass}, {kInsAdvance, F}, {kInsUniversalToClass, F},
              {kInsClass, R}, {kInsValueTest, M}, {kInsActions}, {kInsSourceOperandSpaced},
              {kInsStoreField}, {kInsSourceOperandSpaced}, {kInsStoreField}, {kInsEndOfMain}});
  ASSERT_EQ(run("ST JAMES AVE"), 0);
  EXPECT_EQ(field("SN"), "ST JAMES");
  EXPECT_EQ(field("ST"), "AVE");
}

TEST_F(Engine, UniversalLastOperandTakesTheRestOrNothing) {
  Pattern *p = makePatterns(1);
  p[0].operandClass[0] = 'U';
  p[0].operandClass[1] = '*';
  p[0].floatFlag[1] = 1;
  copyOperands(0, {"UT", "UN"});
  // The advance before kInsUniversalLast has that very instruction, 7, as its target, so it goes
  // on there with or without a token. That is how APT alone matches with UN empty, while in APT 4
  // B the rest is taken and joined to 4B.
  const int F = 13;
  setProgram({{kInsFirstPattern, F}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, F},
              {kInsClass, F}, {kInsNextOperand}, {kInsAdvance, 7}, {kInsUniversalLast},
              {kInsActions}, {kInsSourceOperand}, {kInsStoreField}, {kInsSourceOperand},
              {kInsStoreField}, {kInsEndOfMain}});
  ASSERT_EQ(run("APT 4 B"), 0);
  EXPECT_EQ(field("UN"), "4B");
  ASSERT_EQ(run("APT"), 0);
  EXPECT_EQ(field("UT"), "APT");
  EXPECT_EQ(field("UN"), "");
}

TEST_F(Engine, CountRangesSelectPartOfARun) {
  struct Case {
    int16_t from;
    int16_t to;
    int16_t startInstruction;
    int16_t endInstruction;
    const char *taken;
  } cases[] = {{-1, -1, kInsCountStartNegative, kInsCountEndNegative, "MILL"},
               {1, 2, kInsCountStartPositive, kInsCountEndPositive, "OLDGRIST"},
               {2, 5, kInsCountStartPositive, kInsCountEndPositive, ""}};
  // The run is OLD GRIST MILL, three words. The range -1 to -1 takes the last word and 1 to 2 the
  // first two. The range 2 to 5 reaches past the run, and it is not cut down to the words present:
  // the pattern fails and SN stays empty.
  for (const Case &c : cases) {
    Pattern *p = makePatterns(1);
    p[0].operandClass[0] = '?';
    p[0].countRange[0] = {c.from, c.to};
    copyOperands(0, {"SN"});
    const int F = 10;
    setProgram({{kInsFirstPattern, F}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, F},
                {kInsUnknownWords, F}, {c.startInstruction, F}, {c.endInstruction, F},
                {kInsActions}, {kInsSourceOperand}, {kInsStoreField}, {kInsEndOfMain}});
    ASSERT_EQ(run("OLD GRIST MILL"), 0);
    EXPECT_EQ(field("SN"), c.taken) << c.from << ":" << c.to;
    TearDown();
    SetUp();
  }
}

TEST_F(Engine, MaxTokensTruncatesTheRecordWithAMessage) {
  Pattern *p = makePatterns(1);
  p[0].fixedPosition = 1;
  // Position -1 with the any-token class binds the last token the engine kept, so UN shows where
  // the record was cut.
  p[0].fixedPositionValue = -1;
  p[0].operandClass[0] = kAnyToken;
  copyOperands(0, {"UN"});
  const int F = 8;
  setProgram({{kInsFirstPattern, F}, {kInsFixedFromEnd, F}, {kInsNextOperand}, {kInsAdvance, F},
              {kInsAnyToken}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField},
              {kInsEndOfMain}});
  std::string thirty;
  // The text ends in a blank, so appending 31 later makes a token of its own and does not turn 30
  // into 3031.
  for (int i = 1; i <= 30; ++i) thirty += std::to_string(i) + " ";
  {
    ConsoleCapture console;
    ASSERT_EQ(run(thirty.c_str()), 0);
    EXPECT_EQ(console.text(), "");
    EXPECT_EQ(field("UN"), "30");
  }
  // The first capture ended with its block, so this one starts empty and holds the text of the
  // second run alone. The 31st token is dropped, the run still returns 0, and matching goes on
  // with the first thirty.
  ConsoleCapture console;
  ASSERT_EQ(run((thirty + "31").c_str()), 0);
  EXPECT_EQ(console.text(), "MAX_TOKENS exceeded for this record - truncating\n");
  EXPECT_EQ(field("UN"), "30");
}

TEST_F(Engine, SubroutineCallRunsTheSubroutineAndReturns) {
  Pattern *p = makePatterns(3);
  p[0].operandClass[0] = '^';
  addAction(0, kActionCall);
  p[1].operandClass[0] = '^';
  p[1].operandClass[1] = '?';
  PatternAction *copy = addAction(1, kActionCopy);
  copy->fromOperand = 1;
  std::strcpy(copy->toField, "SN");
  p[2].operandClass[0] = '^';
  copyOperands(2, {"HN"});
  stan_->subRoutineCallCount[0] = 1;
  stan_->subRoutineCalls[0] = allocZeroed<SubRoutineCall>();
  // This is a reference into the handle, so changing jumpFromPC further down acts on the program
  // already set up. The 6 is the index of kInsCall and 19 that of the subroutine's first
  // instruction, which follows kInsEndOfMain so that the main program cannot run into it.
  SubRoutineCall &call = stan_->subRoutineCalls[0][0];
  call = {dupText("SUB"), 6, 19, 0, 0, 2};
  setProgram({{kInsFirstPattern, 7}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 7},
              {kInsClass, 7}, {kInsActions}, {kInsCall}, {kInsNextPattern, 18}, {kInsPlainStart},
              {kInsNextOperand}, {kInsAdvance, 18}, {kInsClass, 18}, {kInsNextOperand},
              {kInsAdvance, 18}, {kInsUnknownWords, 18}, {kInsActions}, {kInsSourceOperand},
              {kInsStoreField}, {kInsEndOfMain}, {kInsNextPattern, 27}, {kInsPlainStart},
              {kInsNextOperand}, {kInsAdvance, 27}, {kInsClass, 27}, {kInsActions},
              {kInsSourceOperand}, {kInsStoreField}, {kInsReturn}});
  ASSERT_EQ(run("123 MAIN"), 0);
  EXPECT_EQ(field("HN"), "123");
  // SN is written by the second main pattern, which starts at 7, right after the call. Its value
  // shows that kInsReturn came back there.
  EXPECT_EQ(field("SN"), "MAIN");

  // No call entry now names instruction 6, so the lookup fails. The engine prints the message and
  // skips the subroutine, leaving HN empty, but the main program carries on to its second pattern
  // and run still returns 0.
  call.jumpFromPC = 99;
  ConsoleCapture console;
  ASSERT_EQ(run("123 MAIN"), 0);
  EXPECT_EQ(console.text(), "subRoutine jumpFromPC not found\n");
  EXPECT_EQ(field("HN"), "");
  EXPECT_EQ(field("SN"), "MAIN");
}

TEST_F(Engine, ExitEndsTheProgramAndUnknownInstructionsFailThePattern) {
  Pattern *p = makePatterns(2);
  p[0].operandClass[0] = '^';
  p[1].operandClass[0] = '^';
  copyOperands(0, {"HN"});
  addAction(0, kActionExit);
  copyOperands(1, {"UN"});
  setProgram({{kInsFirstPattern, 9}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 9},
              {kInsClass, 9}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField}, {kInsExit},
              {kInsNextPattern, 17}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 17},
              {kInsClass, 17}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField},
              {kInsEndOfMain}});
  ASSERT_EQ(run("123"), 0);
  // Both patterns would match 123. UN stays empty because kInsExit at 8 stops the program before
  // the second one starts.
  EXPECT_EQ(field("HN"), "123");
  EXPECT_EQ(field("UN"), "");

  // Unknown numbers, that of a run of the decoded form too: the first
  // pattern fails.
  for (int16_t unknown : {int16_t{999}, int16_t{kRunOperandClass}}) {
    // This overwrites the first pattern's kInsNextOperand, which carries no target of its own. The
    // failure still has to reach 9, the start of the second pattern, and since kInsExit is then
    // passed over, UN is filled this time. The fail targets are resolved again after the change,
    // before the program runs.
    stan_->programs->instructionArray[0][2] = unknown;
    ASSERT_TRUE(resolveFailTargets(stan_->programs, 0));
    ASSERT_EQ(run("123"), 0);
    EXPECT_EQ(field("HN"), "") << unknown;
    EXPECT_EQ(field("UN"), "123") << unknown;
  }
}

TEST_F(Engine, PostActionsRunOnlyWhenAFieldWasWritten) {
  Pattern *p = makePatterns(1);
  p[0].operandClass[0] = '?';
  copyOperands(0, {"SN"});
  PostAction *post = addPostAction(kActionSoundex);
  post->fromKind = kEntityField;
  std::strcpy(post->fromField, "SN");
  std::strcpy(post->toField, "SX");
  const int F = 8;
  setProgram({{kInsFirstPattern, F}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, F},
              {kInsUnknownWords, F}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField},
              {kInsEndOfMain}});
  ASSERT_EQ(run("ROBERT"), 0);
  EXPECT_EQ(field("SX"), "R163");
  // The same action record now asks for the reversed code. ROBERT read backwards is TREBOR: T is
  // kept, then R, B and R give 6, 1 and 6.
  post->command = kActionRSoundex;
  ASSERT_EQ(run("ROBERT"), 0);
  EXPECT_EQ(field("SX"), "T616");
  // A number does not match '?', so no field is written and the post action does not run. SX is
  // blank and not the T616 of the run before.
  ASSERT_EQ(run("123"), 0);
  EXPECT_EQ(field("SX"), "");
}

TEST_F(Engine, EndOfLineClassNeedsTheLineToEndAfterTheToken) {
  Pattern *p = makePatterns(1);
  p[0].operandClass[0] = '?';
  p[0].operandClass[1] = 'n';
  p[0].operandClass[2] = 'U';
  copyOperands(0, {"SN"});
  // The class 'n' takes up operand 1, so the unit is operand 2. copyOperands would have read
  // operand 1 here, hence the action added by hand.
  PatternAction *unit = addAction(0, kActionCopy);
  unit->fromOperand = 2;
  std::strcpy(unit->toField, "UT");
  // No advance stands between kInsEndOfLine and the class test of the unit. The line end binds no
  // token: the advance before it has already moved to APT, and kInsEndOfLine looks back at whether
  // the line ended after the previous operand.
  const int F = 15;
  setProgram({{kInsFirstPattern, F}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, F},
              {kInsUnknownWords, F}, {kInsNextOperand}, {kInsAdvance, F}, {kInsEndOfLine, F},
              {kInsNextOperand}, {kInsClass, F}, {kInsActions}, {kInsSourceOperand},
              {kInsStoreField}, {kInsSourceOperand}, {kInsStoreField}, {kInsEndOfMain}});
  // Blanks between the word and the line end do not count against it.
  ASSERT_EQ(run("OAK  \nAPT 4\n"), 0);
  EXPECT_EQ(field("SN"), "OAK");
  EXPECT_EQ(field("UT"), "APT");
  ASSERT_EQ(run("OAK APT\n"), 0);
  EXPECT_EQ(field("SN"), "");
  ASSERT_EQ(run("OAK 12 OAK\nAPT\n"), 0);  // the first OAK is the one bound
  EXPECT_EQ(field("SN"), "");
  ASSERT_EQ(run("OAK,OAK\nAPT"), 0);  // the later OAK; a last line needs no line end
  EXPECT_EQ(field("SN"), "OAKOAK");
  EXPECT_EQ(field("UT"), "APT");
}

TEST_F(Engine, LinePositionsSelectALineFromTheFirstOrTheLast) {
  struct Case {
    int16_t line;
    const char *token;
  } cases[] = {{1, "OAK"}, {2, "APT"}, {3, ""}, {-1, "APT"}, {-2, "OAK"}, {-3, ""}};
  for (const Case &c : cases) {
    Pattern *p = makePatterns(1);
    p[0].fixedPosition = 1;
    p[0].linePosition = c.line;
    // Operand 0 stands for the line position and takes no token. The program therefore has two
    // kInsNextOperand in a row, and the first token of the line goes to operand 1.
    p[0].operandClass[1] = kAnyToken;
    PatternAction *copy = addAction(0, kActionCopy);
    copy->fromOperand = 1;
    std::strcpy(copy->toField, "SN");
    const int F = 9;
    setProgram({{kInsFirstPattern, F}, {c.line > 0 ? kInsLineFromStart : kInsLineFromEnd, F},
                {kInsNextOperand}, {kInsNextOperand}, {kInsAdvance, F}, {kInsAnyToken},
                {kInsActions}, {kInsSourceOperand}, {kInsStoreField}, {kInsEndOfMain}});
    ASSERT_EQ(run("OAK ELM\nAPT 4\n"), 0);
    EXPECT_EQ(field("SN"), c.token) << c.line;
    TearDown();
    SetUp();
  }
}

TEST_F(Engine, MatchKeyFieldOperandTestsTheFieldValue) {
  Pattern *p = makePatterns(2);
  p[0].operandClass[0] = '?';
  copyOperands(0, {"SN"});
  // The second pattern tests SN as the first pattern has just written it in the same run, so their
  // order matters. It has no advance, because a match key operand takes its value from the key and
  // uses up no token.
  p[1].matchKeyProcess[0] = 0;
  std::strcpy(p[1].matchKeyField[0], "SN");
  ValueTest *test = allocZeroed<ValueTest>();
  test->charValue[0] = dupText("OAK");
  p[1].pValue[0] = test;
  PatternAction *literal = addAction(1, kActionCopy);
  literal->fromKind = kEntityLiteral;
  literal->fromLiteral = dupText("YES");
  std::strcpy(literal->toField, "UT");
  setProgram({{kInsFirstPattern, 8}, {kInsPlainStart}, {kInsNextOperand}, {kInsAdvance, 8},
              {kInsUnknownWords, 8}, {kInsActions}, {kInsSourceOperand}, {kInsStoreField},
              {kInsNextPattern, 15}, {kInsPlainStart}, {kInsNextOperand}, {kInsMatchKeyField, 15},
              {kInsActions}, {kInsSourceLiteral}, {kInsStoreField}, {kInsEndOfMain}});
  ASSERT_EQ(run("OAK"), 0);
  EXPECT_EQ(field("UT"), "YES");
  // SN is now ELM, so kInsMatchKeyField fails to 15, past the literal copy.
  ASSERT_EQ(run("ELM"), 0);
  EXPECT_EQ(field("UT"), "");
}

TEST_F(Engine, EmptyProgramAndNoTokensStillCopyTheKeyOut) {
  // The key is filled with a visible letter first, so the blanks expected below can come only from
  // this run. The fill stops at the key length and leaves the byte after it alone, where the
  // comparison expects the string to end.
  std::memset(stan_->processMatchKeyContents[0], 'x', stan_->processMatchKeyLength[0]);
  ASSERT_EQ(run(""), 0);
  EXPECT_EQ(std::string(stan_->processMatchKeyContents[0]),
            std::string(static_cast<size_t>(stan_->processMatchKeyLength[0]), ' '));
}

}  // namespace
}  // namespace vorn::testing
