// Action lines: the arguments of the copying, joining and converting
// actions (getActArgs) and of RETYPE, and EXIT, RETURN and CALL; each
// becomes a PatternAction appended to its pattern's list.
#include "standardizer/compiler/actions.h"

#include <cstring>
#include <initializer_list>

#include "frame/memory.h"
#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"
#include "standardizer/compiler/value_files.h"

namespace vorn {
namespace {

// Turns the arguments of one action line into the fields of a PatternAction. The caller gets the
// record from newAction first and puts it in an ActionParser, whose position moves along the text
// as each small parser leaves it behind what it has read. getActArgs finds the command, reads
// source, target and, for a CONVERT of an operand, the mode, and then checks that the kinds fit
// together; getRetypeArgs reads an operand, a class and optional values. A false result ends the
// parse at once, so the record may be left partly filled.
constexpr int kMaxBraceName = 200;
constexpr int kMaxConvertFileName = 199;
constexpr int kMaxRetypeValue = 199;
constexpr int kMaxRetypeAbbrev = 25;

// The command words of getActArgs, matched by prefix in this order.
struct CommandWord {
  const char *word;
  int16_t command;
};
// Longer words must stand before their own beginnings: if COPY came first, "COPY_A [1]" would
// match it and leave "_A" to be read as the source.
const CommandWord kArgumentCommands[] = {
    {"COPY_A", kActionCopyA},       {"COPY_C", kActionCopyC},       {"COPY_S", kActionCopyS},
    {"COPY", kActionCopy},          {"MOVE", kActionMove},          {"CONCAT_A", kActionConcatA},
    {"CONCAT", kActionConcat},      {"PREFIX_A", kActionPrefixA},   {"PREFIX", kActionPrefix},
    {"CONVERT_P", kActionConvertP}, {"CONVERT_S", kActionConvertS}, {"CONVERT", kActionConvert},
    {"SOUNDEX", kActionSoundex},    {"RSOUNDEX", kActionRSoundex},
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }
bool isConvert(int16_t command) {
  return command == kActionConvert || command == kActionConvertP || command == kActionConvertS;
}

// Stops at the terminator, so position never leaves the text.
void skipSpace(ActionParser *parser) {
  while (parser->text[parser->position] == ' ' || parser->text[parser->position] == '\t') {
    ++parser->position;
  }
}

char at(const ActionParser &parser) { return parser.text[parser.position]; }

// Reports message with the line and ends the file; always false.
bool refuse(ActionParser *parser, int message) {
  patternFileError(parser->file, message);
  return false;
}

// Names the offending text in the message; the file is ended here by hand, which refuse leaves to
// patternFileError.
bool refuseWith(ActionParser *parser, int message, const char *detail) {
  patternErrorWith(parser->file, message, detail);
  parser->file->endsFile = true;
  return false;
}

// The number of operands of the pattern: up to the last one used.
int operandCount(const Pattern *pattern) {
  int count = 0;
  // The loop does not stop at a gap: with operands 1 and 3 in use the count is 3, so [2] is
  // accepted as a number.
  for (int k = 0; k < kMaxOperands; ++k) {
    bool used = pattern->operandClass[k] != kNoClass || pattern->matchKeyField[k][0] != '\0' ||
                pattern->conditionOnly[k] || (k == 0 && pattern->fixedPosition);
    if (used) count = k + 1;
  }
  // A pattern with multiple retypes but no operand of its own still has one that actions can name.
  return pattern->multiRetypeCount != 0 && count == 0 ? 1 : count;
}

// "[n]": pattern operand n of the pattern.
bool parseOperandNumber(ActionParser *parser, int message, int16_t *operand) {
  ++parser->position;
  int number = 0;
  int digits = 0;
  // Blanks are skipped even between digits, so "[1 2]" is operand 12. A missing bracket is caught
  // when the terminator fails the digit test.
  for (; at(*parser) != ']'; ++parser->position) {
    char c = at(*parser);
    if (c == ' ' || c == '\t') continue;
    // Three digits at most keep the number under 1000, well within int16_t.
    if (!isDigit(c) || digits == 3) return refuse(parser, message);
    number = number * 10 + (c - '0');
    ++digits;
  }
  ++parser->position;
  // Without a pattern to count, only the general limit applies.
  int operands = parser->pattern != nullptr ? operandCount(parser->pattern) : kMaxOperands;
  // Operands are written from 1 and stored from 0, so "[3]" stores 2; "[]" and "[0]" are refused.
  if (digits == 0 || number < 1 || number > operands) return refuse(parser, message);
  *operand = static_cast<int16_t>(number - 1);
  return true;
}

bool parseOptionalRange(ActionParser *parser, Range *range) {
  skipSpace(parser);
  // Without a parenthesis the range keeps the zeros it was allocated with.
  if (at(*parser) != '(') return true;
  int message = parseRange(parser->text, &parser->position, range);
  // parseRange gives a negative number for success and otherwise the message to report.
  return message < 0 || refuse(parser, message);
}

// A quoted text, upper-cased, into *text; false with the message out.
bool parseLiteral(ActionParser *parser, int tooLong, int noMemory, bool upperCase, int maxLength,
                  char **text) {
  const char *start = parser->text + parser->position + 1;
  // The next quote ends the text; there is no way to write a quote inside it.
  const char *end = std::strchr(start, '"');
  if (end == nullptr || end - start > maxLength) return refuse(parser, tooLong);
  size_t length = static_cast<size_t>(end - start);
  char *copy = dupText(start, length);
  if (copy == nullptr) return refuse(parser, noMemory);
  for (size_t i = 0; upperCase && i < length; ++i) {
    if (copy[i] >= 'a' && copy[i] <= 'z') copy[i] = static_cast<char>(copy[i] - 'a' + 'A');
  }
  parser->position = static_cast<int>(end + 1 - parser->text);
  // The field owns its text, so an earlier one is released before being replaced. It must
  // therefore be null or hold an allocated text.
  cbFree(*text);
  *text = copy;
  return true;
}

// The letters, digits and '_' of a user variable name (message 109 for a
// name of 20 characters or more).
bool readVarName(ActionParser *parser, char *name) {
  int length = 0;
  while (isNameChar(at(*parser))) {
    // Leaves room for the terminator in a buffer of kUserVarNameSize characters.
    if (length == kUserVarNameSize - 1) return refuse(parser, 109);
    name[length++] = at(*parser);
    ++parser->position;
  }
  name[length] = '\0';
  return true;
}

// A user variable name; defined now when unknown, unless the action is
// one that needs it defined already.
bool parseUserVar(ActionParser *parser, char *name) {
  if (!readVarName(parser, name)) return false;
  // Only the all-lower and all-upper spellings are reserved; "Len" passes as a variable name.
  if (std::strcmp(name, "len") == 0 || std::strcmp(name, "LEN") == 0) return refuse(parser, 121);
  if (std::strcmp(name, "pict") == 0 || std::strcmp(name, "PICT") == 0) return refuse(parser, 122);
  StanHandle *stan = parser->file->stan;
  if (findUserVar(stan, name) >= 0) return true;
  // The action's command must be set before this point, as it decides between refusing an unknown
  // name and defining it.
  if (isConvert(parser->action->command)) return refuseWith(parser, 123, name);
  return defineUserVar(stan, name) || refuse(parser, 182);
}

// A user variable that must be defined already.
bool parseExistingVar(ActionParser *parser, char *name) {
  if (!readVarName(parser, name)) return false;
  return findUserVar(parser->file->stan, name) >= 0 || refuseWith(parser, 148, name);
}

// The text between braces; false when no '}' closes it within limit.
bool readBraces(ActionParser *parser, int message, char *name) {
  const char *start = parser->text + parser->position + 1;
  const char *end = std::strchr(start, '}');
  // The limit leaves one character for the terminator in the callers' buffers of kMaxBraceName +
  // 1.
  if (end == nullptr || end - start > kMaxBraceName) return refuse(parser, message);
  size_t length = static_cast<size_t>(end - start);
  std::memcpy(name, start, length);
  name[length] = '\0';
  parser->position = static_cast<int>(end + 1 - parser->text);
  return true;
}

// Reads the field from the process's dictionary only to learn from the code whether it exists; the
// value is thrown away. A name of more than five characters gets code 6 without a lookup, and so
// message 125.
bool checkField(ActionParser *parser, const char *field) {
  // Large enough for the longest field and its terminator, which mkGet writes.
  char value[kFieldLengthMax + 1];
  int32_t code = std::strlen(field) > 5
                     ? 6
                     : mkGet(parser->file->stan->mkContext, parser->dictionary, field, value);
  if (code == 6) return refuse(parser, 125);
  return code == 0 || refuse(parser, 124);
}

// Exact comparison, case included; the first process of that name wins, and -1 means there is
// none.
int processNamed(const StanHandle *stan, const char *name) {
  for (int p = 0; processExists(stan, p); ++p) {
    if (std::strcmp(stan->processName[p], name) == 0) return p;
  }
  return -1;
}

bool parseSourceBraces(ActionParser *parser) {
  PatternAction *action = parser->action;
  char name[kMaxBraceName + 1];
  if (!readBraces(parser, 98, name)) return false;
  size_t length = std::strlen(name);
  if (length < 2) return refuse(parser, 126);
  // The length alone decides: two characters are always a field, so a process with a two-character
  // name cannot be reached this way. Anything longer is looked up as a process.
  if (length == 2) {
    action->fromKind = kEntityField;
    // Three characters take the terminator along.
    std::memcpy(action->fromField, name, 3);
    return checkField(parser, name);
  }
  action->fromKind = kEntityFormattedField;
  action->fromProcess = static_cast<int16_t>(processNamed(parser->file->stan, name));
  return action->fromProcess >= 0 || refuse(parser, 127);
}

bool parseSource(ActionParser *parser) {
  PatternAction *action = parser->action;
  skipSpace(parser);
  // The first character settles the kind of source: a bracket, a brace, a quote or a letter. Only
  // operands and variables may carry a range.
  char c = at(*parser);
  if (c == '[') {
    action->fromKind = kEntityOperand;
    return parseOperandNumber(parser, 120, &action->fromOperand) &&
           parseOptionalRange(parser, &action->fromRange);
  }
  if (c == '{') return parseSourceBraces(parser);
  if (c == '"') {
    if (action->command == kActionConvert) {
      action->toKind = kEntityLiteral;
      return parseLiteral(parser, 98, 128, true, kActionLiteralMax, &action->userCharValue);
    }
    action->fromKind = kEntityLiteral;
    return parseLiteral(parser, 98, 128, true, kActionLiteralMax, &action->fromLiteral);
  }
  if (isLetter(c)) {
    action->fromKind = kEntityUserVar;
    return parseUserVar(parser, action->fromVar) && parseOptionalRange(parser, &action->fromRange);
  }
  return refuse(parser, 129);
}

bool parseConvertFile(ActionParser *parser) {
  PatternAction *action = parser->action;
  char name[kMaxConvertFileName + 1];
  int length = 0;
  ++parser->position;
  // strchr also finds the terminator of its set, so the end of the text has to be ruled out first
  // or the loop would run past it.
  while (isNameChar(at(*parser)) ||
         (at(*parser) != '\0' && std::strchr("\\/:.", at(*parser)) != nullptr)) {
    if (length == kMaxConvertFileName) return refuse(parser, 98);
    name[length++] = at(*parser);
    ++parser->position;
  }
  name[length] = '\0';
  action->toKind = kEntityConvertFile;
  const char *found = nullptr;
  int message =
      useValueFile(parser->file->stan, parser->file->fileName, name, 133, &action->toFile, &found);
  // Message 133 is handed to useValueFile and comes back as its result, and is the one reported
  // together with the file name.
  if (message == 133) return refuseWith(parser, 133, name);
  if (message != 0) return refuse(parser, message);
  // The action keeps its own copy of the name, separate from what found points to.
  action->fileName = dupText(found);
  if (action->fileName == nullptr) return refuse(parser, 132);
  if (!loadConvertTable(parser->file, action->fileName)) {
    parser->file->endsFile = true;
    return false;
  }
  return true;
}

bool parseTarget(ActionParser *parser) {
  PatternAction *action = parser->action;
  skipSpace(parser);
  char c = at(*parser);
  // An operand cannot be a target, and gets its own message rather than the general 141.
  if (c == '[') return refuse(parser, 130);
  if (isLetter(c)) {
    action->toKind = kEntityUserVar;
    return parseUserVar(parser, action->toVar);
  }
  if (c == '{') {
    char name[kMaxBraceName + 1];
    if (!readBraces(parser, 131, name)) return false;
    action->toKind = kEntityField;
    copyText(action->toField, sizeof action->toField, name);
    // Checks the name as read, not the copy cut to the size of toField, so a name that is too long
    // is not accepted by its beginning.
    return checkField(parser, name);
  }
  if (c == '@') return parseConvertFile(parser);
  if (c == '"') {
    action->toKind = kEntityLiteral;
    return parseLiteral(parser, 98, 128, true, kActionLiteralMax, &action->userCharValue);
  }
  return refuse(parser, 141);
}

// TKN with up to two classes, or TEMP, after a CONVERT of an operand.
bool parseConvertMode(ActionParser *parser) {
  PatternAction *action = parser->action;
  skipSpace(parser);
  const char *word = parser->text + parser->position;
  // Nothing after TEMP is read.
  if (std::strncmp(word, "TEMP", 4) == 0) {
    action->convertMode = kConvertTemp;
    return true;
  }
  if (std::strncmp(word, "TKN", 3) != 0) return refuse(parser, 143);
  action->convertMode = kConvertTokens;
  parser->position += 3;
  char classes[2] = {};
  // "TKN A B" stores A and B as the two classes, and TKN alone leaves both 0. A third class, or
  // one of two characters such as "AB", gives message 142.
  for (int count = 0;; ++count) {
    skipSpace(parser);
    char c = at(*parser);
    if (c == '\0' || c == ';') break;
    char after = parser->text[parser->position + 1];
    bool single = after == '\0' || after == ' ' || after == '\t' || after == ';';
    if (count == 2 || !single) return refuse(parser, 142);
    classes[count] = c;
    ++parser->position;
  }
  action->newClass = classes[0];
  action->newClass2 = classes[1];
  return true;
}

// The allowed source and target kinds of each action.
bool kindsAllowed(int16_t command, int32_t from, int32_t to) {
  // The numbers in the lists are compared with the fromKind and toKind that parseSource and
  // parseTarget have set, so they must stay in step with the kEntity constants.
  auto in = [](int32_t kind, std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds) {
      if (k == kind) return true;
    }
    return false;
  };
  switch (command) {
    case kActionMove:
      return in(from, {1, 6}) && to == 1;
    case kActionCopy:
      // Two separate groups: a source of kind 5 may go to 1 or 6, but one of kind 2 only to 1.
      return (in(from, {0, 5, 6}) && in(to, {1, 6})) || (in(from, {1, 2}) && to == 1);
    case kActionCopyA:
    case kActionCopyC:
    case kActionCopyS:
    case kActionConcatA:
    case kActionPrefixA:
      return from == 0 && in(to, {1, 6});
    case kActionConcat:
    case kActionPrefix:
      return in(from, {0, 5, 6}) && in(to, {1, 6});
    case kActionConvert:
      return in(from, {0, 1, 6}) && in(to, {4, 5});
    case kActionConvertP:
    case kActionConvertS:
      return in(from, {0, 1, 6}) && to == 4;
    case kActionSoundex:
    case kActionRSoundex:
      return in(from, {1, 6}) && to == 1;
    default:
      return false;
  }
}

void referencesEndOfLine(ActionParser *parser) {
  const PatternAction *action = parser->action;
  const Pattern *pattern = parser->pattern;
  // The class lookup below is valid only for an operand source, whose index parseOperandNumber has
  // checked against the pattern.
  if (pattern == nullptr || action->fromKind != kEntityOperand) return;
  int k = action->fromOperand;
  if (pattern->operandClass[k] == kEndOfLine || (k == 0 && onlyPositionsToLine(pattern))) {
    patternError(parser->file, 197);
  }
}

// Appends a new action record to list; null when memory runs out.
PatternAction *appendAction(PatternAction **list) {
  // The list always ends in an empty spare record, made here on first use. A new action fills the
  // spare and gets a fresh one behind it, so a reader must treat the record without a next as the
  // end and not as an action.
  if (*list == nullptr) {
    *list = allocZeroed<PatternAction>();
    if (*list == nullptr) return nullptr;
  }
  PatternAction *last = *list;
  while (last->next != nullptr) last = last->next;
  // Allocated before anything is linked, so a failure leaves the existing actions as they were.
  PatternAction *end = allocZeroed<PatternAction>();
  if (end == nullptr) return nullptr;
  last->next = end;
  // Set on the spare already now, so that when it becomes an action its previous names the one
  // before it; compileExit depends on this to see a CALL.
  end->previous = last;
  last->fromNumber = last->toNumber = kUnsetNumber;
  return last;
}

bool parseRetypeValue(ActionParser *parser) {
  PatternAction *action = parser->action;
  skipSpace(parser);
  char c = at(*parser);
  // Both the value and the abbreviation may be left out; their fields then stay zero.
  if (c == '\0') return true;
  if (c == '"') {
    if (!parseLiteral(parser, 149, 147, false, kMaxRetypeValue, &action->value)) return false;
  } else if (isLetter(c)) {
    if (!parseExistingVar(parser, action->fromVar)) return false;
    if (!parseOptionalRange(parser, &action->fromRange)) return false;
  } else {
    return refuse(parser, 149);
  }
  skipSpace(parser);
  c = at(*parser);
  if (c == '\0') return true;
  if (c == '"')
    return parseLiteral(parser, 150, 151, false, kMaxRetypeAbbrev, &action->abbrevValue);
  if (!isLetter(c)) return refuse(parser, 153);
  if (!parseExistingVar(parser, action->abbrevVar)) return false;
  if (!parseOptionalRange(parser, &action->abbrevRange)) return false;
  Range range = action->abbrevRange;
  bool sameSign = (range.from > 0) == (range.to > 0);
  // Counts both ends: 3 to 27 covers 25 and passes, 3 to 28 covers 26 and is refused. The 64-bit
  // type keeps the subtraction from overflowing. A range that starts at 0 or has ends of different
  // sign is not measured here.
  int64_t covered = static_cast<int64_t>(range.to) - range.from + 1;
  if (range.from != 0 && sameSign && (covered > kMaxRetypeAbbrev || covered < -kMaxRetypeAbbrev)) {
    return refuse(parser, 152);
  }
  return true;
}

}  // namespace

bool getActArgs(ActionParser *parser) {
  const char *text = parser->text + parser->position;
  const CommandWord *found = nullptr;
  for (const CommandWord &word : kArgumentCommands) {
    if (std::strncmp(text, word.word, std::strlen(word.word)) == 0) {
      found = &word;
      break;
    }
  }
  if (found == nullptr) return refuse(parser, 119);
  PatternAction *action = parser->action;
  action->command = found->command;
  parser->position += static_cast<int>(std::strlen(found->word));
  // The source must be read first, as position then stands where the target begins.
  if (!parseSource(parser) || !parseTarget(parser)) return false;
  // Only an operand source takes TKN or TEMP; for a field or a variable the rest of the line is
  // not read.
  if (isConvert(action->command) && action->fromKind == kEntityOperand &&
      !parseConvertMode(parser)) {
    return false;
  }
  // The kinds can be judged only now, when both sides are known.
  if (!kindsAllowed(action->command, action->fromKind, action->toKind)) return refuse(parser, 144);
  // Reports its message itself and does not change the result.
  referencesEndOfLine(parser);
  return true;
}

bool getRetypeArgs(ActionParser *parser) {
  PatternAction *action = parser->action;
  action->command = kActionRetype;
  action->fromKind = kEntityOperand;
  action->toKind = kEntityClass;
  // Steps over the six letters of RETYPE.
  parser->position += 6;
  skipSpace(parser);
  if (at(*parser) != '[') return refuse(parser, 146);
  if (!parseOperandNumber(parser, 145, &action->fromOperand)) return false;
  skipSpace(parser);
  char c = at(*parser);
  // The class must be a printable character other than a blank, which skipSpace has passed; the
  // end of the line, being below 32, is refused here too.
  if (c < 32 || c > 126) return refuse(parser, 146);
  char after = parser->text[parser->position + 1];
  // The class is a single character, so "[1] AB" is refused.
  if (after != '\0' && after != ' ' && after != '\t') return refuse(parser, 146);
  action->newClass = c == '+' ? kUnknownWord : c;
  ++parser->position;
  // Cuts the comment off in the line itself, since parseRetypeValue knows only the terminator as
  // the end. This comes after the class is read, so a semicolon can itself be the class.
  char *comment = std::strchr(parser->text + parser->position, ';');
  if (comment != nullptr) *comment = '\0';
  if (!parseRetypeValue(parser)) return false;
  referencesEndOfLine(parser);
  return true;
}

// The caller supplies the message for running out of memory, and must stop on null, as the file
// has then been refused.
PatternAction *newAction(PatternFile *file, PatternAction **list, int noMemory) {
  PatternAction *action = appendAction(list);
  if (action == nullptr) patternFileError(file, noMemory);
  return action;
}

}  // namespace vorn
