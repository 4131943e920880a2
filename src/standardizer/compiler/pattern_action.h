// A compiled action line: what it copies, converts or retypes, from which
// entity to which.  The actions of one pattern, and the post actions of a
// process, form a doubly linked list that ends with an empty record.
#ifndef VORN_STANDARDIZER_COMPILER_PATTERN_ACTION_H
#define VORN_STANDARDIZER_COMPILER_PATTERN_ACTION_H

#include <cstdint>

#include "standardizer/compiler/pattern.h"
#include "matchkey/matchkey.h"
#include "tables/table.h"

namespace vorn {

// Action codes (command).
enum ActionCode : int16_t {
  kActionNone = 0,  // the empty record that ends a list
  kActionMove = 1,
  kActionExit = 2,
  kActionCopy = 3,
  kActionCopyA = 4,
  kActionCopyC = 5,
  kActionCopyS = 6,
  kActionConcat = 7,
  kActionConcatA = 8,
  kActionPrefix = 9,
  kActionPrefixA = 10,
  kActionRetype = 11,
  kActionConvert = 12,
  kActionConvertP = 13,
  kActionConvertS = 14,
  kActionSoundex = 100,
  kActionRSoundex = 101,
  kActionReturn = 196,
  kActionCall = 285,
};

// Kinds of the source and target entities (fromKind, toKind).
enum EntityKind : int32_t {
  kEntityOperand = 0,         // [n], source only
  kEntityField = 1,           // {XY}
  kEntityFormattedField = 2,  // {process name}, source only
  kEntityConvertFile = 4,     // @file, target only
  kEntityLiteral = 5,         // "text"
  kEntityUserVar = 6,         // name
  kEntityClass = 7,           // RETYPE target
};

// convertMode of CONVERT, CONVERT_P and CONVERT_S on a pattern operand.
constexpr int16_t kConvertTokens = 0;  // TKN
constexpr int16_t kConvertTemp = 1;    // TEMP

constexpr int kActionLiteralMax = 127;  // characters of a source or target literal
constexpr int kUserVarNameSize = 20;

struct PatternAction {
  char *value;        // RETYPE: new token value (literal)
  char *abbrevValue;  // RETYPE: new abbreviation (literal)
  int16_t command;
  int16_t convertMode;
  int32_t fromKind;
  int32_t toKind;
  int32_t fromNumber;  // kUnsetNumber
  char *fromLiteral;
  int16_t fromOperand;  // 0-based
  char fromField[4];
  KeptField fromFieldFound;          // fromField in the process's dictionary, once found
  int16_t fromProcess;               // formatted field of that process
  char fromVar[kUserVarNameSize];    // RETYPE: the variable giving the value
  char abbrevVar[kUserVarNameSize];  // RETYPE: the variable giving the abbreviation
  int32_t toNumber;                  // kUnsetNumber
  char *userCharValue;               // target literal
  void *toFile;                      // convert file of a kEntityConvertFile target
  char *fileName;                    // its name, also the convert table's name in the registry
  KeptTable convertTable;            // that table, once a conversion has found it loaded
  char toField[6];
  KeptField toFieldFound;            // toField, once found
  char newClass;   // RETYPE: the new class; CONVERT TKN: first class
  char newClass2;  // CONVERT TKN: second class
  char toVar[kUserVarNameSize];
  Range fromRange;    // 0 in both: none
  Range abbrevRange;  // RETYPE: range of the abbreviation variable
  PatternAction *next;
  PatternAction *previous;
};

using PostAction = PatternAction;

}  // namespace vorn

#endif
