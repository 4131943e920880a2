// CONVERT, CONVERT_P and CONVERT_S: replacing an operand's tokens or text,
// a user variable or a match-key field through a convert table or with a
// literal, and splitting tokens at a converted prefix or suffix.
#include <cstdlib>
#include <cstring>

#include "frame/text.h"
#include "standardizer/runtime/actions.h"
#include "standardizer/runtime/codes.h"
#include "standardizer/runtime/convert_memo.h"
#include "tables/lookup.h"

namespace vorn {
namespace {

// Replaces text by a table's replacement or by a literal, and writes the result back to where the
// text came from. runConvert picks the route: a field or variable is rewritten as one text, an
// operand either in its own record or token by token in the token table. The table routes share
// convertText, whose three-way result keeps "nothing found" (leave the text, go on) apart from a
// failed lookup (stop the record). Splitting a token changes token positions, so the engine's
// token pointer, count and operand token numbers are brought up to date before the next token is
// handled.
constexpr int16_t kConvertWindow = 2;
constexpr int16_t kAffixWindow = 1;
constexpr float kAcceptWithoutWeight = 899.9f;
constexpr int kReplacementColumn = 1;  // from 0
constexpr int kWeightColumn = 2;

struct Conversion {
  char replacement[kTableRowTextSize];
  char rest[kTableRowTextSize];  // CONVERT_P and CONVERT_S: the text without the key's part
};

enum class Converted { kNo, kYes, kError };

// The row's own weight cell is the lowest score it accepts: with "850", a score of 850 passes and
// 849 does not. A blank cell, or a table without that column, demands more than 899.9.
bool accepted(const LookupTable *table, int row, float score) {
  const char *weight = table->columns > kWeightColumn ? tableCell(table, row, kWeightColumn) : "";
  while (*weight == ' ' || *weight == '\t') ++weight;
  if (*weight == '\0') return score > kAcceptWithoutWeight;
  return score >= static_cast<float>(std::atof(weight));
}

// The row of the first accepted proximity candidate of the table's
// results, best first, or -1.
int16_t acceptedRow(const LookupTable *table) {
  for (int i = 0; i < table->resultCount; ++i) {
    const ProximityResult &result = table->results[i];
    if (accepted(table, result.row, result.score)) return result.row;
  }
  return -1;
}

// The conversion of text by the row it settled on.  A proximity row
// replaces the part of text its key stands for and leaves the rest.
Converted convertByRow(const LookupTable *table, const char *text, int16_t compareType, const ConvertRow &found,
                       Conversion &out) {
  if (found.row < 0) return Converted::kNo;
  if (found.exact) {
    tableRowText(table, found.row, kReplacementColumn + 1, out.replacement, sizeof out.replacement);
    out.rest[0] = '\0';
    return Converted::kYes;
  }
  copyText(out.replacement, sizeof out.replacement, tableCell(table, found.row, kReplacementColumn));
  size_t length = std::strlen(text);
  size_t keyLength = std::strlen(tableKey(table, found.row));
  if (keyLength > length) keyLength = length;
  size_t restStart = compareType == kComparePrefix ? keyLength : 0;
  size_t restLength = length - keyLength;
  std::memcpy(out.rest, text + restStart, restLength);
  out.rest[restLength] = '\0';
  return Converted::kYes;
}

int16_t windowOf(int16_t compareType) { return compareType == kCompareWhole ? kConvertWindow : kAffixWindow; }

// Looks text up in the convert table by name: exactly first (compareType
// whole only), then by proximity.  kError with errorCode 31 when the
// proximity lookup cannot be made.
Converted convertByName(Engine &e, const char *tableName, const char *text, int16_t compareType,
                        Conversion &out) {
  TableRegistry *registry = e.stan->mkContext->registry;
  if (compareType == kCompareWhole &&
      tblLookup(registry, tableName, kReplacementColumn + 1, text, out.replacement,
                sizeof out.replacement, 0) == kTableOk) {
    out.rest[0] = '\0';
    return Converted::kYes;
  }
  char key[kTableKeyMax + 1];
  copyText(key, sizeof key, text);
  LookupTable *table = nullptr;
  if (tblProximity(registry, tableName, key, 0.0f, windowOf(compareType), compareType) != kTableOk ||
      tblResolve(registry, tableName, &table) != kTableOk) {
    e.errorCode = kStanConvertLookup;
    return Converted::kError;
  }
  return convertByRow(table, text, compareType, {acceptedRow(table), false}, out);
}

// The same lookups in the table the action found loaded before: the row
// text settled on; false (errorCode 31) when the proximity lookup cannot
// be made.
bool findConvertRow(Engine &e, LookupTable *table, const char *text, int16_t compareType, ConvertRow *found) {
  int row;
  if (compareType == kCompareWhole && kReplacementColumn + 1 <= table->columns &&
      tableFindRow(table, text, 0, &row) == kTableOk) {
    *found = {static_cast<int16_t>(row), true};
    return true;
  }
  char key[kTableKeyMax + 1];
  copyText(key, sizeof key, text);
  if (tableProximity(table, key, 0.0f, windowOf(compareType), compareType) != kTableOk) {
    e.errorCode = kStanConvertLookup;
    return false;
  }
  *found = {acceptedRow(table), false};
  return true;
}

// Converts text in the table the action kept, through the table's memo of
// the rows texts settled on.
Converted convertInTable(Engine &e, LookupTable *table, const char *text, int16_t compareType,
                         Conversion &out) {
  size_t length = std::strlen(text);
  if (const ConvertRow *found = convertMemoRecall(table, text, length, compareType))
    return convertByRow(table, text, compareType, *found, out);
  ConvertRow found;
  if (!findConvertRow(e, table, text, compareType, &found)) return Converted::kError;
  convertMemoKeep(table, text, length, compareType, found);
  return convertByRow(table, text, compareType, found, out);
}

// Converts text through the action's convert table: in the table it kept,
// or by name (where a table that fails to load says so as it always has),
// keeping the table once it is found loaded.
Converted convertText(Engine &e, const char *text, int16_t compareType, Conversion &out) {
  if (text[0] == '\0') return Converted::kNo;
  PatternAction &a = *e.action;
  TableRegistry *registry = e.stan->mkContext->registry;
  if (LookupTable *table = keptTable(registry, a.convertTable)) return convertInTable(e, table, text, compareType, out);
  Converted converted = convertByName(e, a.fileName, text, compareType, out);
  if (converted != Converted::kError) keepTable(registry, a.fileName, &a.convertTable);
  return converted;
}

int16_t compareTypeOf(int16_t instruction) {
  if (instruction == kInsConvertPrefix) return kComparePrefix;
  if (instruction == kInsConvertSuffix) return kCompareSuffix;
  return kCompareWhole;
}

// The converted text of a field or variable: the replacement, or for a
// prefix or suffix the replacement and the rest with a blank between.
void joinedResult(const Conversion &c, int16_t compareType, char separator, char *out, size_t size) {
  // A '\0' separator makes this an empty string, so the same joins give "N SIDE" with a blank and
  // "NSIDE" without one.
  char gap[2] = {separator, '\0'};
  if (c.rest[0] == '\0' || compareType == kCompareWhole) {
    copyText(out, size, c.replacement);
  } else if (compareType == kComparePrefix) {
    joinTexts(out, size, c.replacement, gap);
    // out is both source and target here, which joinTexts allows.
    joinTexts(out, size, out, c.rest);
  } else {
    joinTexts(out, size, c.rest, gap);
    joinTexts(out, size, out, c.replacement);
  }
}

OperandRecord *convertedOperand(Engine &e) {
  int k = e.action->fromOperand;
  return k >= 0 && k < kMaxOperands ? &e.operands[k] : nullptr;
}

Step convertEntityText(Engine &e, int16_t compareType, const char *literal) {
  PatternAction &a = *e.action;
  bool field = a.fromKind == kEntityField;
  char text[kFieldValueSize];
  if (field) {
    if (!readField(e, a.fromField, &a.fromFieldFound, text)) return Step::kError;
  } else {
    const char *value = userVariable(e, a.fromVar);
    if (value == nullptr) return Step::kNext;
    copyText(text, sizeof text, value);
  }
  char result[kWorkBufferSize];
  if (literal != nullptr) {
    copyText(result, sizeof result, literal);
  } else {
    Conversion c;
    Converted converted = convertText(e, text, compareType, c);
    if (converted == Converted::kError) return Step::kError;
    if (converted == Converted::kNo) return Step::kNext;
    joinedResult(c, compareType, ' ', result, sizeof result);
  }
  if (!field) {
    setUserVariable(e, a.fromVar, result);
    return Step::kNext;
  }
  return writeField(e, a.fromField, &a.fromFieldFound, result) ? Step::kNext : Step::kError;
}

void setTokenValue(Token &token, const char *value, char newClass) {
  copyText(token.value, sizeof token.value, value);
  token.length = static_cast<int16_t>(std::strlen(token.value));
  if (newClass != 0) token.tokenClass = newClass;
}

Step convertOperandTemp(Engine &e, OperandRecord &op, int16_t compareType, const char *literal) {
  if (literal != nullptr) {
    copyText(op.value, sizeof op.value, literal);
    return Step::kNext;
  }
  Conversion c;
  Converted converted = convertText(e, op.value, compareType, c);
  if (converted == Converted::kError) return Step::kError;
  if (converted == Converted::kNo) return Step::kNext;
  joinedResult(c, compareType, ' ', op.spacedValue, sizeof op.spacedValue);
  joinedResult(c, compareType, '\0', op.value, sizeof op.value);
  if (compareType == kCompareWhole) copyText(op.spacedValue, sizeof op.spacedValue, op.value);
  return Step::kNext;
}

// The abbreviation of a replacement: that of its first token, tokenized
// in the scratch token table.
bool replacementAbbreviation(Engine &e, const char *replacement, char *out, size_t size) {
  StanHandle *stan = e.stan;
  Token *scratch = nullptr;
  int code = tkTokenizeWithFlags(stan->tkContext, stan->mkContext->registry, kScratchTokenTable, replacement,
                                 stan->classTableName[e.process], kTokenizerModeFlags, stan->sepList[e.process],
                                 stan->stripList[e.process], kProximityWindow, &scratch);
  if (code != 0) {
    printTokenizerText(code);
    e.errorCode = kStanTokenize;
    return false;
  }
  int count = 0;
  tkGetN(stan->tkContext, kScratchTokenTable, &count);
  copyText(out, size, count > 0 && scratch != nullptr ? scratch[0].abbreviation : "");
  return true;
}

// Token numbers after position move up by one, in every operand.
void shiftTokenNumbers(Engine &e, int position) {
  for (OperandRecord &op : e.operands) {
    // Goes through the full count, not just start to end, so tokens outside a count range are
    // renumbered too. After a split at 3, numbers 4 and 5 become 5 and 6, and 3 stays.
    for (int i = 0; i < op.count; ++i) {
      if (op.tokenNumbers[i] > position) ++op.tokenNumbers[i];
    }
  }
}

// Splits the token at position into the part that keeps the token and a
// new token after it.
Step splitToken(Engine &e, int position, const Conversion &c, bool prefix) {
  const PatternAction &a = *e.action;
  char abbreviation[kAbbreviationSize];
  if (!replacementAbbreviation(e, c.replacement, abbreviation, sizeof abbreviation)) {
    return Step::kError;
  }
  Token &token = tokenAt(e, position);
  Token added = token;
  char ownClass = token.tokenClass;
  Token &holder = prefix ? token : added;
  setTokenValue(token, prefix ? c.replacement : c.rest, prefix ? a.newClass : a.newClass2);
  setTokenValue(added, prefix ? c.rest : c.replacement, 0);
  added.tokenClass = prefix ? (a.newClass2 != 0 ? a.newClass2 : ownClass)
                            : (a.newClass != 0 ? a.newClass : ownClass);
  copyText(holder.abbreviation, sizeof holder.abbreviation, abbreviation);
  int table = e.stan->inputLayout[e.process];
  int code = tkInsertToken(e.stan->tkContext, table, static_cast<int16_t>(position + 1), &added);
  if (code != 0) {
    printTokenizerText(code);
    e.errorCode = kStanInsertToken;
    return Step::kError;
  }
  e.tokens = e.stan->tkContext->tables[table];
  if (e.tokenCount < kMaxTokens) ++e.tokenCount;
  shiftTokenNumbers(e, position);
  return Step::kNext;
}

Step convertOperandTokens(Engine &e, OperandRecord &op, int16_t compareType, const char *literal) {
  const PatternAction &a = *e.action;
  for (int i = op.start; op.count > 0 && i <= op.end; ++i) {
    int position = op.tokenNumbers[i];
    Token &token = tokenAt(e, position);
    if (literal != nullptr) {
      if (i == op.start) {
        setTokenValue(token, literal, a.newClass);
      } else {
        setTokenValue(token, "", kNullClass);
      }
      continue;
    }
    Conversion c;
    Converted converted = convertText(e, token.value, compareType, c);
    if (converted == Converted::kError) return Step::kError;
    if (converted == Converted::kNo) continue;
    if (compareType == kCompareWhole || c.rest[0] == '\0') {
      setTokenValue(token, c.replacement, a.newClass);
    } else if (splitToken(e, position, c, compareType == kComparePrefix) != Step::kNext) {
      return Step::kError;
    }
  }
  computeClassSummary(e);
  return Step::kNext;
}

}  // namespace

Step runConvert(Engine &e, int16_t instruction) {
  const PatternAction &a = *e.action;
  int16_t compareType = compareTypeOf(instruction);
  const char *literal = nullptr;
  if (a.toKind == kEntityLiteral) {
    // A missing literal becomes an empty text rather than null, because null tells the functions
    // below to use the table.
    literal = a.userCharValue != nullptr ? a.userCharValue : "";
  } else if (a.fileName == nullptr) {
    return Step::kFail;
  }
  if (a.fromKind != kEntityOperand) return convertEntityText(e, compareType, literal);
  OperandRecord *op = convertedOperand(e);
  if (op == nullptr) return Step::kFail;
  if (a.convertMode == kConvertTemp) return convertOperandTemp(e, *op, compareType, literal);
  return convertOperandTokens(e, *op, compareType, literal);
}

}  // namespace vorn
