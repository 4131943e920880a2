// Loading a classification table and checking its rows, and reading the
// acceptance scores of its fourth column.
#include <cstring>

#include "tables/table.h"
#include "tokenizer/classify.h"

namespace vorn {
namespace {

// One less than the buffers of a token, which also hold the NUL.
constexpr size_t kWordMax = kTokenTextSize - 1;
constexpr size_t kAbbrevMax = kTokenAbbrevSize - 1;
constexpr float kHighestScore = 900.0f;

bool rowIsValid(const LookupTable *table, int row) {
  if (std::strlen(tableCell(table, row, 0)) > kWordMax) return false;
  // Must come before the cells of columns 2 and 3 are read.
  if (table->columns < 3) return false;
  if (std::strlen(tableCell(table, row, 1)) > kAbbrevMax) return false;
  if (std::strlen(tableCell(table, row, 2)) > 1) return false;
  // The score is optional: a missing column or an empty cell passes, and only a score that is
  // present has to parse and lie from 0 to 900.
  if (table->columns < 4 || tableCell(table, row, 3)[0] == '\0') return true;
  float score;
  return parseAcceptScore(tableCell(table, row, 3), &score) && score >= 0.0f &&
         score <= kHighestScore;
}

}  // namespace

int tokenizerCodeOfTable(int tableCode) {
  if (tableCode == kTableCannotOpen || tableCode == kTableNoMemory || tableCode == kTableTooLarge)
    return tableCode;
  return kTkTableFormat;
}

// Needs at least one digit, before or after the point, so "5." and ".5" pass and "." fails. *score
// is left unchanged on failure.
bool parseAcceptScore(const char *text, float *score) {
  const char *p = text;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  double value = 0.0;
  int digits = 0;
  // For "12.5" value goes 1, 12, and the fraction then adds 5 * 0.1.
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) value = value * 10.0 + (*p - '0');
  if (*p == '.') {
    double scale = 0.1;
    for (++p; *p >= '0' && *p <= '9'; ++p, ++digits, scale /= 10.0) value += (*p - '0') * scale;
  }
  // Leading and trailing zeros count towards the 12 digits.
  if (digits == 0 || *p != '\0' || digits > 12) return false;
  *score = static_cast<float>(negative ? -value : value);
  return true;
}

int tkLoadClassTable(TableRegistry *registry, const char *tableName, const char *fileName,
                     int *errorRow) {
  *errorRow = 0;
  int code = tblLoad(registry, tableName, fileName, 'I');
  if (code != kTableOk) return tokenizerCodeOfTable(code);
  LookupTable *table;
  // tblLoad gives back no pointer, so the table is looked up by name. One that was loaded earlier
  // is checked again in the same way.
  code = tblResolve(registry, tableName, &table);
  if (code != kTableOk) return tokenizerCodeOfTable(code);
  // Stops at the first bad row. Its number counts from 1, so an errorRow of 0 beside an error code
  // means that loading failed.
  for (int row = 0; row < table->rows; ++row) {
    if (rowIsValid(table, row)) continue;
    *errorRow = row + 1;
    return kTkInvalidEntry;
  }
  return kTkOk;
}

}  // namespace vorn
