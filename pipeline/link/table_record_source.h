// Records of rows that a host holds by column (a data frame's columns as
// UTF-8 texts), read by the column names of a file table as a delimited
// file's are: the id from the id column, else the row's number, and each
// value decoded once into the library's text through the run's codec.
#ifndef VORN_PIPELINE_LINK_TABLE_RECORD_SOURCE_H
#define VORN_PIPELINE_LINK_TABLE_RECORD_SOURCE_H

#include <string>
#include <vector>

#include "pipeline/config/column_config.h"
#include "pipeline/link/record_builder.h"

namespace vorn::pipeline {

struct RecordTable {
  std::string name;  // what the host calls the rows, for messages
  std::vector<std::string> columnNames;
  std::vector<std::vector<std::string>> columns;  // by column, a value for each row
  long firstNumber = 1;  // the first row's number: its record number, its id without an id column
};

class TableRecordSource : public RecordSource {
 public:
  // Finds the file table's columns among the table's; a column it lacks is
  // an error at its line of the configuration, listing the table's columns.
  // The table must outlive the source.
  TableRecordSource(const RecordTable &table, const RecordFileConfig &file, const DerivedLayout &layout,
                    TextCodec &codec);

  bool next(SourceRecord &record) override;
  const SourceCounts &counts() const override { return counts_; }
  const std::string &name() const override { return table_.name; }

 private:
  size_t columnOf(const std::string &column, const std::string &where) const;

  const RecordTable &table_;
  TextCodec &codec_;
  RecordBuilder builder_;
  bool hasId_ = false;
  size_t idColumn_ = 0;
  std::vector<std::vector<size_t>> keyColumns_;  // by key of the columns table
  size_t rows_ = 0;
  size_t row_ = 0;  // the next one
  std::string text_;
  SourceCounts counts_;
};

}  // namespace vorn::pipeline

#endif
