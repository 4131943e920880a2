// Building a source record from the decoded values of a row: the process
// inputs joined with one blank and placed at their columns, the
// pass-through fields trimmed, their blank runs made one, upper-cased and
// padded to their widths; longer values are cut and counted. Any source
// (a file, a host's rows) builds its records here, and has the ids it
// reads checked here: each given, and none twice.
#ifndef VORN_PIPELINE_LINK_RECORD_BUILDER_H
#define VORN_PIPELINE_LINK_RECORD_BUILDER_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pipeline/layout/derived_layout.h"
#include "pipeline/link/record_source.h"

namespace vorn::pipeline {

class RecordBuilder {
 public:
  // The values of a row are given by the keys of file's columns table, in
  // its order.
  RecordBuilder(const DerivedLayout &layout, const RecordFileConfig &file);

  // Starts a record with that id.
  void start(SourceRecord &record, std::string id);
  // Starts a record with an id read at line of source (UTF-8), which must
  // not be empty nor the id of an earlier record.
  void startWithId(SourceRecord &record, std::string id, const std::string &source, long line);
  // Adds a part (a column, in the library's text) of the value of key k.
  void add(size_t k, std::string_view value);
  // Ends the record: writes its line and block.
  void finish(SourceRecord &record, SourceCounts &counts);

 private:
  struct Target {
    int column;  // from 0 in the line or the block
    int width;
    bool passThrough;
  };
  std::vector<Target> targets_;           // by key
  std::vector<std::string> values_;       // by key, the current record's
  int lineLength_ = 0;
  int blockLength_ = 0;
  std::unordered_map<std::string, long> idLines_;  // the ids read, and where
};

}  // namespace vorn::pipeline

#endif
