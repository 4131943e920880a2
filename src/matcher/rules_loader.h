// The state of one rules-file load, shared by the statement readers.
#ifndef VORN_MATCHER_RULES_LOADER_H
#define VORN_MATCHER_RULES_LOADER_H

#include <cstdint>

#include "matcher/operands.h"
#include "matcher/rules.h"
#include "vorn/matchkey.h"

namespace vorn {

struct RulesLoad {
  VORN_MatchRules *rules;
  VORN_MatchKeyContext *context;
  const char *text;            // the line as read
  int32_t lineNumber;
  OperandLine line;
  bool failed;
  bool afterArraySep;          // the line before this one was an ARRAY_SEP statement
  int32_t missingWeightLine;   // of the MISSING_WEIGHT statement, 0 before it
};

// Writes a problem of the current line to the message file and the
// console, and marks the load as failed.
void reportProblem(RulesLoad &load, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The number of the variable called name (any case), or kNoVariable.
int16_t findVariable(const VORN_MatchRules &rules, const char *name);

// One reader per statement; the line's operands are in load.line.
void readVar(RulesLoad &load);
void readArraySep(RulesLoad &load);
void readArrayItem(RulesLoad &load);
void readArrayAdj(RulesLoad &load);
void readVarType(RulesLoad &load);
void readMissingWeight(RulesLoad &load);
void readCutoff(RulesLoad &load);
void readMatch(RulesLoad &load, bool reverse);

}  // namespace vorn

#endif
