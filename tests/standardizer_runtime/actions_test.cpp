// The action instructions on one matched pattern: sources and stores,
// literals and user variables, RETYPE and MultiRetype, CONVERT with
// literals and tables, CONVERT_S splitting a token, and field copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/memory.h"
#include "runtime_fixture.h"
#include "standardizer/runtime/engine.h"
#include "support/console.h"
#include "matchkey/matchkey.h"
#include "tables/table.h"

namespace vorn::testing {
namespace {

// Each test writes the program of pattern 0 with pattern(), appends actions in the order in which
// the instructions use them, and then runs one or more records. The two lists have to keep in
// step: a source or joining instruction works on the action that the following store completes, so
// an action added out of turn is read by the wrong instruction.
class Actions : public RuntimeFixture {
 protected:
  // One pattern of plain operands ('*' for a final "**") whose matched
  // actions are the given instructions.
  Pattern *pattern(const std::string &classes, const std::vector<int16_t> &actions) {
    Pattern *p = makePatterns(1);
    // A fail target of -1 is a placeholder until the length of the program is known.
    std::vector<Ins> program = {{kInsFirstPattern, -1}, {kInsPlainStart}};
    for (size_t k = 0; k < classes.size(); ++k) {
      char c = classes[k];
      p[0].operandClass[k] = c;
      program.push_back({kInsNextOperand});
      if (c == '*') {
        p[0].floatFlag[k] = 1;
        // size() is read before the push, so size() + 1 is the index of the kInsUniversalLast
        // pushed next. For "*" the advance is entry 3 and its fail target is 4: running out of
        // tokens leads on to the next instruction and does not fail the pattern.
        program.push_back({kInsAdvance, static_cast<int32_t>(program.size() + 1)});
        program.push_back({kInsUniversalLast});
        continue;
      }
      program.push_back({kInsAdvance, -1});
      // A '?' takes a whole run of unknown words as one operand, such as OLD MILL in the test of
      // RETYPE to a class.
      program.push_back({c == '?' ? kInsUnknownWords : kInsClass, -1});
    }
    program.push_back({kInsActions});
    for (int16_t a : actions) program.push_back({a});
    program.push_back({kInsEndOfMain});
    // The placeholders get the index of the closing kInsEndOfMain, which is known only after the
    // last push. The pattern "?" with two action instructions makes nine entries, so its failures
    // go to entry 8.
    for (Ins &ins : program) {
      if (ins.fail == -1) ins.fail = static_cast<int32_t>(program.size() - 1);
    }
    setProgram(program);
    return p;
  }

  // Appends an action to pattern 0 from an operand, counted from 0, to a field. Tests alter the
  // returned action for other sources and targets; those without a target field pass an empty
  // name.
  PatternAction *action(int16_t command, int16_t fromOperand, const char *toField) {
    PatternAction *a = addAction(0, command);
    a->fromKind = kEntityOperand;
    a->fromOperand = fromOperand;
    a->toKind = kEntityField;
    std::strcpy(a->toField, toField);
    return a;
  }

  PatternAction *literalAction(int16_t command, const char *literal, const char *toField) {
    PatternAction *a = action(command, 0, toField);
    // Replaces the operand source set by action(), so the operand number 0 passed above has no
    // meaning here.
    a->fromKind = kEntityLiteral;
    a->fromLiteral = dupText(literal);
    return a;
  }

  // Returns void because ASSERT_EQ needs it. A failed load ends this helper but not the test that
  // called it.
  void loadTable(const char *name, const char *rows) {
    std::string path = dir_.write(name, rows);
    ASSERT_EQ(tblLoad(context_->registry, name, path.c_str(), 'I'), 0);
  }
};

TEST_F(Actions, OperandSourcesFillTheWorkingString) {
  // Ranges count from 1 and include both ends: {2, 4} of ABCDE is BCD, and {-3, -1} counts back
  // from the end to give CDE. The abbreviation of AVENUE is AVE, so {2, 3} of it is VE. The blank
  // matters to the trailing letters of "12A MAIN": with it they stop at MAIN, without it they run
  // back to the digit and give AMAIN.
  struct Case {
    int16_t source;
    Range range;
    const char *text;
    const char *result;
  } cases[] = {
      {kInsSourceOperand, {0, 0}, "123 MAIN", "123MAIN"},
      {kInsSourceOperandSpaced, {0, 0}, "123 MAIN", "123 MAIN"},
      {kInsSourceLeadingDigits, {0, 0}, "12A MAIN", "12"},
      {kInsSourceTrailingLettersSpaced, {0, 0}, "12A MAIN", "MAIN"},
      {kInsSourceTrailingLetters, {0, 0}, "12A MAIN", "AMAIN"},
      {kInsSourceTrailingDigits, {0, 0}, "MAIN 12", "12"},
      {kInsSourceLeadingLetters, {0, 0}, "MAIN 12", "MAIN"},
      {kInsSourceOperandRange, {2, 4}, "ABCDE", "BCD"},
      {kInsSourceOperandRange, {-3, -1}, "ABCDE", "CDE"},
      {kInsSourceAbbrev, {0, 0}, "AVENUE", "AVE"},
      {kInsSourceAbbrevRange, {2, 3}, "AVENUE", "VE"},
  };
  for (const Case &c : cases) {
    pattern("*", {c.source, kInsStoreField});
    // The two abbreviation sources are paired with a COPY_A action, the others with a plain COPY.
    bool abbreviation = c.source == kInsSourceAbbrev || c.source == kInsSourceAbbrevRange;
    PatternAction *a = action(abbreviation ? kActionCopyA : kActionCopy, 0, "SN");
    a->fromRange = c.range;
    ASSERT_EQ(run(c.text), 0);
    EXPECT_EQ(field("SN"), c.result) << c.source << " " << c.text;
    // The framework calls SetUp once for a whole test, so each case rebuilds the fixture itself;
    // otherwise its pattern and action would meet those of the case before. The last SetUp leaves
    // a live fixture for the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(Actions, ConcatAndPrefixJoinWithTheFieldValue) {
  // Five stores close five actions. SN grows from 12 to 12A, then 12AMAIN, then X12AMAIN, each
  // join reading back what the store before it wrote.
  pattern("?", {kInsSourceLiteral, kInsStoreField, kInsFieldConcatLiteral, kInsStoreField,
                kInsSourceOperand, kInsFieldConcatOperand, kInsStoreField, kInsFieldPrefixLiteral,
                kInsStoreField, kInsSourceOperand, kInsFieldPrefixOperand, kInsStoreField});
  literalAction(kActionCopy, "12", "SN");
  literalAction(kActionConcat, "A", "SN");
  action(kActionConcat, 0, "SN");
  literalAction(kActionPrefix, "X", "SN");
  // UN is still empty here, so a prefix to an empty field gives just the operand.
  action(kActionPrefix, 0, "UN");
  ASSERT_EQ(run("MAIN"), 0);
  EXPECT_EQ(field("SN"), "X12AMAIN");
  EXPECT_EQ(field("UN"), "MAIN");
}

TEST_F(Actions, UserVariablesTakeCopiesJoinsAndMoves) {
  // The returned pointers lead to the variables' own text, which is how the checks after the run
  // see what the actions left there.
  char *v = defineVariable("V");
  char *w = defineVariable("W");
  // V goes through OAK, OAKOAK and OAKOAKOAK, and W through B, BC and ABC. V is then overwritten
  // with W, and the move stores W in SN before W is emptied.
  pattern("?", {kInsSourceOperand, kInsVarCopyOperand, kInsSourceOperand, kInsVarConcatOperand,
                kInsSourceOperand, kInsVarPrefixOperand, kInsVarSetLiteral, kInsVarConcatLiteral,
                kInsVarPrefixLiteral, kInsSourceVar, kInsVarCopyVar, kInsSourceVarForField,
                kInsStoreField, kInsEmptySourceVar, kInsSourceOperand, kInsVarCopyOperand});
  // Starts from an operand source and turns the target into a variable; the lambda for literals
  // below then replaces the source as well.
  auto toVar = [this](int16_t command, const char *var) {
    PatternAction *a = action(command, 0, "");
    a->toKind = kEntityUserVar;
    std::strcpy(a->toVar, var);
    return a;
  };
  toVar(kActionCopy, "V");
  toVar(kActionConcat, "V");
  toVar(kActionPrefix, "V");
  auto literalToW = [&](int16_t command, const char *literal) {
    PatternAction *a = toVar(command, "W");
    a->fromKind = kEntityLiteral;
    a->fromLiteral = dupText(literal);
  };
  literalToW(kActionCopy, "B");
  literalToW(kActionConcat, "C");
  literalToW(kActionPrefix, "A");
  PatternAction *copy = toVar(kActionCopy, "V");
  copy->fromKind = kEntityUserVar;
  std::strcpy(copy->fromVar, "W");
  PatternAction *move = action(kActionMove, 0, "SN");
  move->fromKind = kEntityUserVar;
  std::strcpy(move->fromVar, "W");
  // No variable of this name is defined. The copy must leave V and W alone and still let the
  // record end with 0.
  toVar(kActionCopy, "NOSUCH");
  ASSERT_EQ(run("OAK"), 0);
  EXPECT_STREQ(v, "ABC");
  EXPECT_STREQ(w, "");
  EXPECT_EQ(field("SN"), "ABC");
}

TEST_F(Actions, RetypeGivesClassValueAndAbbreviation) {
  // The first instruction takes value and abbreviation from literals in the action, the second
  // takes them from user variables.
  pattern("?T", {kInsRetypeLiteralAbbrevLiteral, kInsRetypeVarAbbrevVar});
  PatternAction *first = action(kActionRetype, 0, "");
  first->newClass = 'T';
  first->value = dupText("AVE");
  first->abbrevValue = dupText("AV");
  char *value = defineVariable("V");
  char *abbreviation = defineVariable("A");
  std::strcpy(value, "BOULEVARD");
  // These 30 characters are more than a token's abbreviation keeps. The expected text holds the
  // last 25, starting at F, so the cut falls on the front and not on the end.
  std::strcpy(abbreviation, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  PatternAction *second = action(kActionRetype, 1, "");
  second->newClass = 'X';
  std::strcpy(second->fromVar, "V");
  std::strcpy(second->abbrevVar, "A");
  ASSERT_EQ(run("OAK ST"), 0);
  // The token table counts from 0, while tokenValue() and tokenClass() take positions from 1.
  const Token &t1 = stan_->tkContext->tables[0][0];
  const Token &t2 = stan_->tkContext->tables[0][1];
  EXPECT_EQ(t1.tokenClass, 'T');
  EXPECT_STREQ(t1.value, "AVE");
  EXPECT_STREQ(t1.abbreviation, "AV");
  EXPECT_EQ(t2.tokenClass, 'X');
  EXPECT_STREQ(t2.value, "BOULEVARD");
  EXPECT_STREQ(t2.abbreviation, "FGHIJKLMNOPQRSTUVWXYZ0123");
}

// RETYPE to a class and the operand sources run from the instruction
// switch: every token of a run is retyped with its value kept, and a
// source with no action left fails the pattern.
TEST_F(Actions, RetypeToAClassAndOperandSourcesFromTheSwitch) {
  // RETYPE comes first on purpose: the copy after it still finds OLD MILL, because only the class
  // of the two tokens has changed.
  pattern("?T", {kInsRetypeClass, kInsSourceOperandSpaced, kInsStoreField, kInsSourceAbbrev, kInsStoreField,
                 kInsSourceOperand, kInsStoreField});
  action(kActionRetype, 0, "")->newClass = 'X';
  action(kActionCopyS, 0, "SN");
  // This is the last action, yet one more source and store follow in the program. They find
  // nothing to work on, and SN and ST still keep what was stored before.
  action(kActionCopyA, 1, "ST");
  ASSERT_EQ(run("OLD MILL ST"), 0);
  EXPECT_EQ(tokenClass(1), 'X');
  EXPECT_EQ(tokenClass(2), 'X');
  EXPECT_EQ(tokenValue(2), "MILL");
  EXPECT_EQ(tokenClass(3), 'T');
  EXPECT_EQ(field("SN"), "OLD MILL");
  EXPECT_EQ(field("ST"), "ST");
}

TEST_F(Actions, MultiRetypeRetypesTheFirstTokensOfTheClass) {
  Pattern *p = makePatterns(1);
  // Two tokens of class '^' are to be retyped. In "12 OAK 14 16" these are tokens 1 and 3: OAK
  // does not use up the count, and 16 is beyond it and keeps class and value.
  p[0].multiRetypeCount = 2;
  p[0].operandClass[0] = '^';
  PatternAction *a = addAction(0, kActionRetype);
  a->newClass = 'H';
  a->value = dupText("N");
  // The program is written out by hand, so the fail target 4 is the index of kInsEndOfMain and has
  // to change if an instruction is added or removed.
  setProgram({{kInsFirstPattern, 4}, {kInsActions}, {kInsActions}, {kInsMultiRetypeLiteral},
              {kInsEndOfMain}});
  ASSERT_EQ(run("12 OAK 14 16"), 0);
  EXPECT_EQ(tokenClass(1), 'H');
  EXPECT_EQ(tokenValue(1), "N");
  EXPECT_EQ(tokenClass(3), 'H');
  EXPECT_EQ(tokenClass(4), '^');
  EXPECT_EQ(tokenValue(4), "16");
}

TEST_F(Actions, ConvertWithALiteralEmptiesTheOtherTokens) {
  // The single '*' operand covers all three tokens, so one literal has to stand for all of them:
  // the first token takes it and the rest are blanked.
  pattern("*", {kInsConvert});
  PatternAction *a = action(kActionConvert, 0, "");
  a->toKind = kEntityLiteral;
  a->userCharValue = dupText("X");
  a->newClass = 'T';
  ASSERT_EQ(run("A B C"), 0);
  EXPECT_EQ(tokenValue(1), "X");
  EXPECT_EQ(tokenClass(1), 'T');
  for (int position : {2, 3}) {
    EXPECT_EQ(tokenValue(position), "");
    EXPECT_EQ(tokenClass(position), '0');
  }
}

TEST_F(Actions, ConvertThroughATableExactlyOrByProximity) {
  // The third column is the score that an inexact match must reach. BOULEVRD is close enough to
  // BOULEVARD for 800, while AVENUE matches its row exactly.
  loadTable("streets.tbl", "AVENUE AVE\nBOULEVARD BLVD 800\nPARKWAY PKWY\n");
  pattern("*", {kInsConvert, kInsSourceOperand, kInsStoreField});
  PatternAction *a = action(kActionConvert, 0, "");
  a->toKind = kEntityConvertFile;
  a->fileName = dupText("streets.tbl");
  // Only tokens that find a row take the new class; PARKWY and XYZ keep their text and stay '?'.
  a->newClass = 'T';
  action(kActionCopy, 0, "SN");
  for (int record = 0; record < 2; ++record) {  // the second from the table's memo of rows
    ASSERT_EQ(run("AVENUE BOULEVRD PARKWY XYZ"), 0);
    EXPECT_EQ(field("SN"), "AVENUEBOULEVRDPARKWY");  // the operand's text is that of the match
    const char *values[] = {"AVE", "BLVD", "PARKWY", "XYZ"};  // PARKWY scores below 900, no weight
    const char classes[] = {'T', 'T', '?', '?'};
    for (int position = 1; position <= 4; ++position) {
      EXPECT_EQ(tokenValue(position), values[position - 1]) << record;
      EXPECT_EQ(tokenClass(position), classes[position - 1]) << record;
    }
  }
}

// The action keeps the convert table it found loaded: records after the
// first give what a lookup by name gives, a table unloaded and loaded anew
// under the name is the one read next, and a table that cannot be loaded
// fails every record with the same messages.
TEST_F(Actions, ConvertKeepsItsTableOnlyWhileTheRegistryIsUnchanged) {
  loadTable("streets.tbl", "AVENUE AVE\nBOULEVARD BLVD 800\n");
  pattern("*", {kInsConvert});
  PatternAction *a = action(kActionConvert, 0, "");
  a->toKind = kEntityConvertFile;
  a->fileName = dupText("streets.tbl");
  // The first record has to find the table by name, and the next two can use the one kept in the
  // action. All three must give the same values.
  for (int record = 0; record < 3; ++record) {
    ASSERT_EQ(run("AVENUE BOULEVRD XYZ"), 0);
    EXPECT_EQ(tokenValue(1) + " " + tokenValue(2) + " " + tokenValue(3), "AVE BLVD XYZ") << record;
  }
  // The kept pointer has to be the registry's own table and not a copy.
  EXPECT_EQ(a->convertTable.table, tblFindExact(context_->registry, "streets.tbl"));

  // Unloading makes the kept pointer stale. The new rows differ for every token, so a read of the
  // old table would show at once: AVENUE now gives AV, BOULEVRD has no row and stays, and XYZ
  // becomes ZZ.
  ASSERT_EQ(tblUnload(context_->registry, "streets.tbl"), 0);
  loadTable("streets.tbl", "AVENUE AV\nXYZ ZZ\n");
  ASSERT_EQ(run("AVENUE BOULEVRD XYZ"), 0);
  EXPECT_EQ(tokenValue(1) + " " + tokenValue(2) + " " + tokenValue(3), "AV BOULEVRD ZZ");

  ASSERT_EQ(tblUnload(context_->registry, "streets.tbl"), 0);
  std::string firstMessages;
  for (int record = 0; record < 2; ++record) {
    // A capture per record keeps the messages apart, so the second record is compared by itself
    // with the first.
    ConsoleCapture console;
    EXPECT_NE(run("AVENUE"), 0);
    if (record == 0) firstMessages = console.text();
    EXPECT_EQ(console.text(), firstMessages);
  }
  // With the table unloaded, the kept entry must be refused and not handed out as a dangling
  // pointer.
  EXPECT_EQ(keptTable(context_->registry, a->convertTable), nullptr);
}

TEST_F(Actions, ConvertOfAFieldAndAVariable) {
  loadTable("units.tbl", "APARTMENT APT\n");
  // The literal must be stored before the first conversion, which reads SN back from the match key
  // and replaces APARTMENT with APT there.
  pattern("?", {kInsSourceLiteral, kInsStoreField, kInsConvert, kInsConvert});
  literalAction(kActionCopy, "APARTMENT", "SN");
  PatternAction *onField = addAction(0, kActionConvert);
  onField->fromKind = kEntityField;
  std::strcpy(onField->fromField, "SN");
  onField->toKind = kEntityConvertFile;
  onField->fileName = dupText("units.tbl");
  char *v = defineVariable("V");
  std::strcpy(v, "OLD");
  PatternAction *onVar = addAction(0, kActionConvert);
  onVar->fromKind = kEntityUserVar;
  std::strcpy(onVar->fromVar, "V");
  // With a literal target there is no lookup: NEW replaces whatever V holds.
  onVar->toKind = kEntityLiteral;
  onVar->userCharValue = dupText("NEW");
  ASSERT_EQ(run("OAK"), 0);
  EXPECT_EQ(field("SN"), "APT");
  EXPECT_STREQ(v, "NEW");
}

TEST_F(Actions, ConvertSuffixSplitsTheTokenAndLaterOperandsFollow) {
  loadTable("suffix.tbl", "STREET ST\n");
  // The split puts a new token behind the first, so 12 moves from position 2 to 3. The second
  // operand has to move along, or the RETYPE would hit the new ST token in place of 12.
  pattern("?^", {kInsConvertSuffix, kInsRetypeClass});
  PatternAction *split = action(kActionConvertS, 0, "");
  split->toKind = kEntityConvertFile;
  split->fileName = dupText("suffix.tbl");
  // The class goes to the split-off suffix; the stem stays '?'.
  split->newClass = 'T';
  action(kActionRetype, 1, "")->newClass = 'H';
  // The first text comes again after a different one, so a result remembered from an earlier
  // record has to belong to the right word.
  for (const char *text : {"MAINSTREET 12", "OAKSTREET 12", "MAINSTREET 12"}) {
    // "STREET 12" has 9 characters, so what is left of the 13 in "MAINSTREET 12" is the stem MAIN.
    std::string stem = std::string(text).substr(0, std::strlen(text) - 9);
    ASSERT_EQ(run(text), 0);
    EXPECT_EQ(tokenValue(1), stem);
    EXPECT_EQ(tokenClass(1), '?');
    EXPECT_EQ(tokenValue(2), "ST");
    EXPECT_EQ(tokenClass(2), 'T');
    EXPECT_STREQ(stan_->tkContext->tables[0][1].abbreviation, "ST");
    EXPECT_EQ(tokenValue(3), "12");
    EXPECT_EQ(tokenClass(3), 'H');
  }
}

TEST_F(Actions, ConvertPrefixOnAVariableAndTempOperands) {
  loadTable("prefix.tbl", "NORTH N\n");
  char *v = defineVariable("V");
  pattern("?", {kInsConvertPrefix, kInsConvertPrefix, kInsSourceOperand, kInsStoreField});
  std::strcpy(v, "NORTHGATE");
  PatternAction *onVar = addAction(0, kActionConvertP);
  onVar->fromKind = kEntityUserVar;
  std::strcpy(onVar->fromVar, "V");
  onVar->toKind = kEntityConvertFile;
  onVar->fileName = dupText("prefix.tbl");
  PatternAction *temp = action(kActionConvertP, 0, "");
  // In this mode the token keeps NORTHRIDGE, and the conversion shows only in the operand that
  // later actions read. The parts N and RIDGE are joined without a blank by kInsSourceOperand.
  temp->convertMode = kConvertTemp;
  temp->toKind = kEntityConvertFile;
  temp->fileName = dupText("prefix.tbl");
  action(kActionCopy, 0, "SN");
  for (int record = 0; record < 2; ++record) {  // the second from the table's memo of rows
    // The run changes V to "N GATE", which no longer begins with NORTH, so it is set anew for
    // every record.
    std::strcpy(v, "NORTHGATE");
    ASSERT_EQ(run("NORTHRIDGE"), 0);
    EXPECT_STREQ(v, "N GATE");
    EXPECT_EQ(field("SN"), "NRIDGE");
    EXPECT_EQ(tokenValue(1), "NORTHRIDGE");
  }
}

TEST_F(Actions, FieldCopyMoveAndCloseValue) {
  // SN gets OAK and is copied to UN, then the move takes it on to UT and empties UN. Each step
  // needs the one before it, while SN is left as it was.
  pattern("T", {kInsSourceLiteral, kInsStoreField, kInsCopyField, kInsMoveField, kInsSourceClose,
                kInsStoreField});
  literalAction(kActionCopy, "OAK", "SN");
  PatternAction *copy = addAction(0, kActionCopy);
  std::strcpy(copy->fromField, "SN");
  std::strcpy(copy->toField, "UN");
  PatternAction *move = addAction(0, kActionMove);
  std::strcpy(move->fromField, "UN");
  std::strcpy(move->toField, "UT");
  // The close value of the token is the full word AVENUE, stored as four characters, and not the
  // abbreviation AVE.
  action(kActionCopyC, 0, "ST");
  ASSERT_EQ(run("AVENUE"), 0);
  EXPECT_EQ(field("SN"), "OAK");
  EXPECT_EQ(field("UN"), "");
  EXPECT_EQ(field("UT"), "OAK");
  EXPECT_EQ(field("ST"), "AVEN");
}

// The formatted field takes the tokens that start within the field's
// length, the one at its last character included.
TEST_F(Actions, FormattedFieldTakesTheTokensWithinTheFieldLength) {
  // The S of "OAK S" starts at character 5. A length of 5 takes it in and gives OAKS, without the
  // blank; a length of 4 leaves it out.
  for (int16_t length : {5, 4}) {
    pattern("?", {kInsFieldFromFormattedField});
    PatternAction *a = addAction(0, kActionCopy);
    a->fromKind = kEntityFormattedField;
    std::strcpy(a->toField, "SN");
    stan_->formats[0].textLength = length;
    ASSERT_EQ(run("OAK S"), 0);
    EXPECT_EQ(field("SN"), length == 5 ? "OAKS" : "OAK");
    TearDown();
    SetUp();
  }
}

// COPY of a field removes only its trailing blanks: a right-justified
// number keeps its leading ones in a left-justified field.
TEST_F(Actions, FieldCopyKeepsLeadingBlanks) {
  pattern("?", {kInsSourceLiteral, kInsStoreField, kInsCopyField});
  // HN is 10 wide and right-justified, so it holds seven blanks and 123. SN is 20 wide, and those
  // ten characters are followed by ten more blanks.
  literalAction(kActionCopy, "123", "HN");
  PatternAction *copy = addAction(0, kActionCopy);
  std::strcpy(copy->fromField, "HN");
  std::strcpy(copy->toField, "SN");
  ASSERT_EQ(run("OAK"), 0);
  // One extra byte for the terminator. The value is read directly so that its blanks can be
  // compared.
  char value[kFieldLengthMax + 1] = "";
  ASSERT_EQ(VORN_mkGet(context_, "ADDR", "SN", value), 0);
  EXPECT_EQ(std::string(value), std::string(7, ' ') + "123" + std::string(10, ' '));
}

TEST_F(Actions, AFieldThatCannotBeWrittenStopsTheRecord) {
  pattern("?", {kInsSourceOperand, kInsStoreField});
  // ZZ is not a field of the dictionary. The error surfaces at the store, and its code 19 becomes
  // the result of the whole record.
  action(kActionCopy, 0, "ZZ");
  ConsoleCapture console;
  EXPECT_EQ(run("OAK"), 19);
  EXPECT_EQ(console.text(), "Match key field name not found\n");
}

}  // namespace
}  // namespace vorn::testing
