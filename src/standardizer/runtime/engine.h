// The pattern engine: the state of one run of a process's compiled pattern
// program over the tokens of one record, and the entry that the record
// processing calls once per process.
#ifndef VORN_STANDARDIZER_RUNTIME_ENGINE_H
#define VORN_STANDARDIZER_RUNTIME_ENGINE_H

#include <cstdint>

#include "matchkey/matchkey.h"
#include "standardizer/compiler/pattern_filter.h"
#include "standardizer/compiler/stan_handle.h"
#include "tokenizer/tokenizer.h"

namespace vorn {

constexpr char kTokenizerMode[] = "UNAMS";
constexpr int kTokenizerModeFlags = parseModeFlags(kTokenizerMode);
static_assert(kTokenizerModeFlags ==
              (kModeUpperCase | kModeLeadingNumeric | kModeLeadingAlpha | kModeComplexMix | kModeLeadingSpecial));
constexpr int16_t kProximityWindow = 1;
constexpr int kScratchTokenTable = 3;

// What an instruction asks of the interpreter loop.
enum class Step {
  kNext,   // success: the next instruction follows
  kFail,   // failure: continue at the instruction's fail address
  kJump,   // continue at Engine::jumpTo
  kEnd,    // the program ends
  kError,  // stop with Engine::errorCode
};

struct Engine {
  StanHandle *stan;
  int process;
  const char *fieldText;
  const int16_t *instructions;
  const int16_t *decoded;  // with the runs that it runs in one dispatch
  const int32_t *failTargets;  // where a failure at each address goes on
  int32_t programLength;
  int32_t jumpTo;
  int32_t errorCode;

  Token *tokens;   // token n (1-based) is tokens[n - 1]
  int tokenCount;  // at most kMaxTokens
  // The summary and the startable patterns follow the tokens' classes;
  // classesChanged: they wait to be worked out again.
  ClassSummary summary;
  bool classesChanged;
  PatternFilter *filter;  // null: every pattern is startable
  const uint64_t *startable;  // by the filter, for the summary

  // The pattern being tried.
  Pattern *pattern;
  int patternNumber;
  int currentToken;
  int currentOperand;     // -1 before the first
  int lastBoundOperand;   // -1 while none holds tokens
  int lastBoundToken;     // 0 while none is bound
  char classToMatch;
  char secondClass;
  int currentLine;
  int lineRestriction;    // 0: none; otherwise the only line positions and runs see
  int floatingStart;
  int floatRetries;
  int rightFloat[kMaxTokens];  // candidate positions of a float-from-right pattern
  int rightFloatCount;
  int universalFrom[kMaxOperands];  // first token a "**" operand may take; 0 unset
  // Bit k: operand k or universalFrom[k] may differ from its cleared state.
  uint32_t operandsTouched;

  // The actions of a matched pattern.
  PatternAction *action;
  bool actionStarted;
  uint32_t actionOperands;  // bit k: the actions name operand k
  char *work;  // the working string, kWorkBufferSize characters
  const SubRoutineCall *call;
  bool fired;  // an action wrote a match-key field
  MatchKeyDictionary *dictionary;  // the process's, resolved once per run; null when it is not
  int32_t dictionaryCode;          // what resolving it gave

  // Last, so that a run clears the texts only of the operands it uses.
  OperandRecord operands[kMaxOperands];
};

// Runs process's program over the tokens of fieldText and copies the
// match key out.  sharesInput: an earlier process of this record has the
// same input layout, and its tokens are taken and re-classified.
// Returns 0 or a standardizer code.
int32_t runPatternProgram(StanHandle *stan, int process, const char *fieldText, bool sharesInput);

// Helpers shared by the engine's files.
inline Token &tokenAt(Engine &e, int position) { return e.tokens[position - 1]; }
inline bool isNullToken(const Token &token) { return token.tokenClass == kNullClass; }
// The tokens' classes have changed: the summary and the startable
// patterns are worked out again before the next pattern starts.
inline void computeClassSummary(Engine &e) { e.classesChanged = true; }
inline void touchOperand(Engine &e, int operand) { e.operandsTouched |= 1u << operand; }
// Forgets the tokens bound to the operands of the pattern being tried.
void resetOperands(Engine &e);
// The next visible token after position, or tokenCount + 1.
int nextVisible(const Engine &e, int position);

// Matching instructions that position a pattern (positions.cpp).
Step fixedPosition(Engine &e, bool fromEnd);
Step floatFromRight(Engine &e);
Step floatFromRightRetry(Engine &e);
Step linePosition(Engine &e, bool fromEnd);
Step endOfLine(Engine &e);
// Binds the run of unknown words from position to the current operand, or
// (fills nothing and) returns kError for a run beyond kMaxTokens.
Step bindRun(Engine &e, int position);
void bindOne(Engine &e, int position);

// Action instructions (actions.cpp, convert.cpp) and post actions.
// properties: the instruction's, which the caller has looked up.
Step runAction(Engine &e, int16_t instruction, uint16_t properties);
Step runConvert(Engine &e, int16_t instruction);
// A store (kStore) of the working string, and RETYPE to a class (270): the
// most frequent action instructions, which the interpreter runs without
// the look-up of runAction.
Step runStoreField(Engine &e, int16_t instruction);
Step runRetypeClass(Engine &e);
// The sources that copy an operand's text, its spaced text or its
// abbreviation into the working string (239, 240, 214), run likewise.
Step runOperandSource(Engine &e, int16_t instruction);
int32_t runPostActions(Engine &e);

}  // namespace vorn

#endif
