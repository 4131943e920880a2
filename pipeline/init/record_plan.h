// How vorn init places the columns of one file: the id, the columns that
// feed the name and address standardizers, the fields passed through, and
// the columns it leaves out, each with what it guessed.
#ifndef VORN_PIPELINE_INIT_RECORD_PLAN_H
#define VORN_PIPELINE_INIT_RECORD_PLAN_H

#include <string>
#include <vector>

#include "pipeline/init/column_roles.h"
#include "pipeline/init/file_header.h"

namespace vorn::pipeline {

// A pass-through field: its name in the configuration and its column.
struct PassThrough {
  std::string field;  // "city", "zip", "birth" ...
  std::string column;
};

// A column and what became of it, for the report and the comments.
struct PlacedColumn {
  std::string column;
  ColumnRole role;
  std::string use;  // "the id", "name", "pass-through field zip", or why it is left out
};

struct RecordPlan {
  FileHeader header;
  std::string idColumn;  // empty: none was found
  std::vector<std::string> nameColumns;     // joined with a blank for the name standardizer
  std::vector<std::string> addressColumns;  // the same for the address standardizer
  std::vector<PassThrough> passThrough;
  std::vector<PlacedColumn> columns;  // every column of the header, in order
  bool has(const std::string &field) const;  // "name", "address" or a pass-through field
};

RecordPlan planRecords(const FileHeader &header);

}  // namespace vorn::pipeline

#endif
