// The control block and its token tables: creating and releasing them,
// counting, inserting, appending and replacing tokens, and the code texts.
#include <cstring>

#include "frame/callbacks.h"
#include "frame/memory.h"
#include "frame/text.h"
#include "tokenizer/classify.h"

namespace vorn {
namespace {

// Table numbers run from 0 to 10. The public functions that take a number call this before they
// index tables or counts, so a bad number leaves the block untouched.
bool validTable(int tableNumber) { return tableNumber >= 0 && tableNumber < kTokenTables; }

// The line an inserted token takes: its own when it lies between the lines
// of its neighbours, otherwise the line of the token after it.
int16_t lineForInsert(const Token &token, const Token *before, const Token &after) {
  bool fits = token.line != 0 && token.line <= after.line &&
              (before == nullptr || token.line >= before->line);
  return fits ? token.line : after.line;
}

// The caller must have checked that position is 1 to count and that the array has room for one
// token more.
void insertBefore(Token *tokens, int count, int position, const Token &token) {
  Token *place = tokens + (position - 1);
  // The regions overlap, hence memmove. With 5 tokens and position 2, tokens 2 to 5 (5 - 2 + 1 = 4
  // of them) move up one place.
  std::memmove(place + 1, place, static_cast<size_t>(count - position + 1) * sizeof(Token));
  *place = token;
  // After the move, place[1] is the token that stood at this position. The line must be settled
  // before the renumbering, which compares lines to find where each one starts.
  place->line = lineForInsert(token, position > 1 ? place - 1 : nullptr, place[1]);
  renumberTokens(tokens, count + 1);
}

void append(Token *tokens, int count, const Token &token) {
  Token *place = tokens + count;
  *place = token;
  if (count == 0) {
    place->number = place->positionInLine = 1;
    if (place->line == 0) place->line = 1;
    return;
  }
  const Token &previous = tokens[count - 1];
  place->number = static_cast<int16_t>(previous.number + 1);
  place->positionInLine = static_cast<int16_t>(previous.positionInLine + 1);
  // A line lower than the last token's, 0 included, is raised to it, so appending never makes the
  // lines descend.
  if (place->line < previous.line) place->line = previous.line;
}

void replace(Token *place, const Token &token) {
  // These three are saved because the assignment below overwrites the whole record. The column and
  // everything else come from the new token.
  int16_t number = place->number;
  int16_t line = place->line;
  int16_t position = place->positionInLine;
  *place = token;
  place->number = number;
  place->line = line;
  place->positionInLine = position;
}

}  // namespace

void renumberTokens(Token *tokens, int count) {
  for (int i = 0; i < count; ++i) {
    tokens[i].number = static_cast<int16_t>(i + 1);
    bool newLine = i == 0 || tokens[i].line != tokens[i - 1].line;
    tokens[i].positionInLine = static_cast<int16_t>(newLine ? 1 : tokens[i - 1].positionInLine + 1);
  }
}

int tkInit(TkControlBlock **block) {
  *block = allocZeroed<TkControlBlock>();
  if (*block == nullptr) return 1;
  (*block)->marks['\r'] = (*block)->marks['\n'] = kMarkWhite;
  return kTkOk;
}

void tkRelease(TkControlBlock *block) {
  if (block == nullptr) return;
  // The arrays go first, since only the block holds the pointers to them.
  for (int table = 0; table < kTokenTables; ++table) tkFreeToken(block, table);
  cbFree(block);
}

int tkGetN(const TkControlBlock *block, int tableNumber, int *count) {
  if (!validTable(tableNumber)) return kTkBadTableNumber;
  *count = block->counts[tableNumber];
  return kTkOk;
}

int tkFreeToken(TkControlBlock *block, int tableNumber) {
  if (!validTable(tableNumber)) return kTkBadTableNumber;
  cbFree(block->tables[tableNumber]);
  // With null here the next insertion or tokenizing allocates a fresh array. Token pointers handed
  // out earlier are invalid from now on.
  block->tables[tableNumber] = nullptr;
  block->counts[tableNumber] = 0;
  return kTkOk;
}

int tkInsertToken(TkControlBlock *block, int tableNumber, int16_t position, const Token *token) {
  if (!validTable(tableNumber)) return kTkBadTableNumber;
  int count = block->counts[tableNumber];
  // From here 0 means append. With 3 tokens, 0 and 4 append, 1 to 3 insert, -1 to -3 replace, and
  // 5 or -4 is not found.
  int p = position == count + 1 ? 0 : position;
  if (p > count || -p > count) return kTkTokenNotFound;
  // A replacement adds no token, so it still works in a full table of 200.
  if (p >= 0 && count == kTokensPerTable) return kTkTooManyTokens;
  if (block->tables[tableNumber] == nullptr) {
    block->tables[tableNumber] = allocZeroed<Token>(kTokensPerTable);
    if (block->tables[tableNumber] == nullptr) return kTkNoMemory;
  }
  Token *tokens = block->tables[tableNumber];
  // The token may be one of this table, which the move below would overwrite.
  const Token copy = *token;
  if (p < 0) {
    replace(tokens + (-p - 1), copy);
    return kTkOk;
  }
  if (p > 0)
    insertBefore(tokens, count, p, copy);
  else
    append(tokens, count, copy);
  block->counts[tableNumber] = static_cast<uint16_t>(count + 1);
  return kTkOk;
}

void tkCodeText(int code, char *buffer, size_t size) {
  // Indexed by the code itself, so the order must follow TokenizerCode, and a new code needs its
  // text at the same place.
  static const char *const kTexts[] = {
      "",
      "Token classification table not found",
      "Token class. table \\FORMAT\\ in error",
      "No memory available for loading token class. table",
      "Token classification table too large for loading",
      "Table number not within acceptable limits",
      "Mode specified is invalid",
      "Too many tokens were encountered in input string",
      "Token not found in token table",
      "Invalid entry in token classification table",
      "Error in parameter to tkFindToken",
  };
  constexpr int kCount = sizeof kTexts / sizeof kTexts[0];
  copyText(buffer, size, code >= 0 && code < kCount ? kTexts[code] : "Unknown return code");
}

}  // namespace vorn
