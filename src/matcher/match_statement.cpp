// The MATCH and RMATCH statements: the comparison types with the operands
// each asks for, the checks of a definition, and its weights.
#include <cmath>
#include <cstring>

#include "frame/text.h"
#include "matchkey/matchkey.h"
#include "matcher/rules_loader.h"

namespace vorn {
namespace {

// The range a type's parameters must fall in, tested by paramInRange. Rows with kNoRange take no
// parameters in the table below.
enum ParamRange : int8_t { kNoRange, kUncertRange, kNotNegative, kPercent };
// Which group of mode words a type accepts. kUnexaminedMode makes a statement carry a mode operand
// that checkMode never reads, so the definition keeps kModeNone.
enum ModeWords : int8_t { kNoMode, kLrModes, kIntervalModes, kUnexaminedMode };

// One row per type keyword. The checks and placesOf work from these columns, so a new type is
// mostly a new row, provided its counts fit the arrays of MatchStatement and MatchDefinition: 2
// keys, 4 variables, 2 parameters.
struct TypeLayout {
  const char *keyword;
  int16_t code;
  int8_t keys;             // match-key fields
  int8_t variables;
  int8_t params;           // parameters always given
  // The type accepts a second parameter as one operand beyond the minimum.
  bool optionalParam2;
  ParamRange range;
  ModeWords modes;
  bool element;            // may be the element type of ARRAY
  // May be used with RMATCH.
  bool reversible;
};

// In the order of the codes: a type operand is the first keyword it begins with.
constexpr TypeLayout kTypes[] = {
    {"CHAR", kChar, 1, 1, 0, false, kNoRange, kNoMode, true, true},
    {"LR_CHAR", kLrChar, 1, 2, 0, false, kNoRange, kLrModes, false, false},
    {"UNCERT", kUncert, 1, 1, 1, false, kUncertRange, kNoMode, true, true},
    {"LR_UNCERT", kLrUncert, 1, 2, 1, false, kUncertRange, kLrModes, false, false},
    {"DATE8", kDate8, 1, 1, 1, true, kNotNegative, kNoMode, true, true},
    {"DATE6", kDate6, 1, 1, 1, true, kNotNegative, kNoMode, true, true},
    {"NUM", kNum, 1, 1, 0, false, kNoRange, kNoMode, true, true},
    {"PRORAT", kProrat, 1, 1, 1, true, kNotNegative, kNoMode, true, true},
    {"TIME", kTime, 1, 1, 1, true, kNotNegative, kNoMode, true, true},
    {"DELTA", kDelta, 1, 1, 1, true, kPercent, kNoMode, true, true},
    {"ABS", kAbs, 1, 1, 1, true, kNotNegative, kNoMode, true, true},
    {"INTERVAL_NO", kIntervalNo, 1, 2, 0, false, kNoRange, kIntervalModes, false, false},
    {"INTERVAL_PAR", kIntervalPar, 1, 2, 0, false, kNoRange, kIntervalModes, false, false},
    {"D_INT", kDoubleInterval, 1, 4, 0, false, kNoRange, kIntervalModes, false, false},
    {"DOUBLE", kDoubleInterval, 1, 4, 0, false, kNoRange, kIntervalModes, false, false},
    {"ARRAY", kArray, 1, 1, 0, false, kNoRange, kNoMode, false, false},
    {"CNT", kCnt, 1, 1, 1, false, kNotNegative, kNoMode, true, true},
    {"DISTANCE", kDistance, 2, 2, 1, false, kNotNegative, kNoMode, false, false},
    {"PREFIX", kPrefix, 1, 1, 0, false, kNoRange, kNoMode, true, true},
    {"INT_TO_INT", kIntToInt, 2, 2, 0, false, kNoRange, kUnexaminedMode, false, true},
};

// With its terminator, a name of this length exactly fills kKeyNameSize.
constexpr int kMaxKeyNameLength = 2;
constexpr float kMaxUncertParam = 900.0f;
constexpr float kMaxPercent = 100.0f;
// Truncation of a weight tolerates this much error of binary arithmetic on
// probabilities written in decimal.
constexpr double kWeightSlack = 1e-9;

// The keyword has to be a prefix of the operand, not the reverse: DELTA_PERCENT finds DELTA, while
// DEL finds nothing. No keyword in the table is a prefix of another at present; a longer one that
// is must stand before the shorter. An empty operand gives null.
const TypeLayout *findType(const char *operand) {
  for (const TypeLayout &type : kTypes) {
    if (std::strncmp(operand, type.keyword, std::strlen(type.keyword)) == 0) return &type;
  }
  return nullptr;
}

struct ModeWord {
  const char *word;
  int16_t code;
  ModeWords words;
};

// Two groups share one table, and the codes are distinct across both, so modeName can search by
// code alone.
constexpr ModeWord kModeWords[] = {{"ZERO_VAL", kZeroVal, kIntervalModes},
                                   {"ZERO_NUL", kZeroNul, kIntervalModes},
                                   {"BASED_PREV", kBasedPrev, kLrModes},
                                   {"EITHER", kEither, kLrModes}};

// D_INT and DOUBLE share a code, so a definition written with DOUBLE is named D_INT here. An
// unknown code gives an empty text.
const char *typeKeyword(int16_t code) {
  for (const TypeLayout &type : kTypes) {
    if (type.code == code) return type.keyword;
  }
  return "";
}

// Matches by prefix like findType, but only among the words of the given group, so EITHER is
// refused for an interval type. On failure *mode is left as it was.
bool findMode(const char *operand, ModeWords words, int16_t *mode) {
  for (const ModeWord &candidate : kModeWords) {
    if (candidate.words == words && std::strncmp(operand, candidate.word, std::strlen(candidate.word)) == 0) {
      *mode = candidate.code;
      return true;
    }
  }
  return false;
}

// Where the operands of a statement stand, by its layout.
struct OperandPlaces {
  // All places are indexes into the operands of the line, where 0 is the statement keyword and 1
  // the type.
  int keys;          // first match-key field name
  int itemCount;     // nAItems of ARRAY, or -1
  int variables;     // first variable name
  int m;
  int u;
  int params;        // first parameter
  int mode;          // or -1
  int minimum;       // tokens at least, with the keyword
};

// Derives each place from the one before it. MATCH CHAR has its key at 2, variable at 3, m at 4
// and u at 5, so the minimum is 6. ARRAY puts the element type at 2 and the item count after the
// key: with UNCERT the key is at 3, count at 4, variable at 5, m at 6, u at 7 and the parameter at
// 8, so the minimum is 9.
OperandPlaces placesOf(const TypeLayout &type, const TypeLayout &element) {
  OperandPlaces places;
  bool array = type.code == kArray;
  places.keys = array ? 3 : 2;
  places.itemCount = array ? places.keys + type.keys : -1;
  places.variables = places.keys + type.keys + (array ? 1 : 0);
  places.m = places.variables + type.variables;
  places.u = places.m + 1;
  places.params = places.u + 1;
  // The mode follows the parameters that are always given. No type with a mode also has an
  // optional second parameter, so the place is fixed.
  places.mode = type.modes == kNoMode ? -1 : places.params + element.params;
  places.minimum = places.params + element.params + (type.modes == kNoMode ? 0 : 1);
  return places;
}

// The weight in hundredths of a bit of a probability ratio, truncated toward zero.
int16_t weightOf(double ratio) {
  double bits = 100.0 * std::log2(ratio);
  // Pushes the value away from zero before truncation. A ratio meant to be 8 may compute as
  // 299.9999999999 and would otherwise lose a whole unit; with the slack it gives 300.
  bits += bits < 0 ? -kWeightSlack : kWeightSlack;
  double truncated = std::trunc(bits);
  // The limits are applied before the cast, because converting a double outside the range of
  // int16_t is undefined.
  if (truncated > INT16_MAX) return INT16_MAX;
  if (truncated < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(truncated);
}

// What the checks have gathered from one line. Nothing goes into the rules until all checks have
// passed, so a refused statement leaves no half-built definition behind.
struct MatchStatement {
  const TypeLayout *type;
  const TypeLayout *element;   // the element type of ARRAY, else the type itself
  OperandPlaces places;
  int16_t keyOffset[2];
  int16_t keyLength[2];
  // Of the first match-key field only.
  char keyMissingType;
  // From 1 to kMaxItems for ARRAY, 0 for other types.
  int16_t itemCount;
  // Indexes into the variables of the rules, filled for as many as the type compares.
  int16_t variables[4];
  double m;
  double u;
  float params[2];
  int16_t paramCount;
  int16_t mode;
};

const char *operand(const RulesLoad &load, int index) { return load.line.operands[index]; }

// Has to run first: the places of all other operands depend on the type and, for ARRAY, on the
// element type.
bool checkType(RulesLoad &load, bool reverse, MatchStatement *statement) {
  // The operand count is not checked yet, since the minimum depends on the type, so a line with
  // the keyword alone is treated as having an empty type.
  const char *typeOperand = load.line.count > 1 ? operand(load, 1) : "";
  statement->type = findType(typeOperand);
  if (statement->type == nullptr) {
    reportProblem(load, "Invalid MATCH variable type [%s]", typeOperand);
    return false;
  }
  statement->element = statement->type;
  // If the element type is absent, element stays ARRAY itself. The minimum then comes to 8
  // operands, and checkOperandCount refuses the line.
  if (statement->type->code == kArray && load.line.count > 2) {
    statement->element = findType(operand(load, 2));
    if (statement->element == nullptr || !statement->element->element) {
      reportProblem(load, "Invalid ARRAY MATCH variable type [%s]", operand(load, 2));
      return false;
    }
  }
  // The outer type decides, so RMATCH with ARRAY is refused whatever its elements are.
  if (reverse && !statement->type->reversible) {
    reportProblem(load, "Invalid RMATCH (REVERSE MATCH) variable type [%s]", typeOperand);
    return false;
  }
  return true;
}

// The later checks read operands by place without testing the count again, so this one must come
// before them.
bool checkOperandCount(RulesLoad &load, const MatchStatement &statement) {
  if (load.line.count >= statement.places.minimum) return true;
  reportProblem(load, "%d Operands are required for MATCH statement", statement.places.minimum);
  return false;
}

// Resolves the match-key names to offsets and lengths through the case dictionary. The names are
// measured in a loop of their own, so an overlong second name is reported before any lookup is
// made.
bool checkKeys(RulesLoad &load, MatchStatement *statement) {
  int keys = statement->type->keys;
  for (int k = 0; k < keys; ++k) {
    if (std::strlen(operand(load, statement->places.keys + k)) > kMaxKeyNameLength) {
      reportProblem(load, "Field abbreviation longer than maximum");
      return false;
    }
  }
  for (int k = 0; k < keys; ++k) {
    char typePair[2];
    char missingType = ' ';
    int32_t code = mkAttrib(load.context, load.rules->dictName, operand(load, statement->places.keys + k), typePair,
                            &statement->keyOffset[k], &statement->keyLength[k], &missingType);
    if (code != 0) {
      reportProblem(load, k == 0 ? "Match key field undefined" : "Match key field (2) undefined");
      return false;
    }
    if (k == 0) statement->keyMissingType = missingType;
  }
  return true;
}

bool checkItemCount(RulesLoad &load, MatchStatement *statement) {
  // A place of -1 means the type is not ARRAY and has no item count.
  if (statement->places.itemCount < 0) return true;
  const char *items = operand(load, statement->places.itemCount);
  if (!isNumericOperand(items)) {
    reportProblem(load, "nAItems must be numeric [%s]", items);
    return false;
  }
  int32_t count = operandInteger(items);
  // The lower limit also protects the division by the item count in fillArrayPart; the test is
  // made on 32 bits, before the value is narrowed.
  if (count < 1 || count > kMaxItems) {
    reportProblem(load, "nAItems must be between 1 and %d", kMaxItems);
    return false;
  }
  statement->itemCount = static_cast<int16_t>(count);
  return true;
}

// Turns names into variable indexes. checkArrayUse and checkNewPair use these as subscripts, so
// they must run after it.
bool checkVariables(RulesLoad &load, MatchStatement *statement) {
  for (int v = 0; v < statement->type->variables; ++v) {
    statement->variables[v] = findVariable(*load.rules, operand(load, statement->places.variables + v));
    if (statement->variables[v] == kNoVariable) {
      reportProblem(load, "Candidate field name (%d) undefined", v + 1);
      return false;
    }
  }
  return true;
}

// A variable may be variable 1 of several definitions, each with another
// match-key field: the same pair compared twice would count its evidence twice.
bool checkNewPair(RulesLoad &load, const MatchStatement &statement) {
  const MatchVariable &variable = load.rules->variables[statement.variables[0]];
  for (const MatchDefinition *earlier = variable.definition; earlier != nullptr; earlier = earlier->next) {
    // Fields are compared by position and length, not by name. The comparison type plays no part,
    // so a CHAR and an UNCERT definition of the same pair also clash.
    if (earlier->keyOffset == statement.keyOffset[0] && earlier->keyLength == statement.keyLength[0]) {
      reportProblem(load, "Match key field %s is already compared with %s on line %d",
                    operand(load, statement.places.keys), variable.name, earlier->line);
      return false;
    }
  }
  // Tested before buildDefinition, which takes the next slot without looking at the limit.
  if (load.rules->definitionCount == kMaxDefinitions) {
    reportProblem(load, "Maximum number of MATCH statements exceeded");
    return false;
  }
  return true;
}

bool checkProbabilities(RulesLoad &load, MatchStatement *statement) {
  const char *m = operand(load, statement->places.m);
  const char *u = operand(load, statement->places.u);
  if (!isNumericOperand(m)) {
    reportProblem(load, "Invalid character in MPROB [%s]", m);
    return false;
  }
  if (!isNumericOperand(u)) {
    reportProblem(load, "Invalid character in UPROB [%s]", u);
    return false;
  }
  statement->m = operandFraction(m);
  statement->u = operandFraction(u);
  // The limits themselves are excluded: with 0 or 1 a ratio in buildDefinition could become a
  // division by zero or the logarithm of zero.
  if (!(statement->m > 0 && statement->m < 1 && statement->u > 0 && statement->u < 1)) {
    reportProblem(load, "MATCH probabilities must be between 0 and 1");
    return false;
  }
  // With u no greater than m, agreement cannot count against a pair nor disagreement for it. Equal
  // values are accepted and give two weights of 0.
  if (statement->u > statement->m) {
    reportProblem(load, "UPROB greater than MPROB");
    return false;
  }
  return true;
}

// Both ends of a range are included, so 0 passes in each of them and 900 passes for UNCERT.
bool paramInRange(RulesLoad &load, ParamRange range, float param) {
  switch (range) {
    case kPercent:
      if (param >= 0 && param <= kMaxPercent) return true;
      reportProblem(load, "PARAM must be beween 0 and 100 percent for DELTA_PERCENT fields");
      return false;
    case kNotNegative:
      if (param >= 0) return true;
      reportProblem(load, "PARAM must be greater than 0");
      return false;
    case kUncertRange:
      if (param >= 0 && param <= kMaxUncertParam) return true;
      reportProblem(load, "PARAM must be between 0 and 900 for UNCERT fields");
      return false;
    default: return true;
  }
}

// Works from the element's layout, so the parameters of an ARRAY statement are those of its item
// comparison. Parameters not given stay 0 from the initialization in readMatch.
bool checkParams(RulesLoad &load, MatchStatement *statement) {
  const TypeLayout &element = *statement->element;
  // DATE8 needs 7 operands with its one parameter; an eighth is read as the second parameter.
  bool second = element.optionalParam2 && load.line.count == statement->places.minimum + 1;
  statement->paramCount = static_cast<int16_t>(element.params + (second ? 1 : 0));
  for (int p = 0; p < statement->paramCount; ++p) {
    statement->params[p] = static_cast<float>(operandFraction(operand(load, statement->places.params + p)));
    if (!paramInRange(load, element.range, statement->params[p])) return false;
  }
  return true;
}

bool checkMode(RulesLoad &load, MatchStatement *statement) {
  statement->mode = kModeNone;
  ModeWords words = statement->type->modes;
  // Covers types without a mode and INT_TO_INT, whose mode operand is required but not
  // interpreted.
  if (words != kLrModes && words != kIntervalModes) return true;
  if (findMode(operand(load, statement->places.mode), words, &statement->mode)) return true;
  reportProblem(load, words == kLrModes ? "MODE must be BASED_PREV or EITHER for LR fields"
                                        : "MODE must be ZERO_VAL or ZERO_NUL for INTERVAL fields");
  return false;
}

// The type ARRAY and a variable declared as an array must go together. Only variable 1 is
// examined, the one a definition is attached to.
bool checkArrayUse(RulesLoad &load, const MatchStatement &statement) {
  const char *name = operand(load, statement.places.variables);
  bool isArray = load.rules->variables[statement.variables[0]].isArray != 0;
  if (statement.type->code == kArray && !isArray) {
    reportProblem(load, "[B] Variable [%s] for ARRAY MATCH is NOT defined as an ARRAY in dict", name);
    return false;
  }
  if (statement.type->code != kArray && isArray) {
    reportProblem(load, "[B] Variable [%s] is an ARRAY variable in dictionary", name);
    reportProblem(load, "Cannot be used with match type other than ARRAY");
    return false;
  }
  return true;
}

// Adds the fields that only ARRAY uses. The item table is shared with the variable, not copied, so
// it must live as long as the definition; both are inside the rules handle.
void fillArrayPart(const VORN_MatchRules &rules, const MatchStatement &statement, MatchDefinition *definition) {
  const MatchVariable &variable = rules.variables[statement.variables[0]];
  definition->elementType = statement.element->code;
  definition->arrayNumber = variable.arrayNumber;
  definition->keyItemCount = statement.itemCount;
  definition->candidateItemCount = variable.itemCount;
  definition->items = variable.items;
  definition->countVariable = variable.countVariable;
  definition->countMissingType = ' ';
  if (variable.countVariable != kNoVariable) {
    const MatchVariable &count = rules.variables[variable.countVariable];
    definition->countPlace = FieldPlace{count.begin, count.length};
    definition->countMissingType = count.missingType;
  }
  // The key field holds its items side by side: a length of 10 with 5 items gives 2 characters
  // each. The division drops a remainder.
  definition->keyItemLength = static_cast<int16_t>(statement.keyLength[0] / statement.itemCount);
}

// Puts definition last among the definitions of its variable 1.
void attachDefinition(MatchVariable &variable, MatchDefinition *definition) {
  // Holds the address of the link to fill, so the first definition of a variable needs no special
  // case. The new definition's own link must already be null, as it is in the zeroed handle.
  MatchDefinition **end = &variable.definition;
  while (*end != nullptr) end = &(*end)->next;
  *end = definition;
}

// Cannot refuse anything, so it may run only after all checks have passed. The weight for missing
// values is not set here but by finishLoad.
void buildDefinition(RulesLoad &load, bool reverse, const MatchStatement &statement) {
  VORN_MatchRules &rules = *load.rules;
  MatchDefinition &definition = rules.definitions[rules.definitionCount++];
  definition.line = load.lineNumber;
  definition.type = statement.type->code;
  definition.mode = statement.mode;
  definition.reverse = reverse ? 1 : 0;
  definition.keyOffset = statement.keyOffset[0];
  definition.keyLength = statement.keyLength[0];
  definition.keyOffset2 = statement.keyOffset[1];
  definition.keyLength2 = statement.keyLength[1];
  definition.keyMissingType = statement.keyMissingType;
  definition.keyCount = statement.type->keys;
  for (int k = 0; k < statement.type->keys; ++k) {
    copyText(definition.keyNames[k], kKeyNameSize, operand(load, statement.places.keys + k));
  }
  definition.variableCount = statement.type->variables;
  for (int v = 0; v < statement.type->variables; ++v) {
    const MatchVariable &variable = rules.variables[statement.variables[v]];
    definition.variableNumbers[v] = statement.variables[v];
    // The place is copied, so the definition keeps the one its variable had when the statement was
    // read.
    definition.variables[v] = FieldPlace{variable.begin, variable.length};
  }
  definition.variableMissingType = rules.variables[statement.variables[0]].missingType;
  // For m 0.9 and u 0.2 the ratio 4.5 gives an agreement of 216, and 0.1 / 0.8 gives a
  // disagreement of -300.
  definition.agreement = weightOf(statement.m / statement.u);
  if (definition.agreement < 0) definition.agreement = 0;
  definition.disagreement = weightOf((1 - statement.m) / (1 - statement.u));
  if (definition.disagreement > 0) definition.disagreement = 0;
  // With weights of 216 and -300 this is -42; the division truncates toward zero. missingWeightOf
  // returns it unless missing values are neutral.
  definition.middle = static_cast<int16_t>((definition.agreement + definition.disagreement) / 2);
  definition.m = static_cast<float>(statement.m);
  definition.u = static_cast<float>(statement.u);
  definition.param1 = statement.params[0];
  definition.param2 = statement.params[1];
  definition.paramCount = statement.paramCount;
  // This covers exactly the types that compare more than one candidate variable.
  bool noFrequency = statement.type->modes != kNoMode || statement.type->code == kDistance;
  definition.frequency = noFrequency ? 'N' : 'Y';
  // Set explicitly because 0 would name the first variable. It must precede fillArrayPart, which
  // may replace it.
  definition.countVariable = kNoVariable;
  if (statement.type->code == kArray) fillArrayPart(rules, statement, &definition);
  attachDefinition(rules.variables[statement.variables[0]], &definition);
}

}  // namespace

// Each copy is given the room left after the one before, so the whole text stays within
// kMaxNameLength and its terminator.
void typeName(const MatchDefinition &definition, char *type) {
  constexpr size_t kSize = kMaxNameLength + 1;
  size_t length = copyText(type, kSize, typeKeyword(definition.type));
  if (definition.type != kArray) return;
  length += copyText(type + length, kSize - length, " ");
  copyText(type + length, kSize - length, typeKeyword(definition.elementType));
}

// kModeNone is in no row, so a definition without a mode gives the empty text.
const char *modeName(const MatchDefinition &definition) {
  for (const ModeWord &word : kModeWords) {
    if (word.code == definition.mode) return word.word;
  }
  return "";
}

void readMatch(RulesLoad &load, bool reverse) {
  // The empty braces zero all members, which later steps rely on for absent parameters, a missing
  // second key field and the item count.
  MatchStatement statement{};
  if (!checkType(load, reverse, &statement)) return;
  statement.places = placesOf(*statement.type, *statement.element);
  // The checks stop at the first failure, so later ones may rely on what earlier ones stored.
  // Their order matters: the operand count before any operand is read, and the variables before
  // the array and pair checks.
  if (!checkOperandCount(load, statement) || !checkKeys(load, &statement) || !checkItemCount(load, &statement) ||
      !checkVariables(load, &statement) || !checkProbabilities(load, &statement) ||
      !checkParams(load, &statement) || !checkMode(load, &statement) || !checkArrayUse(load, statement) ||
      !checkNewPair(load, statement)) {
    return;
  }
  buildDefinition(load, reverse, statement);
}

}  // namespace vorn
