// Parsing a query into the handle's postfix program: the syntax check, the
// binding of terms to open sequences, the conversion to postfix form with
// the expansion of fuzzy terms.
#include <cstring>

#include "frame/text.h"
#include "index/catalogue.h"
#include "index/insert_cache.h"
#include "index/query/fuzzy_terms.h"
#include "index/query/queries.h"
#include "index/query/query_tokens.h"

namespace vorn {
namespace {

constexpr int16_t kParsed = kProgramMade;
constexpr int16_t kNoMemory = kProgramNoMemory;
constexpr int kMaxBindingDepth = 14;

// The 1-based position reported for an offending token.
int16_t errorAt(const QueryToken &token) { return static_cast<int16_t>(token.position < 32766 ? token.position + 1 : 32767); }

bool isOneOf(char type, const char *types) { return type != '\0' && std::strchr(types, type) != nullptr; }

// 0 when the tokens are in a legal order, else the error position.
int16_t checkSyntax(const QueryToken *tokens, int count) {
  for (int at = 0; at < count; ++at) {
    char type = tokens[at].type;
    char previous = at > 0 ? tokens[at - 1].type : '\0';
    bool legal = at > 0 || isOneOf(type, "K(#");
    if (isOneOf(type, "#(")) legal = legal && !isOneOf(previous, ")K");
    if (isOneOf(type, "&/$)")) legal = legal && isOneOf(previous, "K)");
    if (type == '=') legal = legal && previous == kKeyTerm;
    if (type == kKeyTerm) legal = legal && previous != ')';
    if (!legal) return errorAt(tokens[at]);
  }
  if (count >= 2 && !isOneOf(tokens[count - 1].type, "K)")) return errorAt(tokens[count - 1]);
  return kParsed;
}

// The open sequence named name, or null.
Index *openSequenceNamed(const char *name) {
  CatalogueEntry *entry = findCatalogueEntry(name);
  return entry != nullptr && entry->open ? entry->handle : nullptr;
}

// Gives every key term its sequence: NAME = selects one for the next term
// or group, parentheses keep the selection of their group.
int16_t bindNames(Index *index, QueryToken *tokens, int count) {
  Index *stack[kMaxBindingDepth] = {index};
  int top = 0;
  Index *pending = nullptr;
  for (int at = 0; at < count; ++at) {
    QueryToken &token = tokens[at];
    if (token.type == kKeyTerm && at + 1 < count && tokens[at + 1].type == '=') {
      pending = openSequenceNamed(token.text);
      if (pending == nullptr) return errorAt(token);
      flushInsertCache(pending);
      token.erased = tokens[at + 1].erased = true;
      ++at;
    } else if (token.type == '(') {
      if (top + 1 == kMaxBindingDepth) return errorAt(token);
      stack[top + 1] = pending != nullptr ? pending : stack[top];
      ++top;
      pending = nullptr;
    } else if (token.type == ')') {
      if (top == 0) return errorAt(token);
      --top;
    } else if (token.type == kKeyTerm) {
      token.index = pending != nullptr ? pending : stack[top];
      pending = nullptr;
    }
  }
  return kParsed;
}

// Whether the stacked operator is applied before op: # binds tightest,
// then &, then / and $ alike; all are left-associative but # is prefix.
bool appliesBefore(char stacked, char op) {
  if (op == '#') return false;
  if (op == '&') return stacked == '&' || stacked == '#';
  return true;
}

int16_t toPostfix(SegmentStack *program, const QueryToken *tokens, int count, float threshold,
                  VORN_FuzzyFn callback) {
  const QueryToken *operators[kMaxQueryTokens];
  int top = 0;
  for (int at = 0; at < count; ++at) {
    const QueryToken &token = tokens[at];
    if (token.erased) continue;
    if (token.type == kKeyTerm) {
      if (!appendKey(program, token.index, token.text, token.flag)) return kNoMemory;
      if (token.flag != ' ' && !expandFuzzyTerm(program, threshold, callback)) return kNoMemory;
    } else if (token.type == '(') {
      operators[top++] = &token;
    } else if (token.type == ')') {
      while (top > 0 && operators[top - 1]->type != '(')
        if (!appendOperator(program, operators[--top]->type)) return kNoMemory;
      if (top == 0) return errorAt(token);
      --top;
    } else {
      while (top > 0 && operators[top - 1]->type != '(' && appliesBefore(operators[top - 1]->type, token.type))
        if (!appendOperator(program, operators[--top]->type)) return kNoMemory;
      operators[top++] = &token;
    }
  }
  while (top > 0) {
    const QueryToken *op = operators[--top];
    if (op->type == '(') return errorAt(*op);
    if (!appendOperator(program, op->type)) return kNoMemory;
  }
  return kParsed;
}

int16_t parse(Index *index, const char *query, float threshold, VORN_FuzzyFn callback) {
  SegmentStack *stack = startProgram(index);
  if (stack == nullptr) return kNoMemory;
  QueryToken tokens[kMaxQueryTokens];
  int count = 0;
  int32_t position = 0;
  if (!lexQuery(query == nullptr ? "" : query, tokens, &count, &position))
    return static_cast<int16_t>(position < 32767 ? position : 32767);
  int16_t code = checkSyntax(tokens, count);
  if (code == kParsed) code = bindNames(index, tokens, count);
  if (code == kParsed) code = toPostfix(stack, tokens, count, fuzzyThreshold(threshold), callback);
  return finishProgram(stack, code);
}

}  // namespace

int16_t parseQuery(Index *index, const char *query, float threshold, VORN_FuzzyFn callback) {
  flushInsertCache(index);
  return parse(index, query, threshold, callback);
}

}  // namespace vorn
