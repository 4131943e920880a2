// Lexing a query: operators, plain and quoted key terms with their fuzzy
// and payload flags, and the AND between adjacent terms.
#include <cstring>

#include "index/query/query_tokens.h"

namespace vorn {
namespace {

constexpr char kOperators[] = "()&/|#!$=";
// Runs parallel to kOperators, so both need the same length and order: '|' is read as '/' and '!'
// as '#'.
constexpr char kOperatorTypes[] = "()&//##$=";

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The index of c in the operator characters, or -1.
int operatorOf(char c) {
  // strchr also matches the terminating null, so without this test the end of the query would
  // count as an operator.
  if (c == '\0' || isAsciiAlnum(c)) return -1;
  const char *found = std::strchr(kOperators, c);
  return found == nullptr ? -1 : static_cast<int>(found - kOperators);
}

struct Lexer {
  const char *query;
  int32_t at;
  QueryToken *tokens;
  int count;
  bool backslash;  // of the term being read

  QueryToken *addToken(char type, int32_t position) {
    if (count == kMaxQueryTokens) return nullptr;
    QueryToken *token = &tokens[count++];
    *token = QueryToken{};
    token->type = type;
    token->flag = ' ';
    token->position = position;
    return token;
  }

  // A plus sign sets a flag and is not stored in the text. Before any backslash it gives 'P';
  // after one it gives 'S', or '?' when a flag is already set: ab+ is 'P', a\b+ is 'S' and +a\b+
  // is '?'.
  void plusSign(QueryToken *term) {
    if (!backslash) {
      term->flag = 'P';
    } else {
      term->flag = term->flag == ' ' ? 'S' : '?';
    }
  }

  bool append(QueryToken *term, char c) {
    size_t length = std::strlen(term->text);
    if (length == static_cast<size_t>(kMaxTermLength)) return false;
    term->text[length] = c;
    term->text[length + 1] = '\0';
    if (c == '\\') backslash = true;
    return true;
  }

  // Spaces and operators are ordinary characters between quotes, while a plus sign still sets a
  // flag. A question mark is a flag only directly after the closing quote.
  bool readQuoted(QueryToken *term) {
    for (++at;; ++at) {
      char c = query[at];
      if (c == '\0') return false;
      if (c == '"') break;
      if (c == '+') {
        plusSign(term);
      } else if (!append(term, c)) {
        return false;
      }
    }
    ++at;
    if (query[at] == '?') {
      term->flag = '?';
      ++at;
    }
    return true;
  }

  bool readPlain(QueryToken *term) {
    for (;; ++at) {
      char c = query[at];
      // An operator is left unread for lexQuery, whereas a space or question mark that ends the
      // term is consumed.
      if (c == '\0' || operatorOf(c) >= 0) return true;
      if (isAsciiSpace(c)) {
        ++at;
        return true;
      }
      if (c == '?') {
        term->flag = '?';
        ++at;
        return true;
      }
      if (c == '+') {
        plusSign(term);
      } else if (!append(term, c)) {
        return false;
      }
    }
  }

  bool readTerm() {
    // Two terms in a row get an '&' of length 0 between them, which takes up one of the
    // kMaxQueryTokens places.
    if (count > 0 && tokens[count - 1].type == kKeyTerm && addToken('&', at) == nullptr) return false;
    QueryToken *term = addToken(kKeyTerm, at);
    if (term == nullptr) return false;
    backslash = false;
    if (!(query[at] == '"' ? readQuoted(term) : readPlain(term))) return false;
    if (backslash && term->flag == ' ') term->flag = '\\';
    term->length = at - term->position;
    return true;
  }
};

}  // namespace

bool lexQuery(const char *query, QueryToken *tokens, int *count, int32_t *errorPosition) {
  Lexer lexer = {query, 0, tokens, 0, false};
  for (;;) {
    while (isAsciiSpace(query[lexer.at])) ++lexer.at;
    char c = query[lexer.at];
    if (c == '\0') break;
    int op = operatorOf(c);
    // A null token means no operator or no room; op tells them apart below, so an operator without
    // room fails instead of being read as a term.
    QueryToken *token = op >= 0 ? lexer.addToken(kOperatorTypes[op], lexer.at) : nullptr;
    if (token != nullptr) {
      token->length = 1;
      ++lexer.at;
    } else if (op >= 0 || !lexer.readTerm()) {
      *errorPosition = lexer.at;
      return false;
    }
  }
  *count = lexer.count;
  return true;
}

}  // namespace vorn
