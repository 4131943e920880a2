// The pattern engine's interpreter: preparing a record's tokens, the loop
// over the compiled instructions, the pattern starts, the operand matching
// instructions, subroutine calls, and the end of the program.
#include "standardizer/runtime/engine.h"

#include <cstddef>
#include <cstring>

#include "frame/messages.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "standardizer/runtime/codes.h"

namespace vorn {
namespace {

bool classMatches(const Token &token, char operandClass) {
  return operandClass == kAnyToken || token.tokenClass == operandClass;
}

// Positions count from 1 while e.tokens counts from 0. Position 0 stands before the first token
// and tokenCount + 1 after the last; both are legal values of currentToken but not valid for
// reading a token.
bool validPosition(const Engine &e, int position) {
  return position >= 1 && position <= e.tokenCount;
}

void resetPattern(Engine &e) {
  resetOperands(e);
  e.currentToken = 1;
  e.floatRetries = 0;
  e.lineRestriction = 0;
  e.rightFloatCount = 0;
  e.secondClass = 0;
  e.action = nullptr;
  e.actionStarted = false;
  e.currentLine = e.tokenCount > 0 ? e.tokens[0].line : 1;
}

// Whether the record holds every class the pattern needs (twice where it
// needs it twice), and the class its first visible token must have.
bool coversClasses(const ClassSummary &summary, const ClassSummary &needed) {
  return (needed.words[0] & ~summary.words[0]) == 0 && (needed.words[1] & ~summary.words[1]) == 0 &&
         (needed.leadingClass == kNoClass || needed.leadingClass == summary.leadingClass);
}

bool startsNextPattern(const Engine &e, int32_t pc) {
  return pc >= 0 && pc < e.programLength && e.instructions[pc] == kInsNextPattern;
}

// A record of kMaxTokens unknown words may stop the program in a pattern
// that would fail otherwise: it is taken to hold the classes 'A' to 'F',
// which only the filter adds to what a pattern needs.
void summarizeClasses(Engine &e) {
  e.summary.words[0] = e.summary.words[1] = 0;
  e.summary.leadingClass = kNoClass;
  bool seenVisible = false;
  int unknownWords = 0;
  for (int i = 0; i < e.tokenCount; ++i) {
    if (isNullToken(e.tokens[i])) continue;
    if (!seenVisible) e.summary.leadingClass = e.tokens[i].tokenClass;
    seenVisible = true;
    unknownWords += e.tokens[i].tokenClass == kUnknownWord ? 1 : 0;
    uint32_t bit = classBit(e.tokens[i].tokenClass);
    if ((e.summary.words[0] & bit) != 0) {
      e.summary.words[1] |= bit;
    } else {
      e.summary.words[0] |= bit;
    }
  }
  if (unknownWords >= kMaxTokens) {
    e.summary.words[0] |= kClassesAToF;
    e.summary.words[1] |= kClassesAToF;
  }
}

void followClasses(Engine &e) {
  if (!e.classesChanged) return;
  e.classesChanged = false;
  summarizeClasses(e);
  if (e.filter != nullptr) e.startable = startablePatterns(*e.filter, e.summary);
}

// Starts pattern number.  A pattern that cannot match fails to the next
// pattern's start: the first startable pattern from number on is started
// here instead, with one reset, unless a stop comes first, whose start
// fails on to the end of its section.
Step startPattern(Engine &e, int number) {
  const StanHandle &stan = *e.stan;
  int count = stan.patternCount[e.process];
  if (number < 0 || number >= count) return Step::kEnd;
  resetPattern(e);
  followClasses(e);
  const PatternFilter *filter = e.filter;
  int found = filter != nullptr ? nextStartable(e.startable, number) : number;
  e.patternNumber = found;
  e.pattern = stan.patterns[e.process][found];
  if (e.pattern == nullptr) return Step::kEnd;
  if (filter == nullptr || coversClasses(e.summary, filter->needs[found])) {
    if (found == number) return Step::kNext;
    e.jumpTo = filter->start[found] + 1;
    return Step::kJump;
  }
  int32_t next = e.failTargets[filter->start[found]];
  if (startsNextPattern(e, next)) return Step::kEnd;
  e.jumpTo = next;
  return Step::kJump;
}

OperandRecord &currentRecord(Engine &e) { return e.operands[e.currentOperand]; }

bool hasCurrentOperand(const Engine &e) {
  // currentOperand is -1 after a reset until nextOperand has run, so an operand instruction
  // reached too early must not index the array.
  return e.currentOperand >= 0 && e.currentOperand < kMaxOperands;
}

// Appends position to the current operand's tokens.
void addToken(Engine &e, int position) {
  OperandRecord &op = currentRecord(e);
  if (op.count >= kMaxTokens) return;
  touchOperand(e, e.currentOperand);
  op.tokenNumbers[op.count++] = static_cast<int16_t>(position);
  op.start = 0;
  op.end = static_cast<int16_t>(op.count - 1);
  e.currentLine = tokenAt(e, position).line;
  e.lastBoundToken = position;
  if (e.currentOperand > e.lastBoundOperand) e.lastBoundOperand = e.currentOperand;
}

void clearOperand(OperandRecord &op) {
  // An empty operand also has start and end 0, the same as one with a single token, so users must
  // look at count first.
  op.count = op.start = op.end = 0;
  op.value[0] = op.spacedValue[0] = op.abbreviation[0] = '\0';
}

// Binds the visible tokens from position on while keep() holds for them.
template <typename Keep>
void bindWhile(Engine &e, int position, Keep keep) {
  for (int p = position; p <= e.tokenCount; ++p) {
    // Null tokens are passed over without ending the run or being bound.
    if (isNullToken(tokenAt(e, p))) continue;
    if (!keep(tokenAt(e, p))) break;
    addToken(e, p);
    // Left on the last bound token, not after it; the advance instruction moves on from there.
    e.currentToken = p;
  }
}

// The first visible token from position on (position itself included) for
// which found() holds, or tokenCount + 1.
template <typename Found>
int searchFrom(const Engine &e, int position, Found found) {
  // A start at position 0 or below would read in front of the token array.
  if (position < 1) position = 1;
  for (int p = position; p <= e.tokenCount; ++p) {
    const Token &token = e.tokens[p - 1];
    if (!isNullToken(token) && found(token)) return p;
  }
  return e.tokenCount + 1;
}

// Binds the token at position (a run for an unknown word).
Step bindFound(Engine &e, int position) {
  if (!validPosition(e, position)) {
    e.currentToken = e.tokenCount + 1;
    return Step::kFail;
  }
  if (tokenAt(e, position).tokenClass == kUnknownWord) return bindRun(e, position);
  bindOne(e, position);
  return Step::kNext;
}

Step matchClass(Engine &e) {
  if (!validPosition(e, e.currentToken)) return Step::kFail;
  if (!classMatches(tokenAt(e, e.currentToken), e.classToMatch)) return Step::kFail;
  bindOne(e, e.currentToken);
  return Step::kNext;
}

Step matchNegated(Engine &e) {
  if (!validPosition(e, e.currentToken)) return Step::kFail;
  if (classMatches(tokenAt(e, e.currentToken), e.classToMatch)) return Step::kFail;
  // Goes through bindFound, so a token that passes because it is an unknown word brings its whole
  // run along.
  return bindFound(e, e.currentToken);
}

Step matchUnknownWords(Engine &e) {
  if (!validPosition(e, e.currentToken)) return Step::kFail;
  if (tokenAt(e, e.currentToken).tokenClass != kUnknownWord) return Step::kFail;
  return bindRun(e, e.currentToken);
}

// A float-qualified class binds the first token of the class; negated, the
// first token of another class (a run for an unknown word).
Step floatClass(Engine &e, bool negated) {
  char wanted = e.classToMatch;
  int found = searchFrom(e, e.currentToken, [wanted, negated](const Token &token) {
    // Comparing with negated turns the test round: plain search stops at a token of the class,
    // negated search at the first of another class.
    return classMatches(token, wanted) != negated;
  });
  // A plain class binds exactly one token, even when it is an unknown word; only the negated form
  // takes a run.
  if (negated || !validPosition(e, found)) return bindFound(e, found);
  bindOne(e, found);
  return Step::kNext;
}

Step floatUnknownWords(Engine &e) {
  int found = searchFrom(e, e.currentToken,
                         [](const Token &token) { return token.tokenClass == kUnknownWord; });
  if (!validPosition(e, found)) {
    e.currentToken = e.tokenCount + 1;
    return Step::kFail;
  }
  return bindRun(e, found);
}

Step matchAnyToken(Engine &e) {
  if (!validPosition(e, e.currentToken)) return Step::kFail;
  bindOne(e, e.currentToken);
  return Step::kNext;
}

// "**" followed by a class: the universal operand takes the tokens up to
// the next token of the second class, which the following operand then
// examines.  Entered again after the following operand failed, it takes
// back that operand's tokens and searches on from the current token.
Step universalToClass(Engine &e) {
  int universal = e.currentOperand;
  if (universal > 0 && e.pattern->operandClass[universal] != kUniversalClass) --universal;
  if (universal + 1 >= kMaxOperands) return Step::kFail;
  if (e.universalFrom[universal] == 0) e.universalFrom[universal] = e.currentToken;
  touchOperand(e, universal);
  clearOperand(e.operands[universal + 1]);

  bool negatedNext = e.pattern->negated[universal + 1] != 0;
  char wanted = e.secondClass;
  int stop = searchFrom(e, e.currentToken, [wanted, negatedNext](const Token &token) {
    return classMatches(token, wanted) != negatedNext;
  });
  if (!validPosition(e, stop)) {
    e.currentToken = e.tokenCount + 1;
    return Step::kFail;
  }
  e.currentOperand = universal;
  clearOperand(currentRecord(e));
  for (int p = e.universalFrom[universal]; p < stop; ++p) {
    if (!isNullToken(tokenAt(e, p))) addToken(e, p);
  }
  e.currentOperand = universal + 1;
  e.classToMatch = e.pattern->operandClass[e.currentOperand];
  e.currentToken = stop;
  return Step::kNext;
}

Step universalToEndOfLine(Engine &e) {
  if (!validPosition(e, e.currentToken)) return Step::kNext;
  int line = e.currentLine;
  if (tokenAt(e, e.currentToken).line > line) return Step::kNext;
  bindWhile(e, e.currentToken, [line](const Token &token) { return token.line == line; });
  return Step::kNext;
}

Step universalLast(Engine &e) {
  if (!validPosition(e, e.currentToken)) return Step::kNext;
  bindWhile(e, e.currentToken, [](const Token &) { return true; });
  return Step::kNext;
}

// The length of a token's value: its kept length where that is sound,
// measured otherwise.
size_t tokenLength(const Token &token) {
  if (token.length >= 0 && token.length < kTokenTextSize && token.value[token.length] == '\0') {
    return static_cast<size_t>(token.length);
  }
  return strnlen(token.value, kTokenTextSize - 1);
}

// Appends the length characters of a token's value to out, which has room
// for room more; returns how many it took.  Where the whole value fits, it
// is copied at its fixed size, which the compiler does without a call.
size_t appendTokenText(char *out, size_t room, const char *value, size_t length) {
  static_assert(kTokenTextSize < kOperandTextSize);
  if (room >= kTokenTextSize) {
    std::memcpy(out, value, kTokenTextSize);
    return length;
  }
  size_t taken = length < room ? length : room;
  std::memcpy(out, value, taken);
  return taken;
}

// The operand's texts as the actions and the tests see them.
void buildOperandTexts(Engine &e, OperandRecord &op) {
  op.value[0] = op.spacedValue[0] = op.abbreviation[0] = '\0';
  if (op.count == 0) return;
  size_t valueLength = 0;
  size_t spacedLength = 0;
  for (int i = op.start; i <= op.end; ++i) {
    const Token &token = tokenAt(e, op.tokenNumbers[i]);
    if (i > op.start && spacedLength < kOperandTextSize - 1) op.spacedValue[spacedLength++] = ' ';
    size_t length = tokenLength(token);
    valueLength += appendTokenText(op.value + valueLength, kOperandTextSize - 1 - valueLength, token.value, length);
    spacedLength +=
        appendTokenText(op.spacedValue + spacedLength, kOperandTextSize - 1 - spacedLength, token.value, length);
  }
  op.value[valueLength] = '\0';
  op.spacedValue[spacedLength] = '\0';
  if (op.start == op.end) {
    copyText(op.abbreviation, sizeof op.abbreviation, tokenAt(e, op.tokenNumbers[op.start]).abbreviation);
  }
}

void emptyOperandTexts(OperandRecord &op) {
  op.value[0] = op.spacedValue[0] = op.abbreviation[0] = '\0';
}

Step testResult(Engine &e, int code, int result, int32_t errorCode) {
  // A nonzero code means the test could not be carried out and ends the program; a test that was
  // made and did not pass just sends the pattern to its fail address.
  if (code != 0) {
    e.errorCode = errorCode;
    return Step::kError;
  }
  return result == kTestPassed ? Step::kNext : Step::kFail;
}

Step valueTest(Engine &e) {
  OperandRecord &op = currentRecord(e);
  buildOperandTexts(e, op);
  int result = kTestFailed;
  int code = testValues(&result, e.currentOperand, e.operands, e.pattern, op.abbreviation);
  // The texts serve this test alone; patternMatched builds them afresh from the final bindings.
  emptyOperandTexts(op);
  return testResult(e, code, result, kStanTestValues);
}

Step condition(Engine &e, bool buildTexts) {
  OperandRecord &op = currentRecord(e);
  if (buildTexts) buildOperandTexts(e, op);
  int result = kTestFailed;
  int code = testConditions(&result, e.currentOperand, e.operands,
                            e.pattern->pCondition[e.currentOperand], e.stan, op.abbreviation);
  if (buildTexts) emptyOperandTexts(op);
  return testResult(e, code, result, kStanTestConditions);
}

Step matchKeyFieldTest(Engine &e) {
  int owner = e.pattern->matchKeyProcess[e.currentOperand];
  if (owner < 0 || owner >= kMaxProcesses || e.stan->processDictName[owner] == nullptr) {
    e.errorCode = kStanMkGet;
    return Step::kError;
  }
  char field[kFieldLengthMax + 1];
  if (mkGet(e.stan->mkContext, e.stan->processDictName[owner], e.pattern->matchKeyField[e.currentOperand],
            field) != kMkOk) {
    e.errorCode = kStanMkGet;
    return Step::kError;
  }
  OperandRecord &op = currentRecord(e);
  touchOperand(e, e.currentOperand);
  copyText(op.value, sizeof op.value, field);
  int result = kTestFailed;
  int code = testValues(&result, e.currentOperand, e.operands, e.pattern, op.abbreviation);
  return testResult(e, code, result, kStanTestValues);
}

// Index of the from-th bound token (negative: counted from the last), or -1.
int countedIndex(const OperandRecord &op, int from) {
  // With three bound tokens, 2 gives index 1, -1 gives index 2, and -4 gives -1 because there is
  // no such token.
  int index = from > 0 ? from - 1 : op.count + from;
  return index >= 0 && index < op.count ? index : -1;
}

// Applies the start (or end) of an operand's count range to its bound tokens.
bool applyCountRange(OperandRecord &op, const CountRange &range, bool start) {
  int bound = start ? range.from : range.to;
  // A bound of 0 means that this side of the range is not set.
  if (bound == 0) return true;
  int index = countedIndex(op, bound);
  if (index < 0) return false;
  if (start) {
    op.start = static_cast<int16_t>(index);
  } else {
    op.end = static_cast<int16_t>(index);
  }
  // Start and end must not cross. With four tokens and a range from 2 to -2, start becomes 1 and
  // end 2, leaving the second and third token.
  return op.start <= op.end;
}

// The count range instructions apply the current operand's own range and,
// after "**", the range of the universal operand before it.
Step countRange(Engine &e, bool start) {
  int k = e.currentOperand;
  const Pattern &p = *e.pattern;
  if (!applyCountRange(e.operands[k], p.countRange[k], start)) return Step::kFail;
  // universalToClass has already moved on to the following operand, so the range of the universal
  // operand would otherwise not be applied.
  bool afterUniversal = k > 0 && p.operandClass[k - 1] == kUniversalClass && p.floatFlag[k - 1];
  if (afterUniversal && !applyCountRange(e.operands[k - 1], p.countRange[k - 1], start)) {
    return Step::kFail;
  }
  return Step::kNext;
}

Step nextOperand(Engine &e) {
  if (e.currentOperand + 1 >= kMaxOperands) return Step::kFail;
  ++e.currentOperand;
  e.classToMatch = e.pattern->operandClass[e.currentOperand];
  return Step::kNext;
}

// The token that a floating first operand found on the try that failed, or
// 0.  It searches on from where a try starts, so every try that starts
// before that token finds it again and fails again the same way.
int floatFound(const Engine &e) {
  const Pattern &p = *e.pattern;
  bool searches = p.floatFlag[0] && p.operandClass[0] != kUniversalClass && p.operandClass[0] != kNoClass;
  return searches && e.operands[0].count > 0 ? e.operands[0].tokenNumbers[0] : 0;
}

Step floatingRetry(Engine &e) {
  int found = floatFound(e);
  resetOperands(e);
  if (found > e.floatingStart + e.floatRetries - 1) e.floatRetries = found - e.floatingStart + 1;
  e.currentToken = e.floatingStart + e.floatRetries - 1;
  ++e.floatRetries;
  return Step::kNext;
}

Step advance(Engine &e) {
  // currentToken becomes tokenCount + 1 when no visible token follows, and the pattern then fails.
  e.currentToken = nextVisible(e, e.currentToken);
  return validPosition(e, e.currentToken) ? Step::kNext : Step::kFail;
}

Step rememberSecondClass(Engine &e) {
  int next = e.currentOperand + 1;
  e.secondClass = next < kMaxOperands ? e.pattern->operandClass[next] : kNoClass;
  return Step::kNext;
}

Step callSubroutine(Engine &e, int32_t pc) {
  const SubRoutineCall *calls = e.stan->subRoutineCalls[e.process];
  for (int i = 0; calls != nullptr && i < e.stan->subRoutineCallCount[e.process]; ++i) {
    // Calls are found by the address of the calling instruction, so the table must agree with the
    // compiled program.
    if (calls[i].jumpFromPC != pc) continue;
    e.call = &calls[i];
    // One less than the target, because the next pattern instruction adds 1 before it loads the
    // pattern.
    e.patternNumber = calls[i].targetFirstPattern - 1;
    e.jumpTo = calls[i].targetPC;
    return Step::kJump;
  }
  msgPrint("subRoutine jumpFromPC not found\n");
  return Step::kFail;
}

Step returnFromSubroutine(Engine &e) {
  const SubRoutineCall *call = e.call;
  // A call followed by an exit need not go back first, so the program ends here at once.
  if (call == nullptr || call->followedByExit) return Step::kEnd;
  e.call = nullptr;
  e.patternNumber = call->callingPattern;
  e.pattern = e.stan->patterns[e.process][call->callingPattern];
  // Goes on behind the call, with the caller's pattern restored above because the subroutine
  // loaded its own.
  e.jumpTo = call->jumpFromPC + 1;
  return Step::kJump;
}

// The operands whose texts the actions from action on may read or write:
// every operand an action names but RETYPE's, which takes only tokens.
uint32_t operandsOfActions(const PatternAction *action) {
  uint32_t named = 0;
  for (; action != nullptr && action->command != kActionNone; action = action->next) {
    int k = action->fromOperand;
    if (action->command != kActionRetype && k >= 0 && k < kMaxOperands) named |= 1u << k;
  }
  return named;
}

// Those of the matched pattern's actions, kept by the filter once found.
uint32_t operandsActionsName(Engine &e) {
  if (e.filter == nullptr) return operandsOfActions(e.action);
  uint16_t &kept = e.filter->actionOperands[e.patternNumber];
  if ((kept & kActionOperandsKnown) == 0) {
    kept = static_cast<uint16_t>(kActionOperandsKnown | operandsOfActions(e.action));
  }
  return kept & ~kActionOperandsKnown;
}

// The texts are built of the bound operands that the actions name.
Step patternMatched(Engine &e) {
  e.action = e.stan->patternActions[e.process] != nullptr
                 ? e.stan->patternActions[e.process][e.patternNumber]
                 : nullptr;
  e.actionStarted = false;
  e.actionOperands = operandsActionsName(e);
  e.operandsTouched |= e.actionOperands;
  for (int k = 0; k <= e.lastBoundOperand; ++k) {
    if ((e.actionOperands & (1u << k)) != 0) buildOperandTexts(e, e.operands[k]);
  }
  if (e.stan->debug) msgWrite(e.stan->outFile, "Pattern matched: %s\n", e.pattern->lineText);
  return Step::kNext;
}

// Whether an instruction lacks what it works on: the pattern being tried
// or its current operand.  Decided per instruction number when compiled.
template <int16_t kInstruction>
bool lacksOperands(const Engine &e) {
  constexpr uint16_t kProperties = instructionProperties(kInstruction);
  if constexpr ((kProperties & kNeedsOperand) == kNeedsOperand) {
    return e.pattern == nullptr || !hasCurrentOperand(e);
  } else if constexpr ((kProperties & kNeedsPattern) != 0) {
    return e.pattern == nullptr;
  } else {
    return false;
  }
}

// A run of NEXT OPERAND, ADVANCE and a class test, with pc on the last
// instruction run.  After NEXT OPERAND has succeeded the pattern has its
// current operand, which the test needs.
template <Step (*kTest)(Engine &)>
Step operandRun(Engine &e, int32_t &pc) {
  Step step = nextOperand(e);
  if (step != Step::kNext) return step;
  ++pc;
  step = advance(e);
  if (step != Step::kNext) return step;
  ++pc;
  return kTest(e);
}

Step matchFloatClass(Engine &e) { return floatClass(e, false); }

Step floatingRun(Engine &e, int32_t &pc) {
  e.floatingStart = e.currentToken;
  ++pc;
  return floatingRetry(e);
}

// Every action instruction, and every number that is no instruction.
Step executeOther(Engine &e, int16_t instruction) {
  uint16_t properties = instructionProperties(instruction);
  if ((properties & kRunsAction) == 0) return Step::kFail;
  e.operandsTouched |= e.actionOperands;
  return runAction(e, instruction, properties);
}

// Runs the instruction or the run at pc; pc ends on the last one run.
Step execute(Engine &e, int32_t &pc) {
  int16_t instruction = e.decoded[pc];
#define VORN_CASE(name, step) \
  case name: return lacksOperands<name>(e) ? Step::kFail : (step)
#define VORN_RUN(run, first, step) \
  case run: return lacksOperands<first>(e) ? Step::kFail : (step)
  switch (instruction) {
    VORN_RUN(kRunOperandClass, kInsNextOperand, operandRun<matchClass>(e, pc));
    VORN_RUN(kRunOperandFloatClass, kInsNextOperand, operandRun<matchFloatClass>(e, pc));
    VORN_RUN(kRunOperandUnknownWords, kInsNextOperand, operandRun<matchUnknownWords>(e, pc));
    VORN_RUN(kRunFloatingStart, kInsFloating, floatingRun(e, pc));
    case kInsExit:
    case kInsEndOfMain: return Step::kEnd;
    VORN_CASE(kInsFirstPattern, startPattern(e, 0));
    VORN_CASE(kInsNextPattern, startPattern(e, e.patternNumber + 1));
    VORN_CASE(kInsFixedFromStart, fixedPosition(e, false));
    VORN_CASE(kInsFixedFromEnd, fixedPosition(e, true));
    VORN_CASE(kInsFloating, (e.floatingStart = e.currentToken, Step::kNext));
    VORN_CASE(kInsFloatFromRight, floatFromRight(e));
    VORN_CASE(kInsPlainStart, (--e.currentToken, Step::kNext));
    VORN_CASE(kInsLineFromStart, linePosition(e, false));
    VORN_CASE(kInsLineFromEnd, linePosition(e, true));
    VORN_CASE(kInsClass, matchClass(e));
    VORN_CASE(kInsFloatClass, floatClass(e, false));
    VORN_CASE(kInsNegatedClass, matchNegated(e));
    VORN_CASE(kInsFloatNegatedClass, floatClass(e, true));
    VORN_CASE(kInsUnknownWords, matchUnknownWords(e));
    VORN_CASE(kInsFloatUnknownWords, floatUnknownWords(e));
    VORN_CASE(kInsAnyToken, matchAnyToken(e));
    VORN_CASE(kInsUniversalToClass, universalToClass(e));
    VORN_CASE(kInsUniversalToEndOfLine, universalToEndOfLine(e));
    VORN_CASE(kInsValueTest, valueTest(e));
    VORN_CASE(kInsCondition, condition(e, true));
    VORN_CASE(kInsMatchKeyField, matchKeyFieldTest(e));
    VORN_CASE(kInsConditionAlone, condition(e, false));
    VORN_CASE(kInsEndOfField, Step::kFail);
    VORN_CASE(kInsEndOfLine, endOfLine(e));
    VORN_CASE(kInsCountStartPositive, countRange(e, true));
    VORN_CASE(kInsCountStartNegative, countRange(e, true));
    VORN_CASE(kInsCountEndPositive, countRange(e, false));
    VORN_CASE(kInsCountEndNegative, countRange(e, false));
    VORN_CASE(kInsNextOperand, nextOperand(e));
    VORN_CASE(kInsFloatingRetry, floatingRetry(e));
    VORN_CASE(kInsFloatFromRightRetry, floatFromRightRetry(e));
    VORN_CASE(kInsAdvance, advance(e));
    VORN_CASE(kInsRememberSecondClass, rememberSecondClass(e));
    VORN_CASE(kInsUniversalLast, universalLast(e));
    VORN_CASE(kInsCall, callSubroutine(e, pc));
    VORN_CASE(kInsReturn, returnFromSubroutine(e));
    VORN_CASE(kInsActions, patternMatched(e));
    VORN_CASE(kInsStoreField, (e.operandsTouched |= e.actionOperands, runStoreField(e, kInsStoreField)));
    VORN_CASE(kInsRetypeClass, (e.operandsTouched |= e.actionOperands, runRetypeClass(e)));
    VORN_CASE(kInsSourceOperandSpaced,
              (e.operandsTouched |= e.actionOperands, runOperandSource(e, kInsSourceOperandSpaced)));
    VORN_CASE(kInsSourceOperand, (e.operandsTouched |= e.actionOperands, runOperandSource(e, kInsSourceOperand)));
    VORN_CASE(kInsSourceAbbrev, (e.operandsTouched |= e.actionOperands, runOperandSource(e, kInsSourceAbbrev)));
    default: return executeOther(e, instruction);
  }
#undef VORN_RUN
#undef VORN_CASE
}

int32_t prepareTokens(Engine &e, bool sharesInput) {
  StanHandle *stan = e.stan;
  int p = e.process;
  TableRegistry *registry = stan->mkContext->registry;
  int table = stan->inputLayout[p];
  if (!sharesInput) {
    Token *tokens = nullptr;
    int code = tkTokenizeWithFlags(stan->tkContext, registry, table, e.fieldText, stan->classTableName[p],
                                   kTokenizerModeFlags, stan->sepList[p], stan->stripList[p], kProximityWindow,
                                   &tokens);
    if (code != 0) {
      printTokenizerText(code);
      return kStanTokenize;
    }
  }
  int count = 0;
  int code = tkGetN(stan->tkContext, table, &count);
  if (code != 0) {
    printTokenizerText(code);
    return kStanGetN;
  }
  e.tokens = stan->tkContext->tables[table];
  if (count > kMaxTokens) {
    msgPrint("MAX_TOKENS exceeded for this record - truncating\n");
    count = kMaxTokens;
  }
  e.tokenCount = count;
  if (!sharesInput) return kStanOk;
  for (int i = 0; i < e.tokenCount; ++i) {
    Token &token = e.tokens[i];
    char c = token.tokenClass;
    bool reclassify = (c >= 'A' && c <= 'Z') || c == '?' || c == '^' || c == '@' || c == '<' ||
                      c == '>';
    if (token.value[0] == '\0' || !reclassify) continue;
    code = tkClassify(registry, &token, stan->classTableName[p], kTokenizerMode, kProximityWindow);
    if (code != 0) {
      printTokenizerText(code);
      return kStanClassify;
    }
  }
  return kStanOk;
}

int32_t runProgram(Engine &e) {
  int32_t pc = 0;
  while (pc >= 0 && pc < e.programLength) {
    Step step = execute(e, pc);
    if (step == Step::kNext) {
      ++pc;
    } else if (step == Step::kFail) {
      pc = e.failTargets[pc];
    } else if (step == Step::kJump) {
      pc = e.jumpTo;
    } else if (step == Step::kError) {
      return e.errorCode;
    } else {
      break;
    }
  }
  return kStanOk;
}

// Through the dictionary resolved when the run began, which nothing in a
// run frees; by name when that failed, for its code.
int32_t copyMatchKeyOut(Engine &e) {
  StanHandle *stan = e.stan;
  if (e.dictionary != nullptr && stan->processMatchKeyContents[e.process] != nullptr) {
    mkCopyRecord(e.dictionary, stan->processMatchKeyContents[e.process]);
    return kStanOk;
  }
  int32_t code = mkCopy(stan->mkContext, stan->processDictName[e.process], stan->processMatchKeyContents[e.process]);
  if (code != kMkOk) {
    printMatchKeyText(code);
    return kStanMkCopy;
  }
  return kStanOk;
}

}  // namespace

void resetOperands(Engine &e) {
  for (uint32_t touched = e.operandsTouched; touched != 0; touched &= touched - 1) {
    int k = __builtin_ctz(touched);
    clearOperand(e.operands[k]);
    e.universalFrom[k] = 0;
  }
  e.operandsTouched = 0;
  e.currentOperand = -1;
  e.lastBoundOperand = -1;
  e.lastBoundToken = 0;
}

void bindOne(Engine &e, int position) {
  OperandRecord &op = currentRecord(e);
  // Resetting the count drops earlier bindings, so a retry replaces the token; addToken then sets
  // start and end.
  op.count = 0;
  addToken(e, position);
  e.currentToken = position;
}

Step bindRun(Engine &e, int position) {
  OperandRecord &op = currentRecord(e);
  op.count = 0;
  int line = tokenAt(e, position).line;
  int restriction = e.lineRestriction;
  int taken = 0;
  for (int p = position; p <= e.tokenCount; ++p) {
    const Token &token = tokenAt(e, p);
    if (isNullToken(token)) continue;
    if (token.tokenClass != kUnknownWord) break;
    if (restriction != 0 && token.line != line) break;
    if (++taken > kMaxTokens) {
      msgPrint("too many alpha tokens in one line - probable error\n");
      e.errorCode = kStanTooManyAlpha;
      return Step::kError;
    }
    addToken(e, p);
    e.currentToken = p;
  }
  return Step::kNext;
}

int nextVisible(const Engine &e, int position) {
  // The search begins behind the given position: if token 2 is null, position 1 leads to 3.
  // Position 0 and negative ones lead to the first visible token.
  int p = position < 0 ? 1 : position + 1;
  while (p <= e.tokenCount && isNullToken(e.tokens[p - 1])) ++p;
  return p > e.tokenCount ? e.tokenCount + 1 : p;
}

int32_t runPatternProgram(StanHandle *stan, int process, const char *fieldText, bool sharesInput) {
  Engine e;
  std::memset(&e, 0, offsetof(Engine, operands));
  for (OperandRecord &op : e.operands) clearOperand(op);
  e.stan = stan;
  e.process = process;
  e.fieldText = fieldText;
  e.work = stan->workingString;
  e.work[0] = '\0';
  e.dictionaryCode =
      mkResolveKept(stan->mkContext, stan->processDictName[process], &stan->processDictionary[process], &e.dictionary);
  if (e.dictionaryCode != kMkOk) e.dictionary = nullptr;
  const CompiledPrograms *programs = stan->programs;
  if (programs != nullptr && programs->instructionArray[process] != nullptr) {
    e.instructions = programs->instructionArray[process];
    e.decoded = programs->decodedArray[process];
    e.failTargets = programs->failTargetArray[process];
    e.programLength = programs->instructionCount[process];
    e.filter = programs->patternFilter[process];
  }
  int32_t code = prepareTokens(e, sharesInput);
  if (code != kStanOk) return code;
  if (e.tokenCount > 0) {
    computeClassSummary(e);
    code = runProgram(e);
    if (code != kStanOk) return code;
    if (e.fired) {
      code = runPostActions(e);
      if (code != kStanOk) return code;
    }
  }
  return copyMatchKeyOut(e);
}

}  // namespace vorn
