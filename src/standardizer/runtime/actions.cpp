// The action instructions: sources that fill the working string, stores
// that write it to a match-key field or a user variable, the whole-field
// copies, RETYPE, and the SOUNDEX post actions.
#include "standardizer/runtime/actions.h"

#include <cstring>

#include "frame/messages.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "standardizer/runtime/codes.h"
#include "standardizer/runtime/soundex.h"
#include "standardizer/runtime/text_range.h"

namespace vorn {
namespace {

constexpr int kMaxAbbreviation = kAbbreviationSize - 1;

// In an action, from and to both 0 stand for no range, unlike the kUnsetRange mark of value tests.
bool hasRange(const Range &range) { return range.from != 0 || range.to != 0; }

// Null for an index outside the operand table; the callers turn that into Step::kFail.
const OperandRecord *sourceOperand(const Engine &e) {
  int k = e.action->fromOperand;
  return k >= 0 && k < kMaxOperands ? &e.operands[k] : nullptr;
}

const char *literalOf(const PatternAction &action) {
  return action.fromLiteral != nullptr ? action.fromLiteral : "";
}

void setWork(Engine &e, const char *text) { copyText(e.work, kWorkBufferSize, text); }

bool isAbbreviationAction(int16_t command) {
  return command == kActionCopyA || command == kActionConcatA || command == kActionPrefixA;
}

// Fills the working string from the action's source operand.
Step operandSource(Engine &e, int16_t instruction) {
  const OperandRecord *op = sourceOperand(e);
  if (op == nullptr) return Step::kFail;
  char *work = e.work;
  const Range &range = e.action->fromRange;
  switch (instruction) {
    case kInsSourceClose:
      // start is used as an index only when the operand holds tokens; an empty operand gives an
      // empty string.
      setWork(e, op->count > 0 ? tokenAt(e, op->tokenNumbers[op->start]).closeMatch : "");
      break;
    case kInsSourceAbbrevRange:
      // A range that takes nothing empties the working string, so text from an earlier action is
      // not stored by the next store.
      if (!takeRange(op->abbreviation, range.from, range.to, RangeSource::kAbbreviation, work,
                     kWorkBufferSize)) {
        work[0] = '\0';
      }
      break;
    case kInsSourceAbbrev: setWork(e, op->abbreviation); break;
    case kInsSourceLeadingDigits: leadingDigits(op->spacedValue, work, kWorkBufferSize); break;
    // The plain and the spaced form differ once an operand holds several tokens: 12 and 34 are
    // searched as 1234 here and as 12 34 in the spaced case.
    case kInsSourceTrailingDigits: trailingDigits(op->value, work, kWorkBufferSize); break;
    case kInsSourceTrailingDigitsSpaced: trailingDigits(op->spacedValue, work, kWorkBufferSize); break;
    case kInsSourceLeadingLetters: leadingLetters(op->spacedValue, work, kWorkBufferSize); break;
    case kInsSourceTrailingLetters: trailingLetters(op->value, work, kWorkBufferSize); break;
    case kInsSourceTrailingLettersSpaced: trailingLetters(op->spacedValue, work, kWorkBufferSize); break;
    case kInsSourceOperandRange: {
      int16_t command = e.action->command;
      bool abbreviation = isAbbreviationAction(command);
      // The command picks the text in which the range counts. For the tokens MAIN and ST, the
      // fifth character is S in value but the blank in spacedValue.
      const char *text = abbreviation ? op->abbreviation
                         : command == kActionCopyS ? op->spacedValue
                                                   : op->value;
      RangeSource source = abbreviation ? RangeSource::kAbbreviation : RangeSource::kOperandText;
      if (!takeRange(text, range.from, range.to, source, work, kWorkBufferSize)) work[0] = '\0';
      break;
    }
    case kInsSourceOperand: setWork(e, op->value); break;
    default: setWork(e, op->spacedValue); break;
  }
  return Step::kNext;
}

// Fills the working string from the source user variable; a range that
// takes nothing leaves it as it was.
Step variableSource(Engine &e, bool ranged) {
  const char *value = userVariable(e, e.action->fromVar);
  if (value == nullptr) {
    e.work[0] = '\0';
    return Step::kNext;
  }
  if (!ranged) {
    setWork(e, value);
    return Step::kNext;
  }
  // The range is taken into a separate buffer so that a failed take cannot disturb the working
  // string.
  char piece[kWorkBufferSize];
  const Range &range = e.action->fromRange;
  if (takeRange(value, range.from, range.to, RangeSource::kUserVariable, piece, sizeof piece)) {
    setWork(e, piece);
  }
  return Step::kNext;
}

// Leaves its result in the working string and does not write the field; that takes a later
// kInsStoreField. With 12 in the field and the literal A, concat gives 12A and prefix gives A12.
Step literalWithField(Engine &e, int16_t instruction) {
  const char *literal = literalOf(*e.action);
  if (instruction == kInsSourceLiteral) {
    setWork(e, literal);
    return Step::kNext;
  }
  char field[kFieldValueSize];
  if (!readField(e, e.action->toField, &e.action->toFieldFound, field)) return Step::kError;
  if (instruction == kInsFieldConcatLiteral) {
    joinTexts(e.work, kWorkBufferSize, field, literal);
  } else {
    joinTexts(e.work, kWorkBufferSize, literal, field);
  }
  return Step::kNext;
}

// A user-variable target: replaced, or joined after or before its value.
enum class Join { kReplace, kAfter, kBefore };

// Joins text with the variable's present value in a local buffer, then copies the result back into
// the variable's slot. A target that is not defined is skipped without an error.
Step storeVariable(Engine &e, const char *text, Join join) {
  char *value = userVariable(e, e.action->toVar);
  if (value == nullptr) return Step::kNext;
  char joined[kWorkBufferSize];
  if (join == Join::kReplace) {
    copyText(joined, sizeof joined, text);
  } else if (join == Join::kAfter) {
    joinTexts(joined, sizeof joined, value, text);
  } else {
    joinTexts(joined, sizeof joined, text, value);
    // The pointer comparison tells the working string from a literal: a prefix made from the
    // working string also leaves the joined text there, while a literal prefix does not touch it.
    if (text == e.work) setWork(e, joined);
  }
  copyText(value, kUserVarValueSize, joined);
  return Step::kNext;
}

// Joins the field's present value to the working string but leaves the field itself unchanged
// until kInsStoreField runs. The working string is both input and output here, which joinTexts
// allows.
Step joinTargetField(Engine &e, bool fieldFirst) {
  char field[kFieldValueSize];
  if (!readField(e, e.action->toField, &e.action->toFieldFound, field)) return Step::kError;
  if (fieldFirst) {
    joinTexts(e.work, kWorkBufferSize, field, e.work);
  } else {
    joinTexts(e.work, kWorkBufferSize, e.work, field);
  }
  return Step::kNext;
}

Step storeField(Engine &e) {
  return writeField(e, e.action->toField, &e.action->toFieldFound, e.work) ? Step::kNext : Step::kError;
}

// Builds the target field from the tokens that start within the text length of the source
// process's first format, joined without separators. A process that is out of range or has no
// format fails the step before anything is written.
Step formattedField(Engine &e) {
  int owner = e.action->fromProcess;
  if (owner < 0 || owner >= kMaxProcesses || e.stan->processFirstFormat[owner] < 0) {
    return Step::kFail;
  }
  int length = e.stan->formats[e.stan->processFirstFormat[owner]].textLength;
  e.work[0] = '\0';
  for (int p = 1; p <= e.tokenCount; ++p) {
    const Token &token = tokenAt(e, p);
    // With a text length of 40, a token at column 40 is taken and one at 41 is passed over; the
    // scan still goes on to the tokens after it.
    if (isNullToken(token) || token.column > length) continue;
    joinTexts(e.work, kWorkBufferSize, e.work, token.value);
  }
  return storeField(e);
}

// The target is written before the source is emptied, so a failed read or write leaves the source
// as it was. A move from a field to itself would end with the empty text.
Step copyField(Engine &e, bool move) {
  char value[kFieldValueSize];
  if (!readField(e, e.action->fromField, &e.action->fromFieldFound, value, true)) return Step::kError;
  if (!writeField(e, e.action->toField, &e.action->toFieldFound, value)) return Step::kError;
  // An array rather than a literal, because writeField takes a char pointer that is not const.
  char empty[1] = "";
  if (move && !writeField(e, e.action->fromField, &e.action->fromFieldFound, empty)) return Step::kError;
  return Step::kNext;
}

// The new value or abbreviation of a RETYPE from a user variable,
// optionally a range of it; false when nothing is to be taken.
bool variablePiece(Engine &e, const char *name, const Range &range, char *out, size_t size) {
  const char *value = userVariable(e, name);
  if (value == nullptr) return false;
  if (!hasRange(range)) {
    copyText(out, size, value);
    return true;
  }
  return takeRange(value, range.from, range.to, RangeSource::kUserVariable, out, size);
}

// The flags say whether a text replaces the token's own. A text is filled in only when its flag is
// set, so test the flag before reading it; a set flag with an empty text blanks the token's text.
struct RetypeTexts {
  bool hasValue;
  bool hasAbbreviation;
  char value[kTokenTextSize];
  char abbreviation[kAbbreviationSize];
};

void abbreviationFromVariable(Engine &e, RetypeTexts &texts) {
  char piece[kWorkBufferSize];
  const PatternAction &a = *e.action;
  if (!variablePiece(e, a.abbrevVar, a.abbrevRange, piece, sizeof piece)) return;
  size_t length = std::strlen(piece);
  // Keeps the end of a long value, not its start: of 30 characters, the first 5 are dropped and
  // the last 25 stay.
  const char *kept = length > kMaxAbbreviation ? piece + length - kMaxAbbreviation : piece;
  texts.hasAbbreviation = true;
  copyText(texts.abbreviation, sizeof texts.abbreviation, kept);
}

void valueFromVariable(Engine &e, RetypeTexts &texts) {
  char piece[kWorkBufferSize];
  if (!variablePiece(e, e.action->fromVar, e.action->fromRange, piece, sizeof piece)) return;
  texts.hasValue = true;
  copyText(texts.value, sizeof texts.value, piece);
}

// A null literal still sets the flag, so the token's text is replaced by an empty one rather than
// kept.
void literalText(const char *literal, bool &has, char *out, size_t size) {
  has = true;
  copyText(out, size, literal != nullptr ? literal : "");
}

// Asks for all the bits of property, so a mask of several bits does not match on a part of them:
// properties 2 does not have property 6.
bool has(uint16_t properties, uint16_t property) { return (properties & property) == property; }

// Variables are read after literals. If both properties are set, the variable's text wins when
// there is one, and the literal stands when the variable is undefined or its range takes nothing.
RetypeTexts retypeTexts(Engine &e, uint16_t properties) {
  RetypeTexts texts;
  texts.hasValue = texts.hasAbbreviation = false;
  const PatternAction &a = *e.action;
  if (has(properties, kValueLiteral)) literalText(a.value, texts.hasValue, texts.value, sizeof texts.value);
  if (has(properties, kValueVariable)) valueFromVariable(e, texts);
  if (has(properties, kAbbrevLiteral)) {
    literalText(a.abbrevValue, texts.hasAbbreviation, texts.abbreviation, sizeof texts.abbreviation);
  }
  if (has(properties, kAbbrevVariable)) abbreviationFromVariable(e, texts);
  return texts;
}

// Gives the token its new class and texts; the class summary waits to be
// worked out again only where a class changes, as it follows classes alone.
void retypeToken(Engine &e, Token &token, char newClass, const RetypeTexts *texts) {
  if (token.tokenClass != newClass) computeClassSummary(e);
  token.tokenClass = newClass;
  if (texts == nullptr) return;
  if (texts->hasValue) {
    copyText(token.value, sizeof token.value, texts->value);
    // Measured on the token's own copy, so length agrees with what the token really holds.
    token.length = static_cast<int16_t>(std::strlen(token.value));
  }
  if (texts->hasAbbreviation) copyText(token.abbreviation, sizeof token.abbreviation, texts->abbreviation);
}

// Retypes the source operand's tokens; texts (null: none) go to its first.
Step retypeOperand(Engine &e, char newClass, const RetypeTexts *texts) {
  const OperandRecord *op = sourceOperand(e);
  if (op == nullptr) return Step::kFail;
  // end is inclusive: start 2 and end 4 retype three tokens. The count test keeps an empty operand
  // from using its start and end.
  for (int i = op->start; op->count > 0 && i <= op->end; ++i) {
    retypeToken(e, tokenAt(e, op->tokenNumbers[i]), newClass, i == op->start ? texts : nullptr);
  }
  return Step::kNext;
}

// Without kMultiRetype this works on the tokens of the source operand. With it, the bound operand
// is ignored and the whole token list is scanned for the class of the pattern's first operand.
Step retype(Engine &e, uint16_t properties) {
  RetypeTexts texts = retypeTexts(e, properties);
  char newClass = e.action->newClass;
  if (has(properties, kMultiRetype)) {
    char wanted = e.pattern->operandClass[0];
    // A local countdown, so the pattern keeps its count. With a count of 2 and matches at tokens
    // 1, 3 and 5, tokens 1 and 3 are retyped.
    int left = e.pattern->multiRetypeCount;
    for (int p = 1; p <= e.tokenCount && left > 0; ++p) {
      Token &token = tokenAt(e, p);
      bool any = wanted == kNoClass || wanted == kAnyToken;
      if (isNullToken(token) || (!any && token.tokenClass != wanted)) continue;
      // Each token retyped here gets the new texts, whereas retypeOperand gives them to the first
      // token alone.
      retypeToken(e, token, newClass, &texts);
      --left;
    }
  } else {
    return retypeOperand(e, newClass, &texts);
  }
  return Step::kNext;
}

// Carries out the second half of an action, using the working string that its source instruction
// filled. The field joins only prepare that string. An instruction not listed empties the action's
// source variable.
Step runStore(Engine &e, int16_t instruction) {
  switch (instruction) {
    case kInsVarFromClose:
    case kInsVarCopyAbbrev:
    case kInsVarCopyOperand:
    case kInsVarCopyVar: return storeVariable(e, e.work, Join::kReplace);
    case kInsVarConcatAbbrev:
    case kInsVarConcatOperand:
    case kInsVarConcatVar: return storeVariable(e, e.work, Join::kAfter);
    case kInsVarPrefixAbbrev:
    case kInsVarPrefixOperand:
    case kInsVarPrefixVar: return storeVariable(e, e.work, Join::kBefore);
    case kInsFieldConcatAbbrev:
    case kInsFieldConcatOperand:
    case kInsFieldConcatVar: return joinTargetField(e, true);
    case kInsFieldPrefixAbbrev:
    case kInsFieldPrefixOperand:
    case kInsFieldPrefixVar: return joinTargetField(e, false);
    case kInsStoreField: return storeField(e);
    default: setUserVariable(e, e.action->fromVar, ""); return Step::kNext;
  }
}

// The instruction is looked at before the properties: kRetype counts only for an instruction that
// the switch does not list, and what is left reads the source operand.
Step runSource(Engine &e, int16_t instruction, uint16_t properties) {
  switch (instruction) {
    case kInsSourceVarRange:
    case kInsSourceVarRangeForField: return variableSource(e, true);
    case kInsSourceVar:
    case kInsSourceVarForField: return variableSource(e, false);
    // The literal goes straight to the variable, so these three need no store instruction after
    // them.
    case kInsVarConcatLiteral: return storeVariable(e, literalOf(*e.action), Join::kAfter);
    case kInsVarPrefixLiteral: return storeVariable(e, literalOf(*e.action), Join::kBefore);
    case kInsVarSetLiteral: return storeVariable(e, literalOf(*e.action), Join::kReplace);
    case kInsFieldConcatLiteral:
    case kInsFieldPrefixLiteral:
    case kInsSourceLiteral: return literalWithField(e, instruction);
    case kInsFieldFromFormattedField: return formattedField(e);
    case kInsCopyField: return copyField(e, false);
    case kInsMoveField: return copyField(e, true);
    case kInsConvert:
    case kInsConvertPrefix:
    case kInsConvertSuffix: return runConvert(e, instruction);
    default: break;
  }
  if (has(properties, kRetype)) return retype(e, properties);
  return operandSource(e, instruction);
}

// Moves to the next action, as every instruction but a store begins one;
// false when there is none.
bool beginAction(Engine &e) {
  // The first call stays on the action that e.action already points to and later calls step on.
  // For a list of two actions, the third call finds null and returns false.
  if (e.actionStarted && e.action != nullptr) e.action = e.action->next;
  e.actionStarted = true;
  return e.action != nullptr && e.action->command != kActionNone;
}

}  // namespace

Step runAction(Engine &e, int16_t instruction, uint16_t properties) {
  // Stores branch off before beginAction because they belong to the action whose source has just
  // run; moving on first would pair the working string with the next action's target.
  if (has(properties, kStore)) return runStoreField(e, instruction);
  if (!beginAction(e)) return Step::kFail;
  return runSource(e, instruction, properties);
}

// For an instruction known to read the source operand: it begins an action as runAction does, but
// skips the choice made in runSource.
Step runOperandSource(Engine &e, int16_t instruction) {
  if (!beginAction(e)) return Step::kFail;
  return operandSource(e, instruction);
}

// Changes classes only; the null texts leave the value and abbreviation of the tokens alone.
Step runRetypeClass(Engine &e) {
  if (!beginAction(e)) return Step::kFail;
  return retypeOperand(e, e.action->newClass, nullptr);
}

// Stays on the current action, so a source instruction must have begun it. Fails when there is no
// current action.
Step runStoreField(Engine &e, int16_t instruction) {
  if (e.action == nullptr || e.action->command == kActionNone) return Step::kFail;
  return instruction == kInsStoreField ? storeField(e) : runStore(e, instruction);
}

// Works through the process's post actions in order, reading a field or variable and writing its
// soundex code to a field. The first field error ends the run and its code is returned; codes
// written before it stay.
int32_t runPostActions(Engine &e) {
  for (PostAction *post = e.stan->postActions[e.process];
       post != nullptr && post->command != kActionNone; post = post->next) {
    char text[kWorkBufferSize];
    if (post->fromKind == kEntityField) {
      if (!readField(e, post->fromField, &post->fromFieldFound, text)) return e.errorCode;
    } else {
      const char *value = userVariable(e, post->fromVar);
      // An undefined variable counts as empty text, and the target field is still written.
      copyText(text, sizeof text, value != nullptr ? value : "");
    }
    // Reversed before coding, so the code follows the end of the text: SMITH is coded as HTIMS.
    if (post->command == kActionRSoundex) strReverse(text);
    char code[kSoundexSize];
    soundexCode(text, code);
    // This overwrites the engine's place in a pattern's action list, so that list must be finished
    // before post actions run.
    e.action = post;
    if (!writeField(e, post->toField, &post->toFieldFound, code)) return e.errorCode;
  }
  return kStanOk;
}

// Returns the variable's slot in the handle, not a copy, so writing through the pointer changes
// the variable. Names are compared with case, and null means that the variable is not defined.
char *userVariable(Engine &e, const char *name) {
  UserVariables &vars = e.stan->userVars;
  for (int i = 0; i < vars.count && i < kMaxUserVars; ++i) {
    if (std::strcmp(vars.names[i], name) == 0) return vars.values[i];
  }
  return nullptr;
}

void setUserVariable(Engine &e, const char *name, const char *value) {
  char *slot = userVariable(e, name);
  if (slot != nullptr) copyText(slot, kUserVarValueSize, value);
}

// The field of that name in the process's dictionary; null (with *code
// set) when there is no dictionary or no such field.
const MatchKeyField *processField(Engine &e, const char *name, KeptField *found, int32_t *code) {
  // dictionaryCode must hold an error whenever dictionary is null: readField tests the code alone
  // before it uses the field.
  if (e.dictionary == nullptr) {
    *code = e.dictionaryCode;
    return nullptr;
  }
  const MatchKeyField *field = mkFindKeptField(e.stan->mkContext, e.dictionary, name, found);
  *code = field != nullptr ? kMkOk : kMkFieldNotFound;
  return field;
}

// On failure the message is printed, errorCode is set for the caller to pass on, and out is left
// unset.
bool readField(Engine &e, const char *name, KeptField *found, char out[kFieldValueSize], bool keepLeading) {
  int32_t code;
  const MatchKeyField *field = processField(e, name, found, &code);
  if (code != kMkOk) {
    printMatchKeyText(code);
    e.errorCode = kStanMkGet;
    return false;
  }
  mkGetTrimmedField(e.dictionary, *field, keepLeading, out);
  return true;
}

bool writeField(Engine &e, const char *name, KeptField *found, char *value) {
  int32_t code;
  const MatchKeyField *field = processField(e, name, found, &code);
  if (field != nullptr) mkSetField(e.dictionary, *field, value);
  if (code != kMkOk) {
    printMatchKeyText(code);
    e.errorCode = kStanMkSet;
    return false;
  }
  // Reached only after a successful write, so a failed one does not mark the engine as having
  // fired.
  e.fired = true;
  if (e.stan->debug) msgWrite(e.stan->outFile, "%s = %s\n", name, value);
  return true;
}

// The joined text is built in its own buffer first, so out may be the same string as first or
// second, as joinTargetField and formattedField rely on.
void joinTexts(char *out, size_t size, const char *first, const char *second) {
  char joined[kWorkBufferSize * 2];
  size_t length = copyText(joined, sizeof joined, first);
  copyText(joined + length, sizeof joined - length, second);
  copyText(out, size, joined);
}

}  // namespace vorn
