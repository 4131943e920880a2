// Rows of a CSV file (RFC 4180): fields joined with commas, a field quoted
// when it holds a comma, a quote, a line break or blanks at an end, its
// quotes doubled; rows end in LF.
#ifndef VORN_PIPELINE_FILES_CSV_WRITER_H
#define VORN_PIPELINE_FILES_CSV_WRITER_H

#include <string>
#include <string_view>

namespace vorn::pipeline {

class CsvRow {
 public:
  CsvRow &add(std::string_view field);
  // The row with its line end; the row starts empty again.
  std::string take();

 private:
  std::string text_;
  bool empty_ = true;
};

}  // namespace vorn::pipeline

#endif
