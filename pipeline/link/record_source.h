// Where the records of a link run come from, as the derived layout wants
// them: for each record the standardizer's input line (each process's input
// at its columns), the pass-through block that follows the key string in
// the case record, and the record's id. A file is one source; a host may
// feed rows of its own through the same layout.
#ifndef VORN_PIPELINE_LINK_RECORD_SOURCE_H
#define VORN_PIPELINE_LINK_RECORD_SOURCE_H

#include <string>

#include "pipeline/text/library_text.h"

namespace vorn::pipeline {

struct SourceRecord {
  long number = 0;        // in its source, from 1
  std::string id;         // as read, UTF-8
  std::string line;       // the standardizer's input, without a line end
  std::string passBlock;  // the pass-through fields at their widths
};

// What reading a source cut and could not decode.
struct SourceCounts {
  long cutValues = 0;  // values longer than their columns, cut
  DecodeReport decode;
};

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The next record; false at the end.
  virtual bool next(SourceRecord &record) = 0;
  virtual const SourceCounts &counts() const = 0;
  // For messages: the file, or what the host calls its rows.
  virtual const std::string &name() const = 0;
};

}  // namespace vorn::pipeline

#endif
