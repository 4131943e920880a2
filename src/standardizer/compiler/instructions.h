// The instructions of the compiled pattern program: one table that gives
// each instruction its name, its number and what it works on, the enum it
// makes, and the questions that the compiler and the pattern engine ask of
// an instruction.
#ifndef VORN_STANDARDIZER_COMPILER_INSTRUCTIONS_H
#define VORN_STANDARDIZER_COMPILER_INSTRUCTIONS_H

#include <cstdint>

namespace vorn {

// X(name, number, properties), in the order of the numbers.
//
// The numbers are the system's own: grouped by the hundred, pattern
// instructions from 100 and action instructions from 210, with the gaps
// the system leaves.  EXIT and the three CONVERTs keep the number of their
// action code.  Some choices look odd and are kept on purpose:
// - 114 steps back one token so that every pattern, positioned or not,
//   begins its first operand with the same advance (170).
// - An instruction without kHasFailAddress that fails goes to the next
//   pattern: the engine scans forward to the next kPatternBoundary.  126 is
//   the one token test without a fail address: the advance before it has
//   found the token it binds.
// - 133 always fails.  The compiler places it after an advance whose fail
//   address lies past it, so an end of field matches only when no token is
//   left; placed before an advance, it passes that advance on the first try
//   of an operand that starts on the current token.
// - 196 is both the RETURN action and the end of every subroutine; 200 is
//   both the start of a pattern's actions and the whole header of a
//   MultiRetype pattern.
// - CALL (195) and RETURN (196) take their targets from the call table, not
//   from a fail address, so neither has one.
// - An action is one instruction or a source followed by stores (kStore):
//   the engine moves to the next PatternAction at each instruction that is
//   not a store.
// - The MultiRetype numbers (277 to 284) do not follow the order of the
//   plain RETYPE numbers (270 to 276), and 283 and 284 differ only in the
//   abbreviation range, which the engine takes whenever it is given.
#define VORN_PATTERN_INSTRUCTIONS(X)                                                               \
  /* Actions that end the program or convert. */                                                   \
  X(kInsExit,                                2, kEndsProgram)                                      \
  X(kInsConvert,                            12, kRunsAction)                                       \
  X(kInsConvertPrefix,                      13, kRunsAction)                                       \
  X(kInsConvertSuffix,                      14, kRunsAction)                                       \
  /* Pattern starts and headers. */                                                                \
  X(kInsFirstPattern,                      100, kHasFailAddress)                                   \
  X(kInsNextPattern,                       101, kHasFailAddress | kPatternBoundary)                \
  X(kInsFixedFromStart,                    110, kHasFailAddress | kNeedsPattern)                   \
  X(kInsFixedFromEnd,                      111, kHasFailAddress | kNeedsPattern)                   \
  X(kInsFloating,                          112, kHasFailAddress | kNeedsPattern)                   \
  X(kInsFloatFromRight,                    113, kHasFailAddress | kNeedsPattern)                   \
  X(kInsPlainStart,                        114, kNeedsPattern)                                     \
  X(kInsLineFromStart,                     115, kHasFailAddress | kNeedsPattern)                   \
  X(kInsLineFromEnd,                       116, kHasFailAddress | kNeedsPattern)                   \
  /* Operand matching. */                                                                          \
  X(kInsClass,                             120, kHasFailAddress | kNeedsOperand)                   \
  X(kInsFloatClass,                        121, kHasFailAddress | kNeedsOperand)                   \
  X(kInsNegatedClass,                      122, kHasFailAddress | kNeedsOperand)                   \
  X(kInsFloatNegatedClass,                 123, kHasFailAddress | kNeedsOperand)                   \
  X(kInsUnknownWords,                      124, kHasFailAddress | kNeedsOperand)                   \
  X(kInsFloatUnknownWords,                 125, kHasFailAddress | kNeedsOperand)                   \
  X(kInsAnyToken,                          126, kNeedsOperand)                                     \
  X(kInsUniversalToClass,                  127, kHasFailAddress | kNeedsOperand)                   \
  X(kInsUniversalToEndOfLine,              128, kHasFailAddress | kNeedsOperand)                   \
  X(kInsValueTest,                         129, kHasFailAddress | kNeedsOperand)                   \
  X(kInsCondition,                         130, kHasFailAddress | kNeedsOperand)                   \
  X(kInsMatchKeyField,                     131, kHasFailAddress | kNeedsOperand)                   \
  X(kInsConditionAlone,                    132, kHasFailAddress | kNeedsOperand)                   \
  X(kInsEndOfField,                        133, kHasFailAddress | kNeedsOperand)                   \
  X(kInsEndOfLine,                         134, kHasFailAddress | kNeedsOperand)                   \
  X(kInsCountStartPositive,                150, kHasFailAddress | kNeedsOperand)                   \
  X(kInsCountStartNegative,                151, kHasFailAddress | kNeedsOperand)                   \
  X(kInsCountEndPositive,                  152, kHasFailAddress | kNeedsOperand)                   \
  X(kInsCountEndNegative,                  153, kHasFailAddress | kNeedsOperand)                   \
  X(kInsNextOperand,                       160, kNeedsPattern)                                     \
  X(kInsFloatingRetry,                     161, kHasFailAddress | kNeedsPattern)                   \
  X(kInsFloatFromRightRetry,               162, kHasFailAddress | kNeedsPattern)                   \
  X(kInsAdvance,                           170, kHasFailAddress | kNeedsPattern)                   \
  X(kInsRememberSecondClass,               180, kNeedsPattern)                                     \
  X(kInsUniversalLast,                     190, kNeedsPattern)                                     \
  /* Subroutines, the matched pattern, the end of the main section. */                             \
  X(kInsCall,                              195, kNeedsPattern)                                     \
  X(kInsReturn,                            196, kNeedsPattern | kPatternBoundary)                  \
  X(kInsActions,                           200, kNeedsPattern)                                     \
  X(kInsEndOfMain,                         300, kPatternBoundary | kEndsProgram)                   \
  /* Sources fill the working string, stores write it (kStore). */                                 \
  X(kInsSourceClose,                       210, kRunsAction)           /* COPY_C */                \
  X(kInsVarFromClose,                      211, kRunsAction | kStore)                              \
  X(kInsSourceAbbrevRange,                 213, kRunsAction)                                       \
  X(kInsSourceAbbrev,                      214, kRunsAction)                                       \
  X(kInsVarConcatAbbrev,                   215, kRunsAction | kStore)                              \
  X(kInsVarPrefixAbbrev,                   216, kRunsAction | kStore)                              \
  X(kInsVarCopyAbbrev,                     217, kRunsAction | kStore)                              \
  X(kInsStoreField,                        220, kRunsAction | kStore)                              \
  X(kInsFieldConcatAbbrev,                 221, kRunsAction | kStore)                              \
  X(kInsFieldPrefixAbbrev,                 222, kRunsAction | kStore)                              \
  X(kInsSourceLeadingDigits,               230, kRunsAction)           /* (n) */                   \
  X(kInsSourceTrailingDigits,              232, kRunsAction)           /* (-n) */                  \
  X(kInsSourceTrailingDigitsSpaced,        233, kRunsAction)                                       \
  X(kInsSourceLeadingLetters,              234, kRunsAction)           /* (c) */                   \
  X(kInsSourceTrailingLetters,             236, kRunsAction)           /* (-c) */                  \
  X(kInsSourceTrailingLettersSpaced,       237, kRunsAction)                                       \
  X(kInsSourceOperandRange,                238, kRunsAction)                                       \
  X(kInsSourceOperand,                     239, kRunsAction)                                       \
  X(kInsSourceOperandSpaced,               240, kRunsAction)           /* COPY_S */                \
  X(kInsVarConcatOperand,                  241, kRunsAction | kStore)                              \
  X(kInsVarPrefixOperand,                  242, kRunsAction | kStore)                              \
  X(kInsVarCopyOperand,                    243, kRunsAction | kStore)                              \
  X(kInsFieldConcatOperand,                244, kRunsAction | kStore)                              \
  X(kInsFieldPrefixOperand,                245, kRunsAction | kStore)                              \
  X(kInsSourceVarRange,                    246, kRunsAction)                                       \
  X(kInsSourceVar,                         247, kRunsAction)                                       \
  X(kInsVarConcatVar,                      248, kRunsAction | kStore)                              \
  X(kInsVarPrefixVar,                      249, kRunsAction | kStore)                              \
  X(kInsVarCopyVar,                        250, kRunsAction | kStore)                              \
  X(kInsSourceVarRangeForField,            251, kRunsAction)                                       \
  X(kInsSourceVarForField,                 252, kRunsAction)                                       \
  X(kInsFieldConcatVar,                    253, kRunsAction | kStore)                              \
  X(kInsFieldPrefixVar,                    254, kRunsAction | kStore)                              \
  X(kInsEmptySourceVar,                    255, kRunsAction | kStore)  /* MOVE from a variable */  \
  /* Actions of one instruction, but for 262 to 264, which a 220 follows. */                       \
  X(kInsVarConcatLiteral,                  259, kRunsAction)                                       \
  X(kInsVarPrefixLiteral,                  260, kRunsAction)                                       \
  X(kInsVarSetLiteral,                     261, kRunsAction)                                       \
  X(kInsFieldConcatLiteral,                262, kRunsAction)                                       \
  X(kInsFieldPrefixLiteral,                263, kRunsAction)                                       \
  X(kInsSourceLiteral,                     264, kRunsAction)                                       \
  X(kInsFieldFromFormattedField,           265, kRunsAction)                                       \
  X(kInsCopyField,                         266, kRunsAction)                                       \
  X(kInsMoveField,                         267, kRunsAction)                                       \
  /* RETYPE, and where it takes the new value and abbreviation from. */                            \
  X(kInsRetypeClass,                       270, kRetype)                                           \
  X(kInsRetypeLiteral,                     271, kRetype | kValueLiteral)                           \
  X(kInsRetypeLiteralAbbrevLiteral,        272, kRetype | kValueLiteral | kAbbrevLiteral)          \
  X(kInsRetypeLiteralAbbrevVar,            273, kRetype | kValueLiteral | kAbbrevVariable)         \
  X(kInsRetypeVar,                         274, kRetype | kValueVariable)                          \
  X(kInsRetypeVarAbbrevLiteral,            275, kRetype | kValueVariable | kAbbrevLiteral)         \
  X(kInsRetypeVarAbbrevVar,                276, kRetype | kValueVariable | kAbbrevVariable)        \
  X(kInsMultiRetypeVar,                    277, kMultiRetype | kValueVariable)                     \
  X(kInsMultiRetypeVarAbbrevLiteral,       278, kMultiRetype | kValueVariable | kAbbrevLiteral)    \
  X(kInsMultiRetypeVarAbbrevVar,           279, kMultiRetype | kValueVariable | kAbbrevVariable)   \
  X(kInsMultiRetypeClass,                  280, kMultiRetype)                                      \
  X(kInsMultiRetypeLiteral,                281, kMultiRetype | kValueLiteral)                      \
  X(kInsMultiRetypeLiteralAbbrevLiteral,   282, kMultiRetype | kValueLiteral | kAbbrevLiteral)     \
  X(kInsMultiRetypeLiteralAbbrevVar,       283, kMultiRetype | kValueLiteral | kAbbrevVariable)    \
  X(kInsMultiRetypeLiteralAbbrevVarRange,  284, kMultiRetype | kValueLiteral | kAbbrevVariable)

// What an instruction works on besides the program counter, and the roles
// that the compiler and the engine ask after.
enum InstructionProperty : uint16_t {
  kHasFailAddress = 1 << 0,                // where execution goes on when it fails
  kNeedsPattern = 1 << 1,                  // the pattern being tried (it fails without one)
  kNeedsOperand = 1 << 2 | kNeedsPattern,  // the pattern's current operand
  kRunsAction = 1 << 3,                    // the current PatternAction of the matched pattern
  kStore = 1 << 4,            // writes the working string that a source filled before it
  kPatternBoundary = 1 << 5,  // where the scan for the next pattern stops
  kEndsProgram = 1 << 6,
  kRetype = 1 << 7 | kRunsAction,
  kMultiRetype = 1 << 8 | kRetype,  // the first tokens of the pattern's first class
  kValueLiteral = 1 << 9,           // RETYPE: the new value from the action's literal
  kValueVariable = 1 << 10,         // RETYPE: from a user variable
  kAbbrevLiteral = 1 << 11,         // RETYPE: the new abbreviation from a literal
  kAbbrevVariable = 1 << 12,        // RETYPE: from a user variable
};

enum Instruction : int16_t {
#define VORN_INSTRUCTION_NUMBER(name, number, properties) name = number,
  VORN_PATTERN_INSTRUCTIONS(VORN_INSTRUCTION_NUMBER)
#undef VORN_INSTRUCTION_NUMBER
};

constexpr int kInstructionLimit = 301;  // every instruction number is below it

// Runs of instructions that the pattern engine runs in one dispatch.  In a
// program's decoded form the first instruction of each run is replaced by
// the run's number, which lies past the instructions' numbers; the others
// stay, for the fail addresses that lead to them.
enum InstructionRun : int16_t {
  kRunOperandClass = kInstructionLimit,  // NEXT OPERAND, ADVANCE, class test (120)
  kRunOperandFloatClass,                 // the same with a float-qualified class (121)
  kRunOperandUnknownWords,               // and with unknown words (124)
  kRunFloatingStart,                     // the float start (112) and its retry (161)
};

// The properties of each instruction number, by number; 0 for a number that
// is none.
struct InstructionPropertyTable {
  uint16_t of[kInstructionLimit];
};

constexpr InstructionPropertyTable buildInstructionProperties() {
  InstructionPropertyTable table{};
#define VORN_INSTRUCTION_PROPERTIES(name, number, properties) table.of[number] = properties;
  VORN_PATTERN_INSTRUCTIONS(VORN_INSTRUCTION_PROPERTIES)
#undef VORN_INSTRUCTION_PROPERTIES
  return table;
}

inline constexpr InstructionPropertyTable kInstructionProperties = buildInstructionProperties();

// The properties of an instruction; 0 for a number that is none.
constexpr uint16_t instructionProperties(int instruction) {
  return instruction >= 0 && instruction < kInstructionLimit ? kInstructionProperties.of[instruction] : 0;
}

// True when the instruction has every bit of property.
constexpr bool instructionHas(int instruction, uint16_t property) {
  return (instructionProperties(instruction) & property) == property;
}

}  // namespace vorn

#endif
