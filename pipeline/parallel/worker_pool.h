// Work shared among forked worker processes. Each worker inherits the
// parent's memory (a run's loaded rules, its reference records) copy on
// write, does its share, writes its output to a file of its own and hands
// back a result; it tells the parent over a pipe how many records it has
// done, and how it failed. The library's process-wide state is never
// shared between two processes at once: each worker has its own copy, and
// opens its own files.
//
// The first failure wins: the one whose place in the file comes first, with
// its message as the worker threw it; a worker ended by a signal, or that
// exits without a word, fails the run too.
#ifndef VORN_PIPELINE_PARALLEL_WORKER_POOL_H
#define VORN_PIPELINE_PARALLEL_WORKER_POOL_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/files/run_folder.h"
#include "pipeline/host/progress_sink.h"

namespace vorn::pipeline {

// A worker's side of its pipe to the parent.
class WorkerChannel : public ProgressSink {
 public:
  WorkerChannel(int pipe, FILE *output) : pipe_(pipe), output_(output) {}

  // The worker's output file.
  FILE *output() const { return output_; }
  // What the worker hands back when it is done.
  void setResult(std::string result) { result_ = std::move(result); }
  const std::string &result() const { return result_; }
  // Gives the place (a record number) of the failure being reported.
  void placeFailures(std::function<long()> place) { place_ = std::move(place); }
  long failurePlace() const;

  // Records done are sent to the parent now and then.
  void startPass(const std::string &) override {}
  void recordDone() override;
  void endPass() override;

  // Sends a message of kind ('p' progress, 'e' failure, 'r' result).
  void send(char kind, const std::string &payload) const;

 private:
  int pipe_;
  FILE *output_;
  std::string result_;
  std::function<long()> place_;
  long unsent_ = 0;
};

struct WorkerOutput {
  std::string path;    // the worker's output file
  std::string result;  // what it handed back
};

// Runs work(worker, channel) in each of workers forked processes (worker
// from 0), their output files in folder, and counts the records they do as
// one pass of progress named what. Throws the first failure.
std::vector<WorkerOutput> runWorkers(int workers, const RunFolder &folder, ProgressSink &progress,
                                     const std::string &what,
                                     const std::function<void(int, WorkerChannel &)> &work);

}  // namespace vorn::pipeline

#endif
