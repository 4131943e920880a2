// The statements that describe the candidate record and the rules' own
// settings: VAR, ARRAY_SEP, ARRAY_ITEM, ARRAY_ADJ, VARTYPE, MISSING_WEIGHT
// and CUTOFF.
#include <cstring>

#include "frame/text.h"
#include "matcher/rules_loader.h"

namespace vorn {
namespace {

// Turns the operands of one rules-file statement into entries of the load's VORN_MatchRules. Each
// reader first checks the operand count and contents, and a failed check goes through
// reportProblem, which marks the load as failed, while the rules stay as they were. VAR, ARRAY_SEP
// and ARRAY_ADJ append to the variable table through addVariable, the arrays by way of addArray,
// while ARRAY_ITEM completes the variable added last. Order in the file therefore matters: a count
// variable must be defined before its array, and a MATCH must come before the VARTYPE that changes
// it.
constexpr int32_t kLastColumn = 32767;

char upperMissingType(char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// The test for '\0' is needed because strchr also finds the terminator of its string, so an empty
// operand would pass as a missing type. Lower case is accepted here, and addVariable stores the
// upper-case form.
bool isMissingType(char c) { return c != '\0' && std::strchr("SZNX9", upperMissingType(c)) != nullptr; }

// Columns from 1; a field must lie within the longest record.
bool checkPlace(RulesLoad &load, int32_t column, int64_t span) {
  if (column == 0) {
    reportProblem(load, "Column number zero not valid");
    return false;
  }
  // The sum is the last column the field covers: column 32767 with length 1 gives 32767 and
  // passes, with length 2 it gives 32768 and is refused. The span is 64 bits wide so that an
  // array's length times its item count cannot wrap round before this test. Passing it also lets
  // the callers narrow offsets to int16_t.
  if (column - 1 + span > kLastColumn) {
    reportProblem(load, "Field extends beyond column %d", kLastColumn);
    return false;
  }
  return true;
}

// Keeps item numbers inside the fixed tables of kMaxItems entries that addArray and the item loops
// fill. Zero passes here; readArraySep refuses it separately.
bool checkItemCount(RulesLoad &load, int32_t items) {
  if (items > kMaxItems) {
    reportProblem(load, "Number of items exceeds maximum of %d", kMaxItems);
    return false;
  }
  return true;
}

// The count variable of an array: kNoVariable when the statement names
// none, -2 after a problem.
constexpr int16_t kBadCountVariable = -2;

// Looks up the optional last operand of an array statement and returns the variable's index. The
// caller runs this before addArray, so an array cannot name itself as its count variable. A
// problem is reported here, and the separate return value lets the caller stop without a second
// message.
int16_t readCountVariable(RulesLoad &load, int operand, const char *statement, bool limitLength) {
  if (load.line.count <= operand) return kNoVariable;
  const char *name = load.line.operands[operand];
  if (limitLength && std::strlen(name) >= kMaxNameLength) {
    reportProblem(load, "ARRAY COUNT variable name for %s longer than maximum length", statement);
    return kBadCountVariable;
  }
  if (!isAlphaChar(name[0])) {
    reportProblem(load, "ARRAY COUNT variable name for %s must begin with an alphabetic char", statement);
    return kBadCountVariable;
  }
  int16_t number = findVariable(*load.rules, name);
  if (number == kNoVariable) {
    reportProblem(load, "ARRAY COUNT variable not defined for ARRAY");
    return kBadCountVariable;
  }
  return number;
}

// Together with the search in findVariable this keeps names unique regardless of case: after a
// variable AGE, a statement that defines age is refused.
bool checkNewName(RulesLoad &load, const char *name) {
  if (findVariable(*load.rules, name) != kNoVariable) {
    reportProblem(load, "Field has been previously defined");
    return false;
  }
  return true;
}

// Takes the next free entry of the table, or returns null after reporting that the table is full.
// The place in the record is left to the caller, since an ARRAY_SEP statement does not know it
// yet. An arrayNumber of -1 marks a plain variable until addArray overwrites it.
MatchVariable *addVariable(RulesLoad &load, const char *name, char missingType) {
  VORN_MatchRules &rules = *load.rules;
  if (rules.variableCount == kMaxVariables) {
    reportProblem(load, "Maximum number of variables exceeded");
    return nullptr;
  }
  MatchVariable &variable = rules.variables[rules.variableCount++];
  copyText(variable.name, sizeof variable.name, name);
  variable.missingType = upperMissingType(missingType);
  variable.countVariable = kNoVariable;
  variable.arrayNumber = -1;
  return &variable;
}

// Adds a variable and attaches its item table. If the variable table is full, nothing is changed
// and no array number is used up.
MatchVariable *addArray(RulesLoad &load, const char *name, char missingType, int16_t items,
                        int16_t countVariable) {
  VORN_MatchRules &rules = *load.rules;
  MatchVariable *variable = addVariable(load, name, missingType);
  if (variable == nullptr) return nullptr;
  // Item tables run parallel to the variables, so the index is that of the entry addVariable has
  // just counted.
  ItemTable &table = rules.itemTables[rules.variableCount - 1];
  // Offset 0 is a real place, the first column, so unplaced items need the marker kNotPlaced. An
  // item that no ARRAY_ITEM statement describes keeps it.
  for (int i = 0; i < kMaxItems; ++i) table.candidateBegin[i] = kNotPlaced;
  variable->items = &table;
  variable->isArray = 1;
  variable->itemCount = items;
  variable->countVariable = countVariable;
  variable->arrayNumber = rules.arrayCount++;
  return variable;
}

}  // namespace

// Searches from the front and returns the index into rules.variables, which other entries store as
// a variable's number. The order of the table must therefore not change once numbers have been
// handed out.
int16_t findVariable(const VORN_MatchRules &rules, const char *name) {
  for (int16_t i = 0; i < rules.variableCount; ++i) {
    if (strCmpNoCase(rules.variables[i].name, name) == 0) return i;
  }
  return kNoVariable;
}

void readVar(RulesLoad &load) {
  const OperandLine &line = load.line;
  // The count includes operands[0], so five means four operands after it: name, first column,
  // length and missing type.
  if (line.count != 5) return reportProblem(load, "Invalid number of operands for VAR");
  const char *name = line.operands[1];
  if (!isAlphaChar(name[0])) return reportProblem(load, "Field name for VAR must begin with an alphabetic char");
  if (!isNumericOperand(line.operands[2])) return reportProblem(load, "Begining column for VAR must be numeric");
  if (!isNumericOperand(line.operands[3])) return reportProblem(load, "Field length for VAR must be numeric");
  if (!isMissingType(line.operands[4][0])) return reportProblem(load, "Missing value must be S, Z, N, X or 9");
  if (!checkNewName(load, name)) return;
  int32_t column = operandInteger(line.operands[2]);
  int32_t length = operandInteger(line.operands[3]);
  if (!checkPlace(load, column, length)) return;
  MatchVariable *variable = addVariable(load, name, line.operands[4][0]);
  if (variable == nullptr) return;
  // The statement counts columns from 1 and the rules store offsets from 0, so column 1 becomes 0.
  // checkPlace has already refused column 0, which would give -1 here.
  variable->begin = static_cast<int16_t>(column - 1);
  variable->length = static_cast<int16_t>(length);
}

// Declares an array whose items lie at separate places. Only the name, the item count, the missing
// type and the optional count variable are known now; the ARRAY_ITEM statements that follow supply
// the columns and lengths.
void readArraySep(RulesLoad &load) {
  const OperandLine &line = load.line;
  if (line.count != 4 && line.count != 5) return reportProblem(load, "Invalid number of operands for ARRAY_SEP");
  const char *name = line.operands[1];
  if (!isAlphaChar(name[0])) {
    return reportProblem(load, "Variable name for ARRAY_SEP must begin with an alphabetic char");
  }
  if (!isNumericOperand(line.operands[2])) return reportProblem(load, "Number items for ARRAY_SEP must be numeric");
  const char *missing = line.operands[3];
  if (missing[1] != '\0') return reportProblem(load, "Single character missing value type required");
  if (!isMissingType(missing[0])) return reportProblem(load, "Missing value must be S, Z, N, X or 9");
  if (!checkNewName(load, name)) return;
  int16_t countVariable = readCountVariable(load, 4, "ARRAY_SEP", false);
  if (countVariable == kBadCountVariable) return;
  int32_t items = operandInteger(line.operands[2]);
  if (items == 0) return reportProblem(load, "Number items zero not valid");
  if (!checkItemCount(load, items)) return;
  addArray(load, name, missing[0], static_cast<int16_t>(items), countVariable);
}

// Places one item of the array declared last. The statement carries no array name, so it applies
// to the newest entry of the variable table, and a new variable in between would redirect it.
void readArrayItem(RulesLoad &load) {
  const OperandLine &line = load.line;
  if (line.count != 4) return reportProblem(load, "Invalid number of operands for ARRAY_ITEM");
  if (!isNumericOperand(line.operands[1])) return reportProblem(load, "Item number for ARRAY_ITEM must be numeric");
  if (!isNumericOperand(line.operands[2])) {
    return reportProblem(load, "Begining column for ARRAY_ITEM must be numeric");
  }
  if (!isNumericOperand(line.operands[3])) return reportProblem(load, "Field length for ARRAY_ITEM must be numeric");
  int32_t item = operandInteger(line.operands[1]);
  int32_t column = operandInteger(line.operands[2]);
  int32_t length = operandInteger(line.operands[3]);
  VORN_MatchRules &rules = *load.rules;
  MatchVariable *variable = rules.variableCount > 0 ? &rules.variables[rules.variableCount - 1] : nullptr;
  if (item == 0) return reportProblem(load, "Item number zero not valid");
  // Item numbers run from 1 to the declared count. This bound and the test for zero before it keep
  // the index item - 1 inside the item table.
  if (variable == nullptr || item > variable->itemCount) {
    return reportProblem(load, "Item number greater than declared number on ARRAY_SEP");
  }
  if (column == 0) return reportProblem(load, "Column number zero not valid");
  // Only item 1 has to follow the ARRAY_SEP line directly. Later items may come in any order, and
  // a repeated number replaces the earlier place.
  if (item == 1 && !load.afterArraySep) return reportProblem(load, "ARRAY_ITEM line not preceeded by ARRAY_SEP line");
  if (!checkPlace(load, column, length)) return;
  variable->items->candidateBegin[item - 1] = static_cast<int16_t>(column - 1);
  variable->items->candidateLength[item - 1] = static_cast<int16_t>(length);
  // Item 1 also gives the variable itself its place, the same rule that readArrayAdj follows, so
  // begin and length describe the first item for both kinds of array.
  if (item == 1) {
    variable->begin = static_cast<int16_t>(column - 1);
    variable->length = static_cast<int16_t>(length);
  }
}

// Declares an array whose items lie side by side with equal length, so a single statement fixes
// every place and no ARRAY_ITEM lines are needed.
void readArrayAdj(RulesLoad &load) {
  const OperandLine &line = load.line;
  if (line.count != 6 && line.count != 7) return reportProblem(load, "Invalid number of operands for ARRAY_ADJ");
  const char *name = line.operands[1];
  if (!isAlphaChar(name[0])) {
    return reportProblem(load, "Field name for ARRAY_ADJ must begin with an alphabetic char");
  }
  if (!isNumericOperand(line.operands[2])) return reportProblem(load, "Begining column for ARRAY_ADJ must be numeric");
  if (!isNumericOperand(line.operands[3])) return reportProblem(load, "Field length for ARRAY_ADJ must be numeric");
  if (!isNumericOperand(line.operands[4])) {
    return reportProblem(load, "Number of items for ARRAY_ADJ must be numeric");
  }
  if (!isMissingType(line.operands[5][0])) return reportProblem(load, "Missing value must be S, Z, N, X or 9");
  if (!checkNewName(load, name)) return;
  int16_t countVariable = readCountVariable(load, 6, "ARRAY_ADJ", true);
  if (countVariable == kBadCountVariable) return;
  int32_t column = operandInteger(line.operands[2]);
  int32_t length = operandInteger(line.operands[3]);
  int32_t items = operandInteger(line.operands[4]);
  // The whole array must fit in the record, not just its first item. With a count of 0 the span
  // would be 0, so at least one item's length is tested.
  if (!checkItemCount(load, items) || !checkPlace(load, column, int64_t{length} * (items > 1 ? items : 1))) return;
  MatchVariable *variable =
      addArray(load, name, line.operands[5][0], static_cast<int16_t>(items), countVariable);
  if (variable == nullptr) return;
  variable->begin = static_cast<int16_t>(column - 1);
  variable->length = static_cast<int16_t>(length);
  for (int32_t i = 0; i < items; ++i) {
    // Column 11, length 5 and 3 items give the offsets 10, 15 and 20. The check above bounds the
    // end of the last item, so each offset fits in int16_t.
    variable->items->candidateBegin[i] = static_cast<int16_t>(column - 1 + i * length);
    variable->items->candidateLength[i] = static_cast<int16_t>(length);
  }
}

void readVarType(RulesLoad &load) {
  const OperandLine &line = load.line;
  if (line.count != 3) return reportProblem(load, "Invalid number of operands for VARTYPE");
  if (!isAlphaChar(line.operands[1][0])) {
    return reportProblem(load, "Field name for VARTYPE must begin with an alphabetic char");
  }
  if (strCmpNoCase(line.operands[2], "NOFREQ") != 0) return reportProblem(load, "VARTYPE must be NOFREQ");
  int16_t number = findVariable(*load.rules, line.operands[1]);
  if (number == kNoVariable) return reportProblem(load, "Field must be previously defined for VARTYPE");
  MatchDefinition *definition = load.rules->variables[number].definition;
  if (definition == nullptr) return reportProblem(load, "Field must have a MATCH before VARTYPE");
  // Marks each definition linked to the variable at this moment. The reader leaves no setting on
  // the variable itself, which is why it insists on an earlier MATCH.
  for (; definition != nullptr; definition = definition->next) definition->frequency = 'N';
}

// May succeed once per load. The line number of the accepted statement doubles as the flag, with 0
// meaning none yet; a statement with a wrong operand does not set it.
void readMissingWeight(RulesLoad &load) {
  const OperandLine &line = load.line;
  if (line.count != 2) return reportProblem(load, "Invalid number of operands for MISSING_WEIGHT");
  int16_t weight;
  if (strCmpNoCase(line.operands[1], "HALF") == 0) {
    weight = kMissingHalf;
  } else if (strCmpNoCase(line.operands[1], "NEUTRAL") == 0) {
    weight = kMissingNeutral;
  } else {
    return reportProblem(load, "MISSING_WEIGHT must be HALF or NEUTRAL");
  }
  if (load.missingWeightLine != 0) {
    return reportProblem(load, "MISSING_WEIGHT already given on line %d", load.missingWeightLine);
  }
  load.missingWeightLine = load.lineNumber;
  load.rules->missingWeight = weight;
}

void readCutoff(RulesLoad &load) {
  const OperandLine &line = load.line;
  if (line.count != 2) return reportProblem(load, "Incorrect number of operands for CUTOFF statement");
  if (!isNumericOperand(line.operands[1])) return reportProblem(load, "Non-negative weight expected");
  // A later CUTOFF replaces the value of an earlier one, unlike MISSING_WEIGHT, which refuses a
  // second statement.
  load.rules->cutoff = static_cast<float>(operandFraction(line.operands[1]));
}

}  // namespace vorn
