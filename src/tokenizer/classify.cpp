// Classifying a token: the mode string, the shape classes, and the class
// from the classification table by exact lookup or by an accepted
// proximity match.
#include <cstring>

#include "frame/text.h"
#include "tables/lookup.h"
#include "tokenizer/class_memo.h"
#include "tokenizer/classify.h"

namespace vorn {
namespace {

// A proximity candidate whose row gives no acceptance score must score above this.
constexpr float kDefaultAcceptScore = 899.9f;

enum CharKind { kLetter, kDigit, kOther };

CharKind kindOf(char c) {
  if (c >= '0' && c <= '9') return kDigit;
  return isAlphaChar(static_cast<unsigned char>(c)) ? kLetter : kOther;
}

// The shape of a text: 0 letters, 1 letters then digits or others, 2 and 5
// complex mixes, 3 digits, 4 digits then letters or others, 6 begins with
// another character.  The shape moves on where the kind of character changes.
int shapeOf(const char *text) {
  CharKind previous = kindOf(text[0]);
  int shape = previous == kLetter ? 0 : previous == kDigit ? 3 : 6;
  for (const char *p = text + 1; *p != '\0'; ++p) {
    CharKind kind = kindOf(*p);
    if (kind == previous) continue;
    previous = kind;
    if ((kind == kDigit && (shape == 0 || shape == 4)) || (kind == kLetter && (shape == 3 || shape == 1)) ||
        (kind == kOther && shape != 2 && shape != 5 && shape != 6))
      ++shape;
  }
  return shape;
}

char classOfShape(int shape, int flags) {
  switch (shape) {
    case 0: return kClassUnknownWord;
    case 1: return (flags & kModeLeadingAlpha) ? kClassLeadingAlpha : kClassNotEnabled;
    case 3: return kClassDigits;
    case 4: return (flags & kModeLeadingNumeric) ? kClassLeadingNumeric : kClassNotEnabled;
    case 6: return (flags & kModeLeadingSpecial) ? kClassLeadingSpecial : kClassNotEnabled;
    default: return (flags & kModeComplexMix) ? kClassComplexMix : kClassNotEnabled;
  }
}

bool isMixedClass(char c) {
  return c == kClassLeadingSpecial || c == kClassNotEnabled || c == kClassLeadingAlpha ||
         c == kClassLeadingNumeric || c == kClassComplexMix;
}

const char *cellOrEmpty(const LookupTable *table, int row, int column) {
  return column < table->columns ? tableCell(table, row, column) : "";
}

// Takes abbreviation (column 2) and class (column 3) from a table row.
int takeRow(const LookupTable *table, int row, Token *token) {
  const char *abbrev = cellOrEmpty(table, row, 1);
  const char *tokenClass = cellOrEmpty(table, row, 2);
  if (std::strlen(abbrev) >= kTokenAbbrevSize || std::strlen(tokenClass) != 1) return kTkInvalidEntry;
  copyText(token->abbreviation, sizeof token->abbreviation, abbrev);
  token->tokenClass = tokenClass[0];
  return kTkOk;
}

// Whether a proximity candidate's score reaches what its row asks for;
// false as well when the table has no column 4.
bool accepts(const LookupTable *table, int row, float score, bool *readable) {
  *readable = table->columns >= 4;
  if (!*readable) return false;
  const char *text = tableCell(table, row, 3);
  float least;
  if (text[0] == '\0') return score > kDefaultAcceptScore;
  return parseAcceptScore(text, &least) && score >= least;
}

// The first accepted proximity candidate, best first; none leaves the
// word unknown.
void acceptCandidate(LookupTable *table, WordClass *found) {
  int row;
  float score;
  while (tableNextResultRow(table, &row, &score) == kTableOk) {
    bool readable;
    if (accepts(table, row, score, &readable)) {
      *found = {static_cast<int16_t>(row), true, score};
      return;
    }
    if (!readable) break;
  }
  *found = {-1, false, 0.0f};
}

// The row of a word in the classification table: exact, or the first
// accepted proximity candidate.
int findWordClass(LookupTable *table, const char *text, int16_t windowLength, WordClass *found) {
  int row;
  int code = tableFindRow(table, text, 0, &row);
  if (code == kTableOk) {
    *found = {static_cast<int16_t>(row), false, 0.0f};
    return kTkOk;
  }
  if (code != kTableKeyNotFound) return tokenizerCodeOfTable(code);
  char key[kTokenTextSize];
  copyText(key, sizeof key, text);
  code = tableProximity(table, key, 0.0f, windowLength, kCompareWhole);
  if (code != kTableOk) return tokenizerCodeOfTable(code);
  acceptCandidate(table, found);
  return kTkOk;
}

int applyWordClass(const LookupTable *table, const WordClass &found, Token *token) {
  if (found.row < 0) {
    token->tokenClass = kClassUnknownWord;
    return kTkOk;
  }
  int code = takeRow(table, found.row, token);
  if (code != kTkOk || !found.proximity) return code;
  token->weight = found.score;
  copyText(token->closeMatch, sizeof token->closeMatch, tableKey(table, found.row));
  return kTkOk;
}

// What a remembered row gives a token, as applyWordClass gives it.
void applyRemembered(const ClassMemoEntry &entry, Token *token) {
  token->tokenClass = entry.tokenClass;
  std::memcpy(token->abbreviation, entry.abbreviation, static_cast<size_t>(entry.abbreviationLength));
  token->abbreviation[entry.abbreviationLength] = '\0';
  if (!entry.proximity) return;
  token->weight = entry.score;
  std::memcpy(token->closeMatch, entry.closeMatch, static_cast<size_t>(entry.closeMatchLength));
  token->closeMatch[entry.closeMatchLength] = '\0';
}

LookupTable *resolveClassTable(ClassTableRef *classTable, int *code) {
  *code = tblResolve(classTable->registry, classTable->name, &classTable->table);
  if (*code != kTableOk) return nullptr;
  if (TkClassTable *kept = classTable->kept) {
    kept->registry = classTable->registry;
    copyText(kept->name, sizeof kept->name, classTable->name);
    kept->kept = {classTable->table, classTable->registry->changes};
  }
  return classTable->table;
}

// The class of a word (length characters) from the classification table,
// as the table's memo remembers it or as the table gives it; a word
// neither finds, and an empty one, stays unknown.
int classifyByTable(ClassTableRef *classTable, const char *text, int length, int16_t windowLength,
                    Token *token) {
  if (length == 0) return kTkOk;
  LookupTable *table = classTable->table;
  if (table == nullptr) {
    int code;
    table = resolveClassTable(classTable, &code);
    if (table == nullptr) return tokenizerCodeOfTable(code);
  }
  if (const ClassMemoEntry *entry = classMemoRecall(table, text, length, windowLength)) {
    applyRemembered(*entry, token);
    return kTkOk;
  }
  WordClass found;
  int code = findWordClass(table, text, windowLength, &found);
  if (code == kTkOk) code = applyWordClass(table, found, token);
  if (code == kTkOk) classMemoKeep(table, text, length, windowLength, found);
  return code;
}

}  // namespace

int parseMode(const char *mode, int *flags) {
  *flags = parseModeFlags(mode);
  if (*flags >= 0) return kTkOk;
  *flags = 0;
  return kTkBadMode;
}

int classifyToken(ClassTableRef *classTable, Token *token, int flags, int16_t windowLength) {
  static_assert(sizeof token->closeMatch == sizeof token->value && sizeof token->ocrText == sizeof token->value);
  std::memcpy(token->closeMatch, token->value, sizeof token->value);  // whole: a copy of fixed size is short
  if (flags & kModeOcr)
    std::memcpy(token->ocrText, token->value, sizeof token->value);
  else
    token->ocrText[0] = '\0';
  if (token->tokenClass != 0) return kTkOk;
  char tokenClass = classOfShape(shapeOf(token->value), flags);
  token->abbreviation[0] = '\0';
  token->weight = 0.0f;
  if ((flags & kModeOcr) && isMixedClass(tokenClass) && token->length >= 3) {
    token->tokenClass = correctOcr(token->ocrText);
    if (token->tokenClass != kClassUnknownWord) return kTkOk;
    return classifyByTable(classTable, token->ocrText, static_cast<int>(std::strlen(token->ocrText)), windowLength,
                           token);
  }
  token->tokenClass = tokenClass;
  if (tokenClass != kClassUnknownWord) return kTkOk;
  return classifyByTable(classTable, token->value, token->length, windowLength, token);
}

LookupTable *keptClassTable(const TkClassTable &kept, const TableRegistry *registry, const char *name) {
  if (kept.registry != registry || std::strcmp(kept.name, name) != 0) return nullptr;
  return keptTable(registry, kept.kept);
}

int tkClassify(TableRegistry *registry, Token *token, const char *classTableName, const char *mode,
               int16_t windowLength) {
  int flags;
  if (parseMode(mode, &flags) != kTkOk) return kTkBadMode;
  token->tokenClass = 0;
  token->length = static_cast<int16_t>(strnlen(token->value, kTokenTextSize - 1));
  token->value[token->length] = '\0';
  ClassTableRef classTable = {registry, classTableName, nullptr, nullptr};
  return classifyToken(&classTable, token, flags, windowLength);
}

}  // namespace vorn
