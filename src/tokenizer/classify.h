// What the parts of the tokenizer share inside it: the mode string, the
// classification of one token, the OCR correction, the renumbering of a
// token table, and the acceptance scores of classification tables.
#ifndef VORN_TOKENIZER_CLASSIFY_H
#define VORN_TOKENIZER_CLASSIFY_H

#include "tokenizer/tokenizer.h"

namespace vorn {

// The flags of a mode string: 0, or 6 for a letter that is not a mode.
int parseMode(const char *mode, int *flags);

// The classification table of a registry by name, resolved at the first
// word that needs it (unless the control block kept it from a call before).
struct ClassTableRef {
  TableRegistry *registry;
  const char *name;
  LookupTable *table;  // null until resolved
  TkClassTable *kept;  // where a control block keeps what was resolved, or null
};

// The table that kept holds for registry and name, or null.
LookupTable *keptClassTable(const TkClassTable &kept, const TableRegistry *registry, const char *name);

// Classifies a token under the flags of a parsed mode string; a token that
// already has a class only gets its closeMatch and ocrText.  The token's
// length is that of its value.
int classifyToken(ClassTableRef *classTable, Token *token, int flags, int16_t windowLength);

// Corrects a mixed token's text in place as OCR errors suggest; gives the
// class it settled on: '^', '?', or 0 when it settled nothing.
char correctOcr(char *text);

// Numbers the tokens 1, 2, 3 ... in table order; positionInLine restarts
// at 1 on each new line.
void renumberTokens(Token *tokens, int count);

// The tokenizer's code for a failed table operation: 1, 3 and 4 as they
// are, anything else 2.
int tokenizerCodeOfTable(int tableCode);

// A classification table's lowest acceptance score: a decimal number with
// an optional sign and fraction.  False for any other text.
bool parseAcceptScore(const char *text, float *score);

}  // namespace vorn

#endif
