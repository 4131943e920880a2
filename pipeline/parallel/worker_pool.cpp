// Forking the workers, reading their pipes and waiting for them.
#include "pipeline/parallel/worker_pool.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// A progress message goes out once for this many records, which spares a pipe write for each
// record.
constexpr long kProgressStep = 512;

struct Failure {
  long place;
  Error error;
};

// A worker as the parent sees it: its process, its pipe and what came
// through it so far.
struct Worker {
  pid_t process = -1;
  int pipe = -1;
  std::string received;
  std::string result;
  std::optional<Failure> failure;
  bool resulted = false;
};

// A pipe may take only part of the data at a time, so the loop goes on from where the last write
// stopped. A write interrupted by a signal is tried again.
void writeAll(int descriptor, const char *data, size_t size) {
  while (size > 0) {
    ssize_t written = write(descriptor, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) _exit(3);  // the parent is gone
    data += written;
    size -= static_cast<size_t>(written);
  }
}

// Lays out a failure as the bytes of place, one byte for the kind and then the message. failureOf
// takes it apart by the same offsets, so the two must change together.
std::string failurePayload(long place, const Error &error) {
  std::string payload(sizeof place, '\0');
  std::memcpy(payload.data(), &place, sizeof place);
  payload += static_cast<char>(error.kind());
  return payload + error.what();
}

Failure failureOf(const std::string &payload) {
  long place = 0;
  std::memcpy(&place, payload.data(), sizeof place);
  Error::Kind kind = static_cast<Error::Kind>(payload[sizeof place]);
  return {place, Error(kind, payload.substr(sizeof place + 1))};
}

// The worker's process: it never returns, and leaves the parent's files
// and folders (whose destructors would remove them) alone.
[[noreturn]] void runWorker(int worker, int pipe, const std::string &path,
                            const std::function<void(int, WorkerChannel &)> &work) {
  FILE *output = std::fopen(path.c_str(), "wb");
  WorkerChannel channel(pipe, output);
  int status = 0;
  try {
    // The test stands inside the try so that a file that cannot be opened is reported through the
    // pipe like other failures.
    if (output == nullptr) failInput(path + ": cannot write a worker's output: " + std::strerror(errno));
    work(worker, channel);
    // The file is closed before the result is sent because _exit does not flush stdio buffers, and
    // a full disk may show only at the close. A worker that reports a result has therefore written
    // its whole output.
    if (std::fclose(output) != 0) failInput(path + ": cannot write a worker's output: " + std::strerror(errno));
    channel.send('r', channel.result());
  } catch (const Error &error) {
    channel.send('e', failurePayload(channel.failurePlace(), error));
    status = 1;
  } catch (const std::exception &error) {
    channel.send('e', failurePayload(channel.failurePlace(), Error(Error::kBadInput, error.what())));
    status = 1;
  }
  _exit(status);
}

// Takes the whole messages received so far.
void takeMessages(Worker &worker, ProgressPass &pass) {
  // A message is one byte of kind, eight of length and then the payload. Reads from the pipe stop
  // at arbitrary points, so an incomplete message stays in received until more arrives. If 12
  // bytes of a 17-byte progress message are there, the loop returns and waits for the other 5.
  const size_t head = 1 + sizeof(uint64_t);
  while (worker.received.size() >= head) {
    uint64_t length = 0;
    std::memcpy(&length, worker.received.data() + 1, sizeof length);
    if (worker.received.size() < head + length) return;
    char kind = worker.received[0];
    std::string payload = worker.received.substr(head, length);
    worker.received.erase(0, head + length);
    if (kind == 'p') {
      long records = 0;
      std::memcpy(&records, payload.data(), sizeof records);
      for (long r = 0; r < records; ++r) pass.add();
    } else if (kind == 'e') {
      worker.failure = failureOf(payload);
    } else {
      worker.result = std::move(payload);
      worker.resulted = true;
    }
  }
}

// Reads every pipe until each worker has closed its own.
void readPipes(std::vector<Worker> &workers, ProgressPass &pass) {
  // The pipes are emptied before any worker is waited for, since a worker blocked on a full pipe
  // would never exit.
  size_t open = workers.size();
  char buffer[65536];
  while (open > 0) {
    std::vector<pollfd> polled;
    for (const Worker &worker : workers)
      if (worker.pipe >= 0) polled.push_back({worker.pipe, POLLIN, 0});
    if (poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      failInput(std::string("cannot wait for the workers: ") + std::strerror(errno));
    }
    for (Worker &worker : workers) {
      if (worker.pipe < 0) continue;
      pollfd *entry = nullptr;
      for (pollfd &candidate : polled)
        if (candidate.fd == worker.pipe) entry = &candidate;
      // Any event leads to a read, a hang-up included, because the pipe may still hold data and
      // only a read shows its end.
      if (entry == nullptr || entry->revents == 0) continue;
      ssize_t got = read(worker.pipe, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        worker.received.append(buffer, static_cast<size_t>(got));
        takeMessages(worker, pass);
        continue;
      }
      close(worker.pipe);
      worker.pipe = -1;
      --open;
    }
  }
}

// The failure of a worker that ended without reporting one.
std::optional<Failure> endingFailure(const Worker &worker, int number, int workers) {
  int status = 0;
  // This wait also collects the process, so it runs for workers that reported a failure too.
  while (waitpid(worker.process, &status, 0) < 0)
    if (errno != EINTR) failInput(std::string("cannot wait for a worker: ") + std::strerror(errno));
  if (worker.failure) return worker.failure;
  std::string which = "worker " + std::to_string(number + 1) + " of " + std::to_string(workers);
  if (WIFSIGNALED(status))
    return Failure{LONG_MAX, Error(Error::kBadInput, which + " was ended by signal " + std::to_string(WTERMSIG(status)) +
                                                         " (" + strsignal(WTERMSIG(status)) +
                                                         "); its share of the records is not done: run again")};
  // A worker that exits with status 0 but sent no result also counts as failed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !worker.resulted)
    return Failure{LONG_MAX, Error(Error::kBadInput, which + " ended with status " +
                                                         std::to_string(WEXITSTATUS(status)) +
                                                         " without its results: run again")};
  return std::nullopt;
}

}  // namespace

void WorkerChannel::send(char kind, const std::string &payload) const {
  std::string message(1, kind);
  uint64_t length = payload.size();
  message.append(reinterpret_cast<const char *>(&length), sizeof length);
  message += payload;
  writeAll(pipe_, message.data(), message.size());
}

// Without a place function the failure sorts after those with a record number, but still before a
// worker that ended without a report, which has LONG_MAX.
long WorkerChannel::failurePlace() const { return place_ ? place_() : LONG_MAX - 1; }

void WorkerChannel::recordDone() {
  if (++unsent_ >= kProgressStep) endPass();
}

// Sends what has gathered since the last message. After 1300 records, two messages of 512 have
// gone and this call sends the other 276. With nothing pending no message is sent.
void WorkerChannel::endPass() {
  if (unsent_ == 0) return;
  send('p', std::string(reinterpret_cast<const char *>(&unsent_), sizeof unsent_));
  unsent_ = 0;
}

std::vector<WorkerOutput> runWorkers(int workers, const RunFolder &folder, ProgressSink &progress,
                                     const std::string &what,
                                     const std::function<void(int, WorkerChannel &)> &work) {
  std::vector<Worker> started(static_cast<size_t>(workers));
  std::vector<WorkerOutput> outputs(static_cast<size_t>(workers));
  // Text still in the parent's stdio buffers would be copied into each child by fork, where a
  // flush could write it a second time.
  std::fflush(nullptr);
  for (int w = 0; w < workers; ++w) {
    outputs[static_cast<size_t>(w)].path = folder.file("worker" + std::to_string(w + 1));
    int ends[2];
    if (pipe(ends) != 0) failInput(std::string("cannot start the workers: ") + std::strerror(errno));
    pid_t process = fork();
    if (process == 0) {
      close(ends[0]);
      // The child inherits the read ends of the earlier pipes. If it kept them, an earlier worker
      // could go on writing into its pipe after the parent had gone.
      for (int earlier = 0; earlier < w; ++earlier) close(started[static_cast<size_t>(earlier)].pipe);
      runWorker(w, ends[1], outputs[static_cast<size_t>(w)].path, work);
    }
    // The parent must drop its write end, or the read in readPipes would never see the end of the
    // pipe. Doing so before the next fork also keeps later workers from inheriting it.
    close(ends[1]);
    if (process < 0) {
      close(ends[0]);
      failInput(std::string("cannot start the workers: ") + std::strerror(errno));
    }
    started[static_cast<size_t>(w)] = {process, ends[0], "", "", std::nullopt, false};
  }
  {
    ProgressPass pass(progress, what);
    readPipes(started, pass);
  }
  std::optional<Failure> first;
  for (int w = 0; w < workers; ++w) {
    std::optional<Failure> failure = endingFailure(started[static_cast<size_t>(w)], w, workers);
    // The lowest place wins, and on equal places the lower worker number stays. Failures at
    // records 900 and 300 give the one at 300. The throw comes after the loop so that one worker's
    // failure does not leave the rest without their wait.
    if (failure && (!first || failure->place < first->place)) first = failure;
    outputs[static_cast<size_t>(w)].result = std::move(started[static_cast<size_t>(w)].result);
  }
  if (first) throw first->error;
  return outputs;
}

}  // namespace vorn::pipeline
