// The generation of a process's pattern program: for each pattern its
// start and header, the matching instructions of its operands, its action
// instructions and the end of its section, with the fail address of each.
// Fail addresses whose target comes later hold a sentinel until it is
// emitted.  The same walk first counts the program, then fills it.
#include "standardizer/compiler/program_gen.h"

#include <cstring>

#include "frame/memory.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/pattern_filter.h"
#include "standardizer/compiler/stan_handle.h"

namespace vorn {
namespace {

// One set of calls serves both walks: with null arrays only size and last change, with arrays the
// entries are stored too. The arrays are sized from the counting walk, so whether an instruction
// is emitted must not depend on writing(); otherwise the second walk would shift addresses or run
// past the end.
struct Emitter {
  int16_t *instructions;  // null while counting
  int32_t *fails;
  // Next free address, and after a walk the length of the program.
  int32_t size;
  // Kept while counting as well, because emitOperand decides by it whether to emit a value test.
  int16_t last;

  bool writing() const { return instructions != nullptr; }
  // Returns the address just used. Arguments are evaluated before size grows, so out.size inside a
  // call is the address of the instruction being emitted: at size 10, emit(kInsAdvance, out.size +
  // 1) stores fail address 11 at address 10.
  int32_t emit(int16_t instruction, int32_t fail = 0) {
    if (writing()) {
      instructions[size] = instruction;
      fails[size] = fail;
    }
    last = instruction;
    return size++;
  }
  // Replaces sentinel by target in the fail addresses from `from` on.
  void resolve(int32_t from, int32_t sentinel, int32_t target) {
    // While counting, fails is null and the loop ends before it reads an entry.
    for (int32_t a = from; writing() && a < size; ++a) {
      if (fails[a] == sentinel) fails[a] = target;
    }
  }
};

// What the generation of one pattern knows about it.
struct PatternTerms {
  const Pattern *pattern;
  int index;
  int32_t start;  // address of its start instruction
  int32_t fail;   // F
  int32_t retry;  // R: its kInsFloatingRetry or kInsFloatFromRightRetry
  bool floating;
  int operands;              // m
  int lastClass;             // L
  // Address of the latest advance, to which failed tests of a float-qualified operand go back.
  int32_t lastAdvance;       // A
  // Address of the advance of the latest "**", to which failed tests of the operand after it go
  // back.
  int32_t universalAdvance;  // M
};

struct Generator {
  StanHandle *stan;
  int process;
  Emitter out;
  // Next record in subRoutineCalls; it moves only in the writing walk, one step per recorded CALL.
  int callIndex;
  int32_t previousStart;  // start of the pattern before
};

// Chooses the sentinel by the pattern's place in its section. If main ends at pattern 4 and a
// subroutine covers 5 to 7, pattern 4 gets kFailToEndOfMain, 7 gets kFailToReturn, and 5 and 6 get
// kFailToNextPattern.
int32_t patternFail(const Generator &gen, int index) {
  const SubRoutine *table = gen.stan->subRoutines[gen.process];
  if (table[0].lastPattern == index) return kFailToEndOfMain;
  for (int s = 1; s < gen.stan->subRoutineCount[gen.process]; ++s) {
    if (table[s].lastPattern == index) return kFailToReturn;
  }
  return kFailToNextPattern;
}

// Counts operands up to the first empty slot. Operand 0 also counts without a class when the
// position is fixed, so that the operands behind it are still reached.
int matchedOperands(const Pattern *pattern) {
  int m = 0;
  while (m < kMaxOperands &&
         (pattern->operandClass[m] != kNoClass || (m == 0 && pattern->fixedPosition) ||
          pattern->conditionOnly[m] || pattern->matchKeyField[m][0] != '\0')) {
    ++m;
  }
  return m;
}

// Looks through all slots instead of stopping at a gap, since an operand without a class may stand
// between two that have one. The result is -1 when no operand has a class.
int lastClassOperand(const Pattern *pattern) {
  int last = -1;
  for (int k = 0; k < kMaxOperands; ++k) {
    if (pattern->operandClass[k] != kNoClass) last = k;
  }
  return last;
}

// The first branch that applies wins, so a floating first operand takes precedence over line and
// fixed positions. The two floating headers also record retry, the address to which later failures
// return; it must be set before the operands are emitted.
void emitHeader(Generator *gen, PatternTerms *terms) {
  const Pattern *pattern = terms->pattern;
  Emitter &out = gen->out;
  int32_t f = terms->fail;
  if (pattern->floatFlag[0]) {
    out.emit(kInsFloating, f);
    terms->retry = out.emit(kInsFloatingRetry, f);
  } else if (pattern->linePosition != 0) {
    // A fixed position may follow the line position: linePosition -1 with fixedPositionValue 2
    // gives kInsLineFromEnd, then kInsFixedFromStart.
    out.emit(pattern->linePosition < 0 ? kInsLineFromEnd : kInsLineFromStart, f);
    if (pattern->fixedPositionValue > 0) out.emit(kInsFixedFromStart, f);
    if (pattern->fixedPositionValue < 0) out.emit(kInsFixedFromEnd, f);
  } else if (pattern->fixedPositionValue > 0) {
    out.emit(kInsFixedFromStart, f);
  } else if (pattern->fixedPositionValue < 0) {
    out.emit(kInsFixedFromEnd, f);
  } else if (pattern->floatFromRight) {
    out.emit(kInsFloatFromRight, f);
    terms->retry = out.emit(kInsFloatFromRightRetry, f);
  } else if (pattern->multiRetypeCount != 0) {
    // Such a pattern gets no matching instructions; emitPattern skips its operand loop on the same
    // condition.
    out.emit(kInsActions);
  } else {
    out.emit(kInsPlainStart);
  }
}

// Accepts k = -1, so callers may ask about the operand before operand 0.
bool isUniversal(const Pattern *pattern, int k) {
  return k >= 0 && pattern->floatFlag[k] && pattern->operandClass[k] == kUniversalClass;
}

// The fail address of the advance of a class operand: past the class test for
// an end of field or a final end of line.
int32_t advanceFail(const PatternTerms &terms, int k, int32_t address, bool fromRightRetry) {
  char c = terms.pattern->operandClass[k];
  if (k == 0) return terms.fail;
  // The address passed in is that of the advance itself, with its class test right behind. An
  // advance at 20 has its test at 21 and fails to 22, going on as if the test had passed.
  if (c == kEndOfField || (c == kEndOfLine && k == terms.operands - 1)) return address + 2;
  return fromRightRetry && terms.pattern->floatFromRight ? terms.retry : terms.fail;
}

// Whether operand k follows an end of line whose advance has already
// moved on to the token after the line: the end of line is not operand 0,
// and the operand before it is no universal class, which stops on the
// line's last token.
bool followsAdvancedEndOfLine(const Pattern *pattern, int k) {
  return k >= 2 && pattern->operandClass[k - 1] == kEndOfLine &&
         pattern->operandClass[k - 2] != kUniversalClass;
}

// Emits an end of field (which always fails) that fails past the advance
// after it, so that the first try of an operand that starts on the current
// token skips the advance that its retries go back to.
void passAdvanceOnFirstTry(Emitter &out) { out.emit(kInsEndOfField, out.size + 2); }

// The universal class "**" as operand k; true when it is the final one.
// After an end of line that has already advanced, the universal starts on
// the current token: a final one has no advance; one before a later class
// keeps its advance for the retries of the following operand, but the
// first try passes it by an always-failing end of field that fails to the
// universal's own instruction.
bool emitUniversal(Generator *gen, PatternTerms *terms, int k) {
  const Pattern *pattern = terms->pattern;
  Emitter &out = gen->out;
  bool onCurrentToken = followsAdvancedEndOfLine(pattern, k);
  if (k >= terms->lastClass) {
    if (!onCurrentToken) {
      // The fail address is the next instruction, so a failed advance still reaches
      // kInsUniversalLast instead of failing the pattern.
      terms->lastAdvance = terms->universalAdvance = out.emit(kInsAdvance, out.size + 1);
    }
    out.emit(kInsUniversalLast);
    return true;
  }
  out.emit(kInsRememberSecondClass);
  bool classFollows = false;
  // Looks for an operand that still needs a token. Ends of line, ends of field and further
  // universals do not count, but a slot without a class in between does.
  for (int j = k + 1; j <= terms->lastClass; ++j) {
    char later = pattern->operandClass[j];
    classFollows = classFollows ||
                   (later != kEndOfLine && later != kEndOfField && later != kUniversalClass);
  }
  bool lineFollows = pattern->operandClass[k + 1] == kEndOfLine;
  if (onCurrentToken) passAdvanceOnFirstTry(out);
  // With a class still to come, a failed advance fails the pattern. Otherwise it goes on to the
  // universal's own instruction if an end of line is next, or else to the actions. Starting at
  // address 40 on the current token with an end of line next, the always-failing instruction at 40
  // and the advance at 41 both fail to 42, the universal's instruction. The order matters, as
  // out.size must already be the advance's address here.
  int32_t fail = classFollows ? terms->fail : (lineFollows ? out.size + 1 : kFailToActions);
  terms->lastAdvance = terms->universalAdvance = out.emit(kInsAdvance, fail);
  out.emit(lineFollows ? kInsUniversalToEndOfLine : kInsUniversalToClass, terms->fail);
  return false;
}

// The matching instructions of operand k; true when it is the final
// universal operand.
bool emitMatching(Generator *gen, PatternTerms *terms, int k) {
  const Pattern *pattern = terms->pattern;
  Emitter &out = gen->out;
  char c = pattern->operandClass[k];
  char before = k > 0 ? pattern->operandClass[k - 1] : kNoClass;
  // Where a failed class test goes: a floating pattern tries again from its retry instruction,
  // others fail as a whole.
  int32_t g = terms->floating ? terms->retry : terms->fail;
  bool floatQualified = pattern->floatFlag[k] != 0;
  // These operands take no advance. A condition goes before a key field, and with neither of them
  // nothing is emitted.
  if (!floatQualified && (c == kNoClass || (k == 0 && c == kEndOfLine))) {
    if (pattern->conditionOnly[k]) {
      out.emit(kInsConditionAlone, terms->fail);
    } else if (pattern->matchKeyField[k][0] != '\0') {
      out.emit(kInsMatchKeyField, terms->fail);
    }
    return false;
  }
  if (!floatQualified && !pattern->negated[k]) {
    // After a universal or an end of line that has advanced, the token to test is already the
    // current one, and another advance would skip it.
    if (!(before == kUniversalClass) && !followsAdvancedEndOfLine(pattern, k)) {
      terms->lastAdvance = out.emit(kInsAdvance, advanceFail(*terms, k, out.size, true));
    }
    if (c == kUnknownWord && !pattern->singleWord[k]) {
      out.emit(kInsUnknownWords, g);
    } else if (c == kAnyToken) {
      out.emit(kInsAnyToken);
    } else if (c == kEndOfField) {
      out.emit(kInsEndOfField, g);
    } else if (c == kEndOfLine) {
      if (!(k == 0 && (pattern->floatFromRight || pattern->linePosition != 0)))
        out.emit(kInsEndOfLine, g);
    } else {
      out.emit(kInsClass, g);
    }
    return false;
  }
  if (!floatQualified) {
    if (before != kUniversalClass) terms->lastAdvance = out.emit(kInsAdvance, terms->fail);
    out.emit(kInsNegatedClass, g);
    return false;
  }
  if (c == kUniversalClass) return emitUniversal(gen, terms, k);
  // Unlike a plain operand, a float-qualified one keeps its advance even on the current token,
  // because testFail sends failed range and value tests back to lastAdvance.
  if (followsAdvancedEndOfLine(pattern, k)) passAdvanceOnFirstTry(out);
  // Directly after a universal class no advance is emitted, so lastAdvance keeps the earlier
  // address and retries go through that one.
  if (before != kUniversalClass) {
    terms->lastAdvance = out.emit(kInsAdvance, advanceFail(*terms, k, out.size, false));
  }
  // Negation is tested first, so a negated unknown word uses the negated class test.
  int16_t test = pattern->negated[k]                              ? kInsFloatNegatedClass
                 : (c == kUnknownWord && !pattern->singleWord[k]) ? kInsFloatUnknownWords
                                                                  : kInsFloatClass;
  out.emit(test, terms->fail);
  return false;
}

// The fail address of the range and test instructions of operand k.
int32_t testFail(const PatternTerms &terms, int k, bool finalUniversal, bool rangeOnBefore) {
  // The order of these cases matters. An operand after "**" goes back to the universal's advance
  // even if it is float-qualified itself; only then does its own advance count, and last the retry
  // or fail address of the whole pattern.
  const Pattern *pattern = terms.pattern;
  if (finalUniversal) return pattern->floatFromRight ? terms.retry : terms.fail;
  if (isUniversal(pattern, k - 1) && rangeOnBefore) return terms.universalAdvance;
  if (pattern->floatFlag[k]) return terms.lastAdvance;
  return terms.floating ? terms.retry : terms.fail;
}

// The start (or end) of the count range of operand k.
void emitCountBound(Generator *gen, const PatternTerms &terms, int k, bool finalUniversal,
                    bool start) {
  const Pattern *pattern = terms.pattern;
  int16_t own = start ? pattern->countRange[k].from : pattern->countRange[k].to;
  int16_t before =
      k > 0 ? (start ? pattern->countRange[k - 1].from : pattern->countRange[k - 1].to) : 0;
  // A "**" with classes still to come does not test its own range; the operand after it does so,
  // once the extent of the universal is known.
  bool universalBelowLast = isUniversal(pattern, k) && k < terms.lastClass;
  // The bound is taken over only if this operand has none of its own. With "**" from 2 as operand
  // 1 and a class without a range as operand 2, operand 1 emits nothing and operand 2 emits
  // kInsCountStartPositive, failing to universalAdvance.
  bool fromBefore = own == 0 && pattern->operandClass[k] != kNoClass && isUniversal(pattern, k - 1);
  bool positive = (own > 0 && !universalBelowLast) || (fromBefore && before > 0);
  bool negative = (own < 0 && !universalBelowLast) || (fromBefore && before < 0);
  // A bound of 0 means no limit and takes no instruction.
  if (!positive && !negative) return;
  int16_t instruction = start ? (positive ? kInsCountStartPositive : kInsCountStartNegative)
                              : (positive ? kInsCountEndPositive : kInsCountEndNegative);
  gen->out.emit(instruction, testFail(terms, k, finalUniversal, fromBefore));
}

void emitOperand(Generator *gen, PatternTerms *terms, int k) {
  const Pattern *pattern = terms->pattern;
  char c = pattern->operandClass[k];
  bool afterUniversalClass = k > 0 && pattern->operandClass[k - 1] == kUniversalClass;
  // After a universal class the step to the next operand is left out, except for an end of line or
  // an operand that takes no token.
  if (!afterUniversalClass || c == kEndOfLine || pattern->noTokenOperand[k]) {
    gen->out.emit(kInsNextOperand);
  }
  // Matching has to come first: it sets lastAdvance and universalAdvance, which testFail reads for
  // the range, value and condition tests below.
  bool finalUniversal = emitMatching(gen, terms, k);
  emitCountBound(gen, *terms, k, finalUniversal, true);
  emitCountBound(gen, *terms, k, finalUniversal, false);
  if (pattern->pValue[k] != nullptr && gen->out.last != kInsMatchKeyField) {
    gen->out.emit(kInsValueTest, testFail(*terms, k, finalUniversal, true));
  }
  // A condition that stands alone was already emitted by emitMatching as kInsConditionAlone.
  if (pattern->pCondition[k] != nullptr && !pattern->conditionOnly[k]) {
    gen->out.emit(kInsCondition, testFail(*terms, k, finalUniversal, true));
  }
}

int16_t sourceOfOperand(const PatternAction *action) {
  bool spaced = action->command == kActionCopyS;
  // kRangeN and kRangeC in both bounds are markers, not positions: positive selects the leading
  // digits or letters, negative the trailing ones. Only COPY_S chooses the spaced forms, which
  // exist for trailing parts and the whole operand.
  Range r = action->fromRange;
  if (r.from == kRangeN && r.to == kRangeN) return kInsSourceLeadingDigits;
  if (r.from == -kRangeN && r.to == -kRangeN)
    return spaced ? kInsSourceTrailingDigitsSpaced : kInsSourceTrailingDigits;
  if (r.from == kRangeC && r.to == kRangeC) return kInsSourceLeadingLetters;
  if (r.from == -kRangeC && r.to == -kRangeC)
    return spaced ? kInsSourceTrailingLettersSpaced : kInsSourceTrailingLetters;
  if (r.from == 0 && r.to == 0) return spaced ? kInsSourceOperandSpaced : kInsSourceOperand;
  return kInsSourceOperandRange;
}

bool hasRange(const Range &range) { return range.from != 0 || range.to != 0; }

int16_t retypeInstruction(const PatternAction *action, bool multi) {
  // A literal wins over a variable if both are set. A variable value with a literal abbreviation
  // gives row 2, column 1: kInsRetypeVarAbbrevLiteral. Row 0 ignores the abbreviation.
  int value = action->value != nullptr ? 1 : (action->fromVar[0] != '\0' ? 2 : 0);
  int abbrev = action->abbrevValue != nullptr ? 1 : (action->abbrevVar[0] != '\0' ? 2 : 0);
  // By value (none, literal, variable), then abbreviation (none, literal, variable).
  static const int16_t kPlain[3][3] = {
      {kInsRetypeClass, kInsRetypeClass, kInsRetypeClass},
      {kInsRetypeLiteral, kInsRetypeLiteralAbbrevLiteral, kInsRetypeLiteralAbbrevVar},
      {kInsRetypeVar, kInsRetypeVarAbbrevLiteral, kInsRetypeVarAbbrevVar}};
  static const int16_t kMulti[3][3] = {
      {kInsMultiRetypeClass, kInsMultiRetypeClass, kInsMultiRetypeClass},
      {kInsMultiRetypeLiteral, kInsMultiRetypeLiteralAbbrevLiteral,
       kInsMultiRetypeLiteralAbbrevVar},
      {kInsMultiRetypeVar, kInsMultiRetypeVarAbbrevLiteral, kInsMultiRetypeVarAbbrevVar}};
  // Only this combination has an instruction of its own for a range.
  if (multi && value == 1 && abbrev == 2 && hasRange(action->abbrevRange))
    return kInsMultiRetypeLiteralAbbrevVarRange;
  return multi ? kMulti[value][abbrev] : kPlain[value][abbrev];
}

// The instructions of MOVE, COPY, COPY_S, CONCAT and PREFIX.
void emitCopying(Emitter &out, const PatternAction *action) {
  // A target variable is changed by one instruction that also covers concat and prefix. A target
  // field instead takes a source, an optional concat or prefix step, and then kInsStoreField.
  int16_t command = action->command;
  bool concat = command == kActionConcat;
  bool prefix = command == kActionPrefix;
  bool toVar = action->toKind == kEntityUserVar;
  switch (action->fromKind) {
    case kEntityOperand:
      out.emit(sourceOfOperand(action));
      if (toVar) {
        out.emit(concat   ? kInsVarConcatOperand
                 : prefix ? kInsVarPrefixOperand
                          : kInsVarCopyOperand);
        return;
      }
      if (concat) out.emit(kInsFieldConcatOperand);
      if (prefix) out.emit(kInsFieldPrefixOperand);
      out.emit(kInsStoreField);
      return;
    case kEntityUserVar:
      if (toVar) {
        out.emit(hasRange(action->fromRange) ? kInsSourceVarRange : kInsSourceVar);
        out.emit(concat ? kInsVarConcatVar : prefix ? kInsVarPrefixVar : kInsVarCopyVar);
        return;
      }
      out.emit(hasRange(action->fromRange) ? kInsSourceVarRangeForField : kInsSourceVarForField);
      if (concat) out.emit(kInsFieldConcatVar);
      if (prefix) out.emit(kInsFieldPrefixVar);
      out.emit(kInsStoreField);
      // Emptying must follow the store, which still needs the variable's text.
      if (command == kActionMove) out.emit(kInsEmptySourceVar);
      return;
    case kEntityLiteral:
      if (toVar) {
        out.emit(concat ? kInsVarConcatLiteral : prefix ? kInsVarPrefixLiteral : kInsVarSetLiteral);
        return;
      }
      out.emit(concat   ? kInsFieldConcatLiteral
               : prefix ? kInsFieldPrefixLiteral
                        : kInsSourceLiteral);
      out.emit(kInsStoreField);
      return;
    case kEntityFormattedField:
      out.emit(kInsFieldFromFormattedField);
      return;
    default:
      out.emit(command == kActionMove ? kInsMoveField : kInsCopyField);
      return;
  }
}

// The instructions of the abbreviation actions COPY_A, CONCAT_A, PREFIX_A.
void emitAbbreviation(Emitter &out, const PatternAction *action) {
  int16_t command = action->command;
  // Follows the scheme of emitCopying: source first, then either one variable instruction or an
  // optional joining step and the store.
  out.emit(hasRange(action->fromRange) ? kInsSourceAbbrevRange : kInsSourceAbbrev);
  if (action->toKind == kEntityUserVar) {
    out.emit(command == kActionConcatA   ? kInsVarConcatAbbrev
             : command == kActionPrefixA ? kInsVarPrefixAbbrev
                                         : kInsVarCopyAbbrev);
    return;
  }
  if (command == kActionConcatA) out.emit(kInsFieldConcatAbbrev);
  if (command == kActionPrefixA) out.emit(kInsFieldPrefixAbbrev);
  out.emit(kInsStoreField);
}

// Returns 0, the row of main, when no name matches. Rows with a null name are passed over.
int subroutineNamed(const Generator &gen, const char *name) {
  const SubRoutine *table = gen.stan->subRoutines[gen.process];
  for (int s = 1; s < gen.stan->subRoutineCount[gen.process]; ++s) {
    if (table[s].name != nullptr && std::strcmp(table[s].name, name) == 0) return s;
  }
  return 0;
}

// The instruction is emitted in both walks, but the call record is filled only while writing.
// Records are taken in the order the CALL actions are met, so subRoutineCalls must be in that same
// order. targetPC is left to generate, since a subroutine further on has no start address yet.
void emitCall(Generator *gen, int patternIndex) {
  int32_t address = gen->out.emit(kInsCall);
  SubRoutineCall *calls = gen->stan->subRoutineCalls[gen->process];
  if (!gen->out.writing() || calls == nullptr ||
      gen->callIndex >= gen->stan->subRoutineCallCount[gen->process]) {
    return;
  }
  SubRoutineCall &call = calls[gen->callIndex++];
  call.jumpFromPC = address;
  call.callingPattern = static_cast<int16_t>(patternIndex);
  call.targetFirstPattern =
      gen->stan->subRoutines[gen->process][subroutineNamed(*gen, call.name)].firstPattern;
}

void emitAction(Generator *gen, const PatternTerms &terms, const PatternAction *action) {
  Emitter &out = gen->out;
  switch (action->command) {
    case kActionExit:
      out.emit(kInsExit);
      return;
    case kActionReturn:
      out.emit(kInsReturn);
      return;
    case kActionCall:
      emitCall(gen, terms.index);
      return;
    case kActionConvert:
      out.emit(kInsConvert);
      return;
    case kActionConvertP:
      out.emit(kInsConvertPrefix);
      return;
    case kActionConvertS:
      out.emit(kInsConvertSuffix);
      return;
    case kActionCopyC:
      out.emit(kInsSourceClose);
      out.emit(action->toKind == kEntityUserVar ? kInsVarFromClose : kInsStoreField);
      return;
    case kActionCopyA:
    case kActionConcatA:
    case kActionPrefixA:
      emitAbbreviation(out, action);
      return;
    case kActionRetype:
      out.emit(retypeInstruction(action, terms.pattern->multiRetypeCount != 0));
      return;
    default:
      emitCopying(out, action);
      return;
  }
}

// Emits one pattern as start, header, operands, actions and, for the last pattern of a section,
// the section's end. Patterns must come in ascending order, because each one settles the open fail
// addresses of its predecessor.
void emitPattern(Generator *gen, int index) {
  StanHandle *stan = gen->stan;
  int p = gen->process;
  Emitter &out = gen->out;
  PatternTerms terms = {};
  terms.pattern = stan->patterns[p][index];
  terms.index = index;
  terms.fail = patternFail(*gen, index);
  terms.floating = terms.pattern->floatFlag[0] || terms.pattern->floatFromRight;
  terms.operands = matchedOperands(terms.pattern);
  terms.lastClass = lastClassOperand(terms.pattern);
  // Must run before the start is emitted, while out.size is still this pattern's start address. If
  // pattern 0 fills addresses 0 to 11, its kFailToNextPattern entries become 12. Going back one
  // pattern is enough, as earlier ones were settled in their turn.
  if (index > 0) out.resolve(gen->previousStart, kFailToNextPattern, out.size);
  terms.start = out.emit(index == 0 ? kInsFirstPattern : kInsNextPattern, terms.fail);
  SubRoutine *table = stan->subRoutines[p];
  for (int s = 1; out.writing() && s < stan->subRoutineCount[p]; ++s) {
    if (table[s].firstPattern == index) table[s].startAddress = terms.start;
  }
  emitHeader(gen, &terms);
  for (int k = 0; terms.pattern->multiRetypeCount == 0 && k < terms.operands; ++k) {
    emitOperand(gen, &terms, k);
  }
  const PatternAction *action = stan->patternActions[p][index];
  if (action != nullptr) {
    // The argument is evaluated first, so kInsActions is emitted and its address becomes the
    // target.
    out.resolve(terms.start, kFailToActions, out.emit(kInsActions));
    for (; action->command != kActionNone; action = action->next) emitAction(gen, terms, action);
  } else {
    // Without actions there is nothing to go on to, so the pattern's own fail address is used.
    // That may be a sentinel itself, which is why this comes before the section ends are resolved
    // below.
    out.resolve(terms.start, kFailToActions, terms.fail);
  }
  gen->previousStart = terms.start;
  if (terms.fail == kFailToEndOfMain)
    out.resolve(terms.start, kFailToEndOfMain, out.emit(kInsEndOfMain));
  if (terms.fail == kFailToReturn) out.resolve(terms.start, kFailToReturn, out.emit(kInsReturn));
}

void generate(Generator *gen, int patterns) {
  for (int i = 0; i < patterns; ++i) emitPattern(gen, i);
  StanHandle *stan = gen->stan;
  int p = gen->process;
  // Call targets wait until all patterns are emitted, because main may call a subroutine that
  // starts at a higher address.
  for (int c = 0; gen->out.writing() && c < gen->callIndex; ++c) {
    SubRoutineCall &call = stan->subRoutineCalls[p][c];
    call.targetPC = stan->subRoutines[p][subroutineNamed(*gen, call.name)].startAddress;
  }
}

}  // namespace

bool generateProgram(PatternFile *file) {
  StanHandle *stan = file->stan;
  int p = file->process;
  // One less than patternCount; both walks must use the same number to agree on the size.
  int patterns = stan->patternCount[p] - 1;
  // The empty emitter has null arrays, which makes this the counting walk.
  Generator counter = {stan, p, {}, 0, 0};
  generate(&counter, patterns);
  int32_t size = counter.out.size + kProgramSlack;
  CompiledPrograms *programs = stan->programs;
  // Stored in the handle's programs at once, so an array already allocated stays reachable when a
  // later step fails; nothing is freed here.
  programs->instructionArray[p] = allocZeroed<int16_t>(static_cast<size_t>(size));
  if (programs->instructionArray[p] == nullptr) {
    patternErrorWith(file, 58, file->fileName);
    return false;
  }
  programs->failAddressArray[p] = allocZeroed<int32_t>(static_cast<size_t>(size));
  if (programs->failAddressArray[p] == nullptr) {
    patternErrorWith(file, 59, file->fileName);
    return false;
  }
  Emitter filling = {programs->instructionArray[p], programs->failAddressArray[p], 0, 0};
  Generator writer = {stan, p, filling, 0, 0};
  generate(&writer, patterns);
  programs->instructionCount[p] = writer.out.size;
  // Both steps need the filled arrays, and neither is passed the length, so instructionCount is
  // set first. The filter is not built if resolving fails.
  if (!resolveFailTargets(programs, p) || !buildPatternFilter(stan, p)) {
    patternErrorWith(file, 59, file->fileName);
    return false;
  }
  return true;
}

}  // namespace vorn
