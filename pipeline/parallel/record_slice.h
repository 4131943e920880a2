// A worker's share of the records of a file: the file is cut into blocks
// of consecutive records, dealt out to the workers in turn (block b to
// worker b mod workers), so that every worker reads the whole file but
// works on its own blocks only, and the parent can put the results back in
// the file's order block by block. A sliced source passes on the records of
// one share.
#ifndef VORN_PIPELINE_PARALLEL_RECORD_SLICE_H
#define VORN_PIPELINE_PARALLEL_RECORD_SLICE_H

#include <optional>

#include "pipeline/link/record_source.h"

namespace vorn::pipeline {

struct RecordSlice {
  int workers = 1;
  int worker = 0;  // from 0
  long blockRecords = 256;

  // The block of the record numbered number (from 1), from 0.
  long blockOf(long number) const { return (number - 1) / blockRecords; }
  bool owns(long number) const { return blockOf(number) % workers == worker; }
};

class SlicedSource : public RecordSource {
 public:
  SlicedSource(RecordSource &source, RecordSlice slice) : source_(source), slice_(slice) {}

  bool next(SourceRecord &record) override;
  // Whether the share holds a record (read ahead, and kept for next).
  bool hasRecords();
  const SourceCounts &counts() const override { return source_.counts(); }
  const std::string &name() const override { return source_.name(); }
  // Where a failure of the worker stands in the file: the number of the
  // record whose reading failed, else of the last record passed on.
  long failurePlace() const { return reading_; }

 private:
  RecordSource &source_;
  RecordSlice slice_;
  long reading_ = 0;
  std::optional<SourceRecord> ahead_;
};

}  // namespace vorn::pipeline

#endif
