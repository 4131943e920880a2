// Records of a file that the configuration names: a delimited file read by
// column name, or a fixed-column file read by column ranges. Each field is
// decoded once into the library's text through the run's codec; the id is
// kept as read. A duplicate id is an error naming both lines.
#ifndef VORN_PIPELINE_LINK_FILE_RECORD_SOURCE_H
#define VORN_PIPELINE_LINK_FILE_RECORD_SOURCE_H

#include <memory>
#include <string>
#include <vector>

#include "pipeline/config/column_config.h"
#include "pipeline/files/delimited_reader.h"
#include "pipeline/files/text_files.h"
#include "pipeline/link/record_builder.h"

namespace vorn::pipeline {

class FileRecordSource : public RecordSource {
 public:
  // Opens the file and finds its columns; a column the header lacks is an
  // error at its line of the configuration, listing the header's columns.
  FileRecordSource(const RecordFileConfig &file, const DerivedLayout &layout, TextCodec &codec);

  bool next(SourceRecord &record) override;
  const SourceCounts &counts() const override { return counts_; }
  const std::string &name() const override { return name_; }

 private:
  // Where a key's parts come from: column numbers of a delimited file, or
  // ranges of a fixed one.
  struct KeyColumns {
    std::vector<size_t> columns;
    std::vector<ColumnRange> ranges;
  };

  void findColumns(const RecordFileConfig &file, const std::string &configPath);
  bool nextDelimited(SourceRecord &record);
  bool nextFixed(SourceRecord &record);
  // Starts the record with the id read at line, in UTF-8.
  void startRecord(SourceRecord &record, std::string id, long line);

  std::string name_;
  InputEncoding encoding_;
  TextCodec &codec_;
  RecordBuilder builder_;
  std::unique_ptr<DelimitedReader> delimited_;
  std::unique_ptr<LineReader> fixed_;
  bool hasId_ = false;
  size_t idColumn_ = 0;
  ColumnRange idRange_;
  std::vector<KeyColumns> keys_;
  DelimitedRecord row_;
  std::string text_;
  long records_ = 0;
  SourceCounts counts_;
};

}  // namespace vorn::pipeline

#endif
