// Reading, classifying and splitting the lines of a table file.
#include "tables/table_line.h"

#include <cstring>

#include "frame/callbacks.h"
#include "frame/text.h"

namespace vorn {
namespace {

// Turns the raw lines of a table file into header settings and field pointers. After
// startTableLines, each readTableLine call refills the reader's one line buffer and tells what
// kind of line it holds: applyTableHeader takes a header line, splitTableLine a data line. Both
// write NULs into the line they are given, and the field pointers point into it, so they last only
// until that buffer is overwritten.
const char kHeaderMark[] = "\\FORMAT\\";
constexpr int kHeaderMarkLength = 8;

bool isTableSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

char *skipSpace(char *p) {
  while (isTableSpace(*p)) ++p;
  return p;
}

// A tab is not in this set, so it can be the value of SEP. Blanks around the equals sign are
// skipped: SORT = N reads like SORT=N.
bool isHeaderWordEnd(char c) { return c == ' ' || c == '=' || c == '\n' || c == '\r'; }

// The next word of the header text at *cursor, NUL-terminated in place,
// or null when no word is left.
char *nextHeaderWord(char **cursor) {
  char *p = *cursor;
  while (*p != '\0' && isHeaderWordEnd(*p)) ++p;
  if (*p == '\0') return nullptr;
  char *word = p;
  while (*p != '\0' && !isHeaderWordEnd(*p)) ++p;
  if (*p != '\0') *p++ = '\0';
  *cursor = p;
  return word;
}

bool isOneOf(char c, const char *letters) { return c != '\0' && std::strchr(letters, c) != nullptr; }

int applyAttribute(int attribute, const char *value, TableFormat *format) {
  // SORT and COMPARE go by the first letter in either case, so SORT=yes sets Y.
  char first = static_cast<char>(toUpperChar(static_cast<unsigned char>(value[0])));
  switch (attribute) {
    case 0:
      format->keyColumn = parseDecimal(value, 5);
      return format->keyColumn < 0 ? kTableBadFormat : kTableOk;
    case 1:
      format->separator = value[0];
      return kTableOk;
    case 2:
      format->sort = first;
      return isOneOf(first, "YNS") ? kTableOk : kTableBadFormat;
    case 3:
      format->comment = value[0];
      return kTableOk;
    default:
      format->compare = first;
      return isOneOf(first, "OIUC") ? kTableOk : kTableBadFormat;
  }
}

}  // namespace

void startTableLines(TableLineReader *reader, void *stream) {
  reader->stream = stream;
  reader->firstLine = true;
  reader->line[0] = '\0';
}

TableLineKind readTableLine(TableLineReader *reader, char comment) {
  if (cbFgets(reader->line, kTableLineSize, reader->stream) == nullptr)
    return cbFeof(reader->stream) ? TableLineKind::kEnd : TableLineKind::kReadError;
  bool first = reader->firstLine;
  // Cleared whatever the first read held, so a header mark on a later line gets no special
  // treatment.
  reader->firstLine = false;
  if (first && strNCmpNoCase(reader->line, kHeaderMark, kHeaderMarkLength) == 0)
    return TableLineKind::kHeader;
  char start = *skipSpace(reader->line);
  if (start == '\0' || start == comment) return TableLineKind::kSkip;
  return TableLineKind::kData;
}

// Needs a line that readTableLine called a header, since the mark is skipped unchecked. Settings
// before a faulty one stay in format, and a repeated attribute overwrites the earlier value.
int applyTableHeader(char *line, const char *const attributeNames[5], TableFormat *format) {
  char *cursor = line + kHeaderMarkLength;
  while (char *name = nextHeaderWord(&cursor)) {
    int attribute = 0;
    while (attribute < 5 && strCmpNoCase(name, attributeNames[attribute]) != 0) ++attribute;
    char *value = nextHeaderWord(&cursor);
    if (attribute == 5 || value == nullptr) return kTableBadFormat;
    int code = applyAttribute(attribute, value, format);
    if (code != kTableOk) return code;
  }
  return kTableOk;
}

// With a comma as separator, A,"B C",,D gives A, B C, an empty field and D. A separator at the end
// of the line adds no field, and a line without fields returns kTableOk with a count of 0.
int splitTableLine(char *line, char separator, char comment, char *fields[kTableMaxFields],
                   int *fieldCount) {
  enum { kBetween, kPlain, kQuoted } state = kBetween;
  bool afterQuote = false;  // between fields, right after a closing quote
  int count = 0;
  *fieldCount = 0;
  char *p = skipSpace(line);
  for (;;) {
    char c = *p;
    if (c == '\0' || c == '\n' || c == '\r') {
      if (state == kQuoted) return kTableNoData;
      *p = '\0';
      break;
    }
    // Tested before comment and separator, so both are plain text inside quotes.
    if (state == kQuoted) {
      if (c == '"') {
        *p = '\0';
        p = skipSpace(p + 1);
        state = kBetween;
        afterQuote = true;
      } else {
        ++p;
      }
      continue;
    }
    if (c == comment) {
      *p = '\0';
      break;
    }
    if (c == '"') {
      if (state == kPlain) return kTableNoData;
      if (count == kTableMaxFields) return kTableTooLarge;
      fields[count++] = p + 1;
      state = kQuoted;
      ++p;
      continue;
    }
    if (c == separator || c == '\t') {
      // A separator met between fields stands for an empty one, except right after a closing
      // quote, where it ends the quoted field, or when the separator is a space.
      if (state == kBetween && separator != ' ' && !afterQuote) {
        if (count == kTableMaxFields) return kTableTooLarge;
        fields[count++] = p;
      }
      *p = '\0';
      p = skipSpace(p + 1);
      state = kBetween;
      afterQuote = false;
      continue;
    }
    if (state == kBetween) {
      if (count == kTableMaxFields) return kTableTooLarge;
      fields[count++] = p;
      state = kPlain;
      afterQuote = false;
    }
    ++p;
  }
  *fieldCount = count;
  return kTableOk;
}

}  // namespace vorn
