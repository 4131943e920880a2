// Convert tables: lookup tables of keys, replacements and optional lowest
// acceptance scores that CONVERT actions name, loaded into the context's
// registry under their file names and checked row by row.
#include <cstring>

#include "matchkey/matchkey.h"
#include "standardizer/compiler/actions.h"
#include "standardizer/compiler/compile_messages.h"
#include "standardizer/compiler/pattern_file.h"
#include "standardizer/compiler/stan_handle.h"
#include "tables/table.h"

namespace vorn {
namespace {

constexpr size_t kMaxConvertText = 39;
constexpr double kMaxWeight = 900.0;
// A convert table is loaded under the name its file was found under.
static_assert(kValueFilePathSize == kTableNameMax + 1);

int loadMessage(int code) {
  switch (code) {
    case kTableCannotOpen:
      return 134;
    case kTableNoMemory:
      return 136;
    case kTableTooLarge:
      return 137;
    default:
      return 135;
  }
}

// A weight of digits, blanks, tabs and one decimal point, from 0 to 900.
bool isWeight(const char *text) {
  double value = 0.0;
  double scale = 0.0;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p == ' ' || *p == '\t') continue;
    if (*p == '.') {
      if (scale != 0.0) return false;
      scale = 1.0;
      continue;
    }
    if (*p < '0' || *p > '9') return false;
    if (scale == 0.0) {
      value = value * 10 + (*p - '0');
    } else {
      scale /= 10;
      value += (*p - '0') * scale;
    }
  }
  return value <= kMaxWeight;
}

bool rowError(PatternFile *file, int message, const char *name, const char *field) {
  printCompileMessage(message);
  printFollowUp(name);
  printFollowUp(field);
  patternFileFailed(file);
  return false;
}

}  // namespace

bool loadConvertTable(PatternFile *file, const char *name) {
  TableRegistry *registry = file->stan->mkContext->registry;
  int code = tblLoad(registry, name, name, 'I');
  if (code != kTableOk) {
    patternErrorWith(file, loadMessage(code), name);
    return false;
  }
  char field[kTableRowTextSize] = "";
  for (int row = 1; tblGetField(registry, name, row, 1, field, sizeof field) == kTableOk; ++row) {
    if (std::strlen(field) > kMaxConvertText) return rowError(file, 138, name, field);
    if (tblGetField(registry, name, row, 2, field, sizeof field) != kTableOk || field[0] == '\0' ||
        std::strlen(field) > kMaxConvertText) {
      return rowError(file, 139, name, field);
    }
    if (tblGetField(registry, name, row, 3, field, sizeof field) == kTableOk && field[0] != '\0' &&
        !isWeight(field)) {
      return rowError(file, 140, name, field);
    }
  }
  return true;
}

}  // namespace vorn
