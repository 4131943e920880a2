// The header row of a delimited file, as vorn init reads it: the separator
// (from the extension, else the one of , ; TAB | that the header row uses
// most), whether the file is UTF-8, and the column names.
#ifndef VORN_PIPELINE_INIT_FILE_HEADER_H
#define VORN_PIPELINE_INIT_FILE_HEADER_H

#include <string>
#include <vector>

namespace vorn::pipeline {

struct FileHeader {
  std::string path;
  char separator = ',';
  bool separatorImplied = true;  // the configuration need not say it (',' or, for .tsv, TAB)
  bool utf8 = true;              // else the file is read as Windows-1252
  std::vector<std::string> columns;  // in UTF-8
};

// Throws pipeline::Error when the file cannot be read or has no header row.
FileHeader readFileHeader(const std::string &path);

}  // namespace vorn::pipeline

#endif
