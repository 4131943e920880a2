// The tokens of a query text and the lexer that finds them.
#ifndef VORN_INDEX_QUERY_QUERY_TOKENS_H
#define VORN_INDEX_QUERY_QUERY_TOKENS_H

#include <cstdint>

#include "index/query/program.h"

namespace vorn {

constexpr int kMaxQueryTokens = 100;
constexpr char kKeyTerm = 'K';

struct QueryToken {
  int32_t position;  // of its first character in the query text
  int32_t length;
  char type;         // an operator ( ) & / # $ = or kKeyTerm
  char flag;         // key terms: ' ', '?', '\\', 'P' or 'S'
  bool erased;       // a sequence name and its '=', once bound
  Index *index;      // key terms: the sequence they are looked up in
  char text[kMaxTermLength + 1];
};

// Splits query into tokens: true, or false with the position (from 0)
// where lexing stopped: a 101st token, a term of 80 characters or a
// quoted term without its closing quote.
bool lexQuery(const char *query, QueryToken *tokens, int *count, int32_t *errorPosition);

}  // namespace vorn

#endif
