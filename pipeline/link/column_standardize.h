// Standardizing a delimited (or fixed-column) file by column names with one
// standardizer: the columns given are joined with one blank as the
// process's input, the record source, builder and derived layout of a link
// run do the rest, and each record gives a CSV row of its id (or number)
// and the standardizer dictionary's fields, trimmed, in UTF-8. In worker
// processes each standardizes its share of the records; the rows are the
// same for any number of workers.
#ifndef VORN_PIPELINE_LINK_COLUMN_STANDARDIZE_H
#define VORN_PIPELINE_LINK_COLUMN_STANDARDIZE_H

#include <string>
#include <vector>

#include "pipeline/host/progress_sink.h"

namespace vorn::pipeline {

struct ColumnStandardizeRun {
  std::string standardizer;  // a name, or a path
  std::string input;         // "-": standard input
  std::vector<std::string> columns;  // fixed files: column ranges ("1-30")
  std::string id;            // the id column; empty: the record's number
  std::string format;        // "csv", "tsv" or "fixed"; empty: from the extension
  std::string separator;     // one character
  std::string encoding = "utf-8";  // or "cp1252"
  bool ragged = false;
  std::string output;        // empty or "-": standard output
  int jobs = 1;
};

// A library session must be open.
void standardizeColumns(const ColumnStandardizeRun &run, ProgressSink &progress);

}  // namespace vorn::pipeline

#endif
