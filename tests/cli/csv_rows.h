// The rows of small CSV files that the kept index's tests write and read:
// lines, files of a header and rows, ids, and a removal of every few rows.
#ifndef VORN_TESTS_CLI_CSV_ROWS_H
#define VORN_TESTS_CLI_CSV_ROWS_H

#include <string>
#include <vector>

namespace vorn::testing {

std::vector<std::string> linesOf(const std::string &text);
// The text of a CSV file of header and rows.
std::string joined(const std::string &header, const std::vector<std::string> &rows);
// The first field of a row.
std::string idOf(const std::string &row);

// Rows parted: those at each period-th place from phase go, one id a line
// in goneIds; the others stay, in order.
struct PartedRows {
  std::vector<std::string> staying;
  std::string goneIds;
};
PartedRows partEvery(const std::vector<std::string> &rows, size_t period, size_t phase);

}  // namespace vorn::testing

#endif
