// Passing on the records of a worker's share.
#include "pipeline/parallel/record_slice.h"

namespace vorn::pipeline {

bool SlicedSource::next(SourceRecord &record) {
  for (;;) {
    ++reading_;
    if (!source_.next(record)) return false;
    if (slice_.owns(reading_)) return true;
  }
}

}  // namespace vorn::pipeline
