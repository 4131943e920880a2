// Passing on the records of a worker's share.
#include "pipeline/parallel/record_slice.h"

namespace vorn::pipeline {

bool SlicedSource::hasRecords() {
  if (ahead_) return true;
  SourceRecord record;
  if (!next(record)) return false;
  ahead_ = std::move(record);
  return true;
}

bool SlicedSource::next(SourceRecord &record) {
  if (ahead_) {
    record = std::move(*ahead_);
    ahead_.reset();
    return true;
  }
  for (;;) {
    // Records of other shares are counted too, because owns needs the record's number in the whole
    // file. A record kept by hasRecords was already counted when read.
    ++reading_;
    if (!source_.next(record)) return false;
    if (slice_.owns(reading_)) return true;
  }
}

}  // namespace vorn::pipeline
