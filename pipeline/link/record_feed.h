// The standardizer's input stream over a record source: the library reads
// lines, which the feed pulls from the source as it asks; the id and the
// pass-through block of each line wait in a queue until the standardizer
// has given that record back. Between passes the host puts another source
// behind the same stream, so that one compiled specification serves both.
#ifndef VORN_PIPELINE_LINK_RECORD_FEED_H
#define VORN_PIPELINE_LINK_RECORD_FEED_H

#include <cstdio>
#include <deque>
#include <exception>
#include <string>

#include "pipeline/host/session.h"
#include "pipeline/link/record_source.h"
#include "pipeline/standardize/standardizer.h"

namespace vorn::pipeline {

class RecordFeed {
 public:
  explicit RecordFeed(RecordSource *source) : source_(source) {}
  // Closes the stream unless the library closed it.
  ~RecordFeed();
  RecordFeed(const RecordFeed &) = delete;
  RecordFeed &operator=(const RecordFeed &) = delete;

  // What the library opens as its input.
  FileTarget target();
  // Reads source from now on, from its first record.
  void moveTo(RecordSource *source);
  // The id and block of the next record the standardizer gave back.
  SourceRecord take();
  // Throws what reading the source threw, which cannot pass through the
  // library's frames: the library saw a failed read.
  void rethrowFailure() const;

 private:
  static FILE *open(void *feed);
  static ssize_t read(void *cookie, char *buffer, size_t size);
  static int close(void *cookie);

  RecordSource *source_;
  FILE *stream_ = nullptr;
  std::string pending_;  // line text not yet read by the library
  size_t pendingStart_ = 0;
  SourceRecord record_;
  std::deque<SourceRecord> waiting_;
  std::exception_ptr failure_;
};

// The standardizer's next record; a failure of the feed's source comes
// through the library as a failed read, and is thrown as itself. A null
// feed: the standardizer reads a file.
bool nextRecord(Standardizer &standardizer, const RecordFeed *feed);

}  // namespace vorn::pipeline

#endif
