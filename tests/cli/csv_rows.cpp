// The rows of small CSV files that the kept index's tests write and read.
#include "csv_rows.h"

#include <sstream>

namespace vorn::testing {

// Splits CSV text into lines, joins rows into a file, and parts rows into the ids to remove and
// the rows that stay; a final line break yields no empty last line.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::string &header, const std::vector<std::string> &rows) {
  std::string text = header + "\n";
  for (const std::string &row : rows) text += row + "\n";
  return text;
}

std::string idOf(const std::string &row) { return row.substr(0, row.find(',')); }

PartedRows partEvery(const std::vector<std::string> &rows, size_t period, size_t phase) {
  PartedRows parted;
  for (size_t r = 0; r < rows.size(); ++r) {
    // With period 3 and phase 1, rows 1, 4 and 7 go, counted from 0. period must not be 0, and a
    // phase of period or more removes nothing.
    if (r % period == phase)
      parted.goneIds += idOf(rows[r]) + "\n";
    else
      parted.staying.push_back(rows[r]);
  }
  return parted;
}

}  // namespace vorn::testing
