// A cookie stream pulling the lines of a record source.
#include "pipeline/link/record_feed.h"

#include <stdio_ext.h>

#include <cstring>

#include "pipeline/host/error.h"

namespace vorn::pipeline {

// Serves a record source to the standardizer as a stdio stream whose reads are answered from the
// source's lines. Each record pulled leaves its text in the pending bytes and queues the rest, so
// take must be called once for each record given back, in the same order. An exception from the
// source is held at the stream boundary until nextRecord throws it again.
RecordFeed::~RecordFeed() {
  if (stream_ != nullptr) std::fclose(stream_);
}

FileTarget RecordFeed::target() {
  FileTarget target{FileTarget::kHostStream, ""};
  target.openStream = open;
  target.streamOwner = this;
  return target;
}

FILE *RecordFeed::open(void *owner) {
  RecordFeed *feed = static_cast<RecordFeed *>(owner);
  cookie_io_functions_t functions = {read, nullptr, nullptr, close};
  feed->stream_ = fopencookie(feed, "r", functions);
  return feed->stream_;
}

void RecordFeed::moveTo(RecordSource *source) {
  source_ = source;
  pending_.clear();
  pendingStart_ = 0;
  waiting_.clear();
  if (stream_ == nullptr) return;
  // Bytes that stdio had buffered from the old source would otherwise come before the new one's
  // lines, and an end-of-file mark left set could end reading before the new source is asked.
  __fpurge(stream_);
  std::clearerr(stream_);
}

SourceRecord RecordFeed::take() {
  if (waiting_.empty()) failUsage("the standardizer gave back a record that its input did not hold");
  SourceRecord record = std::move(waiting_.front());
  waiting_.pop_front();
  return record;
}

void RecordFeed::rethrowFailure() const {
  if (failure_) std::rethrow_exception(failure_);
}

ssize_t RecordFeed::read(void *cookie, char *buffer, size_t size) {
  RecordFeed *feed = static_cast<RecordFeed *>(cookie);
  size_t given = 0;
  try {
    while (given < size) {
      if (feed->pendingStart_ == feed->pending_.size()) {
        // At the source's end the bytes gathered so far are returned; a result of 0 is what stdio
        // takes as end of file.
        if (!feed->source_->next(feed->record_)) break;
        feed->pending_.swap(feed->record_.line);
        feed->pending_.push_back('\n');
        feed->pendingStart_ = 0;
        feed->record_.line.clear();
        feed->waiting_.push_back(std::move(feed->record_));
      }
      size_t part = std::min(size - given, feed->pending_.size() - feed->pendingStart_);
      std::memcpy(buffer + given, feed->pending_.data() + feed->pendingStart_, part);
      feed->pendingStart_ += part;
      given += part;
    }
  } catch (...) {
    feed->failure_ = std::current_exception();
    return -1;
  }
  return static_cast<ssize_t>(given);
}

bool nextRecord(Standardizer &standardizer, const RecordFeed *feed) {
  bool more = false;
  try {
    more = standardizer.next();
  } catch (const Error &) {
    if (feed != nullptr) feed->rethrowFailure();
    throw;
  }
  if (feed != nullptr) feed->rethrowFailure();
  return more;
}

int RecordFeed::close(void *cookie) {
  // Keeps the destructor from closing a second time a stream that the library has closed.
  static_cast<RecordFeed *>(cookie)->stream_ = nullptr;
  return 0;
}

}  // namespace vorn::pipeline
