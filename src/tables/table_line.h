// The lines of a table file: reading them 253 characters at a time,
// telling the header, data, comment and blank lines apart, reading the
// header's attributes and splitting a data line into its fields.
#ifndef VORN_TABLES_TABLE_LINE_H
#define VORN_TABLES_TABLE_LINE_H

#include "tables/table.h"

namespace vorn {

// What the next call of readTableLine found.
enum class TableLineKind { kHeader, kData, kSkip, kEnd, kReadError };

struct TableLineReader {
  void *stream;
  bool firstLine;  // the header is only recognised on the first line read
  char line[kTableLineSize];
};

void startTableLines(TableLineReader *reader, void *stream);
TableLineKind readTableLine(TableLineReader *reader, char comment);

// Applies the header line's attribute pairs to format: 0, or 2 when the
// header is invalid.  attributeNames are the registry's five names.
int applyTableHeader(char *line, const char *const attributeNames[5], TableFormat *format);

// Splits a data line in place into at most kTableMaxFields fields (each
// NUL-terminated inside line).  0; 8 for a misplaced or unclosed quote;
// 4 for more than kTableMaxFields fields.
int splitTableLine(char *line, char separator, char comment, char *fields[kTableMaxFields],
                   int *fieldCount);

}  // namespace vorn

#endif
