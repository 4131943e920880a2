// The compiled pattern program of a process: one instruction value and one
// fail address per address, the instruction numbers that the compiler
// emits and the pattern engine executes, and the subroutine tables.
#ifndef VORN_STANDARDIZER_COMPILER_PROGRAM_H
#define VORN_STANDARDIZER_COMPILER_PROGRAM_H

#include <cstdint>

namespace vorn {

constexpr int kMaxProcesses = 3;

enum Instruction : int16_t {
  kInsNone = 0,
  kInsExit = 2,
  kInsConvert = 12,
  kInsConvertPrefix = 13,
  kInsConvertSuffix = 14,

  // Pattern starts and headers.
  kInsFirstPattern = 100,
  kInsNextPattern = 101,
  kInsFixedFromStart = 110,
  kInsFixedFromEnd = 111,
  kInsFloating = 112,
  kInsFloatFromRight = 113,
  kInsPlainStart = 114,
  kInsLineFromStart = 115,
  kInsLineFromEnd = 116,

  // Operand matching.
  kInsClass = 120,
  kInsFloatClass = 121,
  kInsNegatedClass = 122,
  kInsFloatNegatedClass = 123,
  kInsUnknownWords = 124,
  kInsFloatUnknownWords = 125,
  kInsAnyToken = 126,
  kInsUniversalToClass = 127,
  kInsUniversalToEndOfLine = 128,
  kInsValueTest = 129,
  kInsCondition = 130,
  kInsMatchKeyField = 131,
  kInsConditionAlone = 132,
  kInsEndOfField = 133,
  kInsEndOfLine = 134,
  kInsCountStartPositive = 150,
  kInsCountStartNegative = 151,
  kInsCountEndPositive = 152,
  kInsCountEndNegative = 153,
  kInsNextOperand = 160,
  kInsFloatingRetry = 161,
  kInsFloatFromRightRetry = 162,
  kInsAdvance = 170,
  kInsRememberSecondClass = 180,
  kInsUniversalLast = 190,
  kInsCall = 195,
  kInsReturn = 196,
  kInsActions = 200,

  // Source instructions (fill the working string) and store instructions.
  kInsSourceClose = 210,  // COPY_C
  kInsVarFromClose = 211,
  kInsSourceAbbrevRange = 213,
  kInsSourceAbbrev = 214,
  kInsVarConcatAbbrev = 215,
  kInsVarPrefixAbbrev = 216,
  kInsVarCopyAbbrev = 217,
  kInsStoreField = 220,
  kInsFieldConcatAbbrev = 221,
  kInsFieldPrefixAbbrev = 222,
  kInsSourceLeadingDigits = 230,   // (n)
  kInsSourceTrailingDigits = 232,  // (-n)
  kInsSourceTrailingDigitsSpaced = 233,
  kInsSourceLeadingLetters = 234,   // (c)
  kInsSourceTrailingLetters = 236,  // (-c)
  kInsSourceTrailingLettersSpaced = 237,
  kInsSourceOperandRange = 238,
  kInsSourceOperand = 239,
  kInsSourceOperandSpaced = 240,  // COPY_S
  kInsVarConcatOperand = 241,
  kInsVarPrefixOperand = 242,
  kInsVarCopyOperand = 243,
  kInsFieldConcatOperand = 244,
  kInsFieldPrefixOperand = 245,
  kInsSourceVarRange = 246,
  kInsSourceVar = 247,
  kInsVarConcatVar = 248,
  kInsVarPrefixVar = 249,
  kInsVarCopyVar = 250,
  kInsSourceVarRangeForField = 251,
  kInsSourceVarForField = 252,
  kInsFieldConcatVar = 253,
  kInsFieldPrefixVar = 254,
  kInsEmptySourceVar = 255,  // MOVE from a user variable
  kInsVarConcatLiteral = 259,
  kInsVarPrefixLiteral = 260,
  kInsVarSetLiteral = 261,
  kInsFieldConcatLiteral = 262,
  kInsFieldPrefixLiteral = 263,
  kInsSourceLiteral = 264,
  kInsFieldFromFormattedField = 265,
  kInsCopyField = 266,
  kInsMoveField = 267,

  // RETYPE: plain (270 to 276) and MultiRetype (277 to 284).
  kInsRetypeClass = 270,
  kInsRetypeLiteral = 271,
  kInsRetypeLiteralAbbrevLiteral = 272,
  kInsRetypeLiteralAbbrevVar = 273,
  kInsRetypeVar = 274,
  kInsRetypeVarAbbrevLiteral = 275,
  kInsRetypeVarAbbrevVar = 276,
  kInsMultiRetypeVar = 277,
  kInsMultiRetypeVarAbbrevLiteral = 278,
  kInsMultiRetypeVarAbbrevVar = 279,
  kInsMultiRetypeClass = 280,
  kInsMultiRetypeLiteral = 281,
  kInsMultiRetypeLiteralAbbrevLiteral = 282,
  kInsMultiRetypeLiteralAbbrevVar = 283,
  kInsMultiRetypeLiteralAbbrevVarRange = 284,

  kInsEndOfMain = 300,
};

// Fail addresses that stand for a target not yet known while the program
// is generated; none is left in a finished program.
constexpr int32_t kFailToEndOfMain = 999999999;    // the 300 after the main section
constexpr int32_t kFailToNextPattern = 999999998;  // the next pattern's start
constexpr int32_t kFailToReturn = 999999997;       // the 196 after a subroutine
constexpr int32_t kFailToActions = 999999996;      // the pattern's own 200

// Room beyond the emitted instructions; those entries stay 0.
constexpr int32_t kProgramSlack = 100;

// The programs of the three processes (the handle's Sc).
struct CompiledPrograms {
  int16_t *instructionArray[kMaxProcesses];
  int32_t *failAddressArray[kMaxProcesses];
  int32_t instructionCount[kMaxProcesses];  // addresses 0 .. count-1 hold the program
};

// Entry 0 is the main section, named "main"; a subroutine dropped for
// having no pattern has start address -1.
struct SubRoutine {
  char *name;
  int32_t startAddress;  // first instruction of its first pattern; 0 for main
  int16_t firstPattern;  // pattern numbers count all patterns of the file from 0
  int16_t lastPattern;
};

struct SubRoutineCall {
  char *name;
  int32_t jumpFromPC;  // address of the CALL instruction
  int32_t targetPC;    // startAddress of the called subroutine
  int16_t followedByExit;
  int16_t callingPattern;
  int16_t targetFirstPattern;
};

constexpr int kSubRoutineNameMax = 19;

}  // namespace vorn

#endif
