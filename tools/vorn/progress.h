// The one-line progress counter of long runs: records so far and records
// per second on standard error, shown only when standard error is a
// terminal and only once a run has lasted a second.
#ifndef VORN_TOOLS_PROGRESS_H
#define VORN_TOOLS_PROGRESS_H

#include <chrono>
#include <optional>
#include <string>

#include "pipeline/host/progress_sink.h"

namespace vorn::cli {

class Progress {
 public:
  // what names the records counted ("reference records"); quiet turns the
  // counter off.
  Progress(std::string what, bool quiet);
  ~Progress();
  Progress(const Progress &) = delete;
  Progress &operator=(const Progress &) = delete;

  void add(long records = 1);
  long count() const { return count_; }

 private:
  void draw(std::chrono::steady_clock::time_point now);

  std::string what_;
  bool shown_;
  long count_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
};

// A counter for each pass of a pipeline run.
class ProgressDisplay final : public pipeline::ProgressSink {
 public:
  explicit ProgressDisplay(bool quiet) : quiet_(quiet) {}

  void startPass(const std::string &what) override { progress_.emplace(what, quiet_); }
  void recordDone() override { progress_->add(); }
  void endPass() override { progress_.reset(); }

 private:
  bool quiet_;
  std::optional<Progress> progress_;
};

// Wipes the counter's line, if one is showing, so that a message can take
// its place; the counter redraws itself at its next step.
void clearProgressLine();

}  // namespace vorn::cli

#endif
