// What a run tells its host as it goes through the records of a file, so
// that the host can show how far it has come: a pass over records starts,
// each record is done, the pass ends.
#ifndef VORN_PIPELINE_HOST_PROGRESS_SINK_H
#define VORN_PIPELINE_HOST_PROGRESS_SINK_H

#include <string>

namespace vorn::pipeline {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // what names the records of the pass ("reference records").
  virtual void startPass(const std::string &what) = 0;
  virtual void recordDone() = 0;
  // Also when the pass fails.
  virtual void endPass() = 0;
};

// Tells nobody.
class NoProgress final : public ProgressSink {
 public:
  void startPass(const std::string &) override {}
  void recordDone() override {}
  void endPass() override {}
};

// One pass of a run: started when made, ended when it goes; it counts its
// records.
class ProgressPass {
 public:
  ProgressPass(ProgressSink &sink, const std::string &what) : sink_(sink) { sink_.startPass(what); }
  ~ProgressPass() { sink_.endPass(); }
  ProgressPass(const ProgressPass &) = delete;
  ProgressPass &operator=(const ProgressPass &) = delete;

  void add() {
    ++count_;
    sink_.recordDone();
  }
  long count() const { return count_; }

 private:
  ProgressSink &sink_;
  long count_ = 0;
};

}  // namespace vorn::pipeline

#endif
