// Crash tests of index files: a child process runs a random workload and
// dies at a chosen file write, sync or remove (or is killed at a random
// moment).  Opened again for update, the file must hold exactly what it held
// at the last completed flush, and take the next update.  In place, with no
// journal, a crash may leave anything: the test counts such files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <random>
#include <sstream>
#include <thread>

#include "crash_workload.h"
#include "index_fixture.h"
#include "support/console.h"
#include "vorn/frame.h"

namespace vorn::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSweepPoints = 24;
constexpr int kKillRounds = 3;
constexpr int kRecoveryRounds = 2;
#else
constexpr int kSweepPoints = 70;
constexpr int kKillRounds = 8;
constexpr int kRecoveryRounds = 3;
#endif
constexpr int kSteps = 700;
constexpr int kMaxFlushes = 256;
constexpr int kCreationFlushes = 2;
constexpr int64_t kEventsAfterCommit = 3;
constexpr int kReportedProblems = 3;

// How far the child got, in memory it shares with the parent.
struct Progress {
  std::atomic<int32_t> flushesStarted;
  std::atomic<int32_t> flushesCompleted;
  std::atomic<int64_t> events;  // file writes, syncs and removes so far
  std::atomic<int64_t> eventsAtFlush[kMaxFlushes];  // the event count as each flush completed
  std::atomic<int32_t> failedStep;
  std::atomic<int32_t> failedCode;
};

// How the child ends.
constexpr int kFinished = 0;
constexpr int kCrashed = 42;
constexpr int kStepFailed = 43;

// How the write at the crash point ends: not at all, cut short, or cut
// short with the rest of its length reading zeros (as when the file grew but
// the bytes never landed).
enum class Tear { kNone, kCut, kZeroFilled };
constexpr const char *kTearNames[] = {"", " in a write cut short", " in a write zero-filled past its cut"};

// The child dies at its file event number event (counted from 1; 0 is
// never), before the event happens, or while it happens for a torn write.
struct CrashPoint {
  int64_t event;
  Tear tear;
};

// The child's own state, read by its callback slots.
struct {
  Progress *progress;
  CrashPoint crash;
} child;

// A crash loses what the stream buffers still hold, as a dying process
// does.  A torn write first hands everything written so far to the system,
// then part of this event's bytes.
void reachEvent(const void *bytes, size_t size, void *stream) {
  int64_t event = ++child.progress->events;
  if (event != child.crash.event) return;
  if (child.crash.tear != Tear::kNone && stream != nullptr && size > 1) {
    std::vector<uint8_t> written(static_cast<const uint8_t *>(bytes), static_cast<const uint8_t *>(bytes) + size);
    size_t cut = 1 + static_cast<size_t>(event * 131) % (size - 1);
    if (child.crash.tear == Tear::kZeroFilled) std::fill(written.begin() + static_cast<long>(cut), written.end(), 0);
    std::fflush(nullptr);
    std::fwrite(written.data(), 1, child.crash.tear == Tear::kZeroFilled ? size : cut, static_cast<FILE *>(stream));
    std::fflush(nullptr);
  }
  _exit(kCrashed);
}

size_t crashingWrite(const void *buffer, size_t size, size_t count, void *stream) {
  reachEvent(buffer, size * count, stream);
  return std::fwrite(buffer, size, count, static_cast<FILE *>(stream));
}

int crashingRemove(const char *path) {
  reachEvent(nullptr, 0, nullptr);
  return std::remove(path);
}

// A dying process loses nothing the kernel holds, so handing the bytes over
// is all that a sync needs here, in the child and in the parent.
int flushingSync(void *stream) { return std::fflush(static_cast<FILE *>(stream)); }

int crashingSync(void *stream) {
  reachEvent(nullptr, 0, nullptr);
  return flushingSync(stream);
}

struct ChildSetup {
  std::string catalogue;
  int16_t buffers;
  char keyLength;
  int32_t durability;
  bool alternating;
};

// The level of the transaction after flush number flush: when alternating,
// every third one runs in place.
int32_t levelAfter(int32_t flush, int32_t durability, bool alternating) {
  return alternating && flush % 3 == 1 ? VORN_DB_DURABLE_NONE : durability;
}

// The workload as the child runs it, from the creation of the file to its
// close; a step that answers what the model does not expect ends the child
// with kStepFailed.
class WorkloadRun {
 public:
  WorkloadRun(const Workload &workload, const ChildSetup &setup, Progress *progress)
      : workload_(workload), setup_(setup), progress_(progress), alternating_(setup.alternating) {}

  int run() {
    for (int sequence = 0; sequence < 2; ++sequence) {
      int32_t code = flushPoint([&] { return openSequence(sequence, sequence == 0 ? 1 : 2); });
      if (code != 0) return fail(-1, code);
    }
    for (size_t number = 0; number < workload_.steps.size(); ++number) {
      const Step &step = workload_.steps[number];
      int32_t code = perform(step);
      if (step.expected != kAnyCode && code != step.expected && code != step.alternative)
        return fail(static_cast<int32_t>(number), code);
    }
    int32_t code = closeBoth();
    return code == 0 ? kFinished : fail(static_cast<int32_t>(workload_.steps.size()), code);
  }

  // Opens the sequences for update, which recovers the file (or makes
  // anew what was never completed), and closes them, all at one level.
  int recover() {
    alternating_ = false;
    for (int sequence = 0; sequence < 2; ++sequence) {
      int32_t code = flushPoint([&] {
        int32_t opened = openSequence(sequence);
        return opened >= 0 && opened <= 2 ? 0 : opened;
      });
      if (code != 0) return fail(-1, code);
    }
    int32_t code = closeBoth();
    return code == 0 ? kFinished : fail(-1, code);
  }

 private:
  int fail(int32_t step, int32_t code) {
    progress_->failedStep = step;
    progress_->failedCode = code;
    return kStepFailed;
  }

  // Runs operation as a flush point: complete once it answers 0.
  int32_t flushPoint(const std::function<int32_t()> &operation) {
    progress_->flushesStarted = ++flushes_;
    int32_t code = operation();
    if (code != 0) return code;
    progress_->flushesCompleted = flushes_;
    if (flushes_ < kMaxFlushes) progress_->eventsAtFlush[flushes_] = progress_->events.load();
    return handles_[0] == nullptr || configure() ? 0 : -1;
  }

  // 0 when the sequence opens with the wanted code, else what it answered.
  int32_t openSequence(int sequence, int32_t wanted) {
    int32_t code = openSequence(sequence);
    return code == wanted ? 0 : code == 0 ? -1 : code;
  }

  // What the open for update of sequence answers; -1 for no handle with a code that promises one.
  int32_t openSequence(int sequence) {
    const char *blocks[] = {setup_.catalogue.c_str(), nullptr};
    int32_t code = -1;
    handles_[sequence] = VORN_dbOpen(kSequenceNames[sequence], 'R', setup_.keyLength, &code, setup_.buffers, 10, 10,
                                     blocks, "vorn tests", 1);
    return handles_[sequence] == nullptr && code >= 0 && code <= 2 ? -1 : code;
  }

  bool configure() {
    int32_t level = levelAfter(flushes_, setup_.durability, alternating_);
    return VORN_dbSetDurability(handles_[0], level) == 0 &&
           VORN_dbSetInsertCacheSize(handles_[0], cacheSize_) == 0;
  }

  // Closing NAMES flushes the whole file; closing CITY then finds nothing to write.
  int32_t closeBoth() {
    int32_t code = flushPoint([&] { return VORN_dbClose(&handles_[0]); });
    int32_t second = VORN_dbClose(&handles_[1]);
    return code != 0 ? code : second;
  }

  int32_t reopen() {
    int32_t code = closeBoth();
    for (int sequence = 0; sequence < 2 && code == 0; ++sequence) code = openSequence(sequence, 0);
    return code == 0 && !configure() ? -1 : code;
  }

  // The remove flushes CITY's handle before it takes the sequence away,
  // which is a flush point of its own unless the file has just been
  // flushed; and that flush would not reach NAMES's insert cache.
  int32_t removeCity() {
    int32_t code = flushPoint([&] { return VORN_dbFlush(handles_[0]); });
    if (code == 0) code = flushPoint([&] { return VORN_dbRemove(&handles_[1]); });
    return code != 0 ? code : flushPoint([&] { return openSequence(1, 2); });
  }

  int32_t perform(const Step &step) {
    VORN_Index *index = handles_[step.sequence];
    const char *key = step.key.c_str();
    switch (step.kind) {
      case StepKind::kInsert:
        return VORN_dbInsert(index, key, step.pointers[0], 0);
      case StepKind::kInsertGroup:
        return VORN_dbInsertGroup(index, key, step.pointers.data());
      case StepKind::kDelete:
        return VORN_dbDelete(index, key, step.pointers[0]);
      case StepKind::kDeleteAll:
        return VORN_dbDeleteAll(index, key);
      case StepKind::kCacheSize:
        cacheSize_ = static_cast<int32_t>(step.pointers[0]);
        return VORN_dbSetInsertCacheSize(index, cacheSize_);
      case StepKind::kNumRecords:
        return VORN_dbSetNumRecords(index, static_cast<int32_t>(step.pointers[0]));
      case StepKind::kFlush:
        return flushPoint([&] { return VORN_dbFlush(handles_[0]); });
      case StepKind::kReopen:
        return reopen();
      case StepKind::kRemove:
        return removeCity();
    }
    return -1;
  }

  const Workload &workload_;
  const ChildSetup &setup_;
  Progress *progress_;
  bool alternating_;
  VORN_Index *handles_[2] = {nullptr, nullptr};
  int32_t cacheSize_ = 0;
  int32_t flushes_ = 0;
};

// The pointers VORN_dbFind lists for key, none when it is absent.
std::set<uint32_t> listedPointers(VORN_Index *index, const std::string &key, std::ostream &problems) {
  std::set<uint32_t> pointers;
  int32_t code = VORN_dbFind(index, key.c_str());
  if (code != 0) {
    if (code != 7) problems << key << ": find answers " << code << "; ";
    return pointers;
  }
  for (int32_t pointer; pointers.size() <= 100000 && (pointer = VORN_dbGetNext(index)) > 0;)
    pointers.insert(static_cast<uint32_t>(pointer));
  return pointers;
}

std::string keyPart(const std::string &key) { return key.substr(0, key.find('\\')); }
std::string payload(const std::string &key) {
  size_t slash = key.find('\\');
  return slash == std::string::npos ? std::string() : key.substr(slash + 1);
}

// The payloads that VORN_dbFindMatch and VORN_dbNextMatch list for a key part.
std::multiset<std::string> listedPayloads(VORN_Index *index, const std::string &part) {
  std::multiset<std::string> payloads;
  if (VORN_dbFindMatch(index, part.c_str()) != 0) return payloads;
  char out[84];
  while (payloads.size() <= 1000 && VORN_dbNextMatch(index, out) == 0) payloads.insert(out);
  return payloads;
}

std::set<uint32_t> pointersIn(const Contents &contents, const std::string &key) {
  auto found = contents.find(key);
  return found == contents.end() ? std::set<uint32_t>() : found->second;
}

void comparePointers(VORN_Index *index, const Contents &expected, const std::vector<std::string> &keys,
                     std::ostream &problems) {
  for (const std::string &key : keys) {
    std::set<uint32_t> listed = listedPointers(index, key, problems);
    std::set<uint32_t> wanted = pointersIn(expected, key);
    if (listed != wanted)
      problems << key << ": " << listed.size() << " pointers listed, " << wanted.size() << " expected; ";
  }
}

void comparePayloads(VORN_Index *index, const Contents &expected, const std::vector<std::string> &keys,
                     std::ostream &problems) {
  std::set<std::string> parts;
  for (const std::string &key : keys) parts.insert(keyPart(key));
  for (const std::string &part : parts) {
    std::multiset<std::string> wanted;
    for (const auto &entry : expected)
      if (keyPart(entry.first) == part) wanted.insert(payload(entry.first));
    if (listedPayloads(index, part) != wanted) problems << "payloads of " << part << " differ; ";
  }
}

// Every key on the bucket pages once, and none that should not be there.
void compareStoredKeys(VORN_Index *index, const Contents &expected, std::ostream &problems) {
  std::string damage;
  std::multiset<std::string> stored = storedKeys(index, &damage);
  problems << damage;
  for (const std::string &key : stored)
    if (stored.count(key) != 1 || expected.count(key) == 0)
      problems << key << " stored " << stored.count(key) << " times, " << expected.count(key) << " expected; ";
  for (const auto &entry : expected)
    if (stored.count(entry.first) == 0) problems << entry.first << " not stored; ";
}

// What differs between the sequence and expected, read through the
// exported lookups and from the bucket pages; empty when nothing does.
std::string contentsDifferences(VORN_Index *index, const Contents &expected, const std::vector<std::string> &keys) {
  std::ostringstream problems;
  comparePointers(index, expected, keys, problems);
  comparePayloads(index, expected, keys, problems);
  compareStoredKeys(index, expected, problems);
  std::string found = problems.str();
  return found.size() <= 600 ? found : found.substr(0, 600) + "...";
}

struct CrashConfiguration {
  int32_t durability;
  int16_t buffers;
  char keyLength;
  uint32_t seed;
  bool alternating;  // every third transaction in place
};

std::ostream &operator<<(std::ostream &out, const CrashConfiguration &config) {
  return out << "level " << config.durability << ", " << config.buffers << " buffers, key length "
             << config.keyLength << ", seed " << config.seed << (config.alternating ? ", alternating" : "");
}

class IndexCrash : public IndexTest, public ::testing::WithParamInterface<CrashConfiguration> {
 protected:
  void SetUp() override {
    void *shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    progress_ = new (shared) Progress();
    workload_ = makeWorkload(GetParam().seed, kSteps);
    random_.seed(GetParam().seed);
    savedSync_ = VORN_cbGet(VORN_CB_FSYNC);
    VORN_cbSet(VORN_CB_FSYNC, reinterpret_cast<VORN_Callback>(flushingSync));
  }

  void TearDown() override {
    if (progress_ != nullptr) munmap(progress_, sizeof(Progress));
    IndexTest::TearDown();
    VORN_cbSet(VORN_CB_FSYNC, savedSync_);
  }

  std::string journalFile() const { return namesFile() + "-journal"; }

  // Runs body in a child, silent, until it dies at crash or the parent
  // kills it after killAfter; gives the wait status.
  int runChild(CrashPoint crash, const std::function<int(WorkloadRun *)> &body,
               std::chrono::microseconds killAfter = std::chrono::microseconds::max()) {
    progress_->flushesStarted = 0;
    progress_->flushesCompleted = 0;
    progress_->events = 0;
    progress_->failedStep = -2;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      child = {progress_, crash};
      VORN_cbSet(VORN_CB_FWRITE, reinterpret_cast<VORN_Callback>(crashingWrite));
      VORN_cbSet(VORN_CB_REMOVE, reinterpret_cast<VORN_Callback>(crashingRemove));
      VORN_cbSet(VORN_CB_FSYNC, reinterpret_cast<VORN_Callback>(crashingSync));
      VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(+[](const char *) {}));
      ChildSetup setup{catalogueText(), GetParam().buffers, GetParam().keyLength, GetParam().durability,
                       GetParam().alternating};
      WorkloadRun run(workload_, setup, progress_);
      _exit(body(&run));
    }
    EXPECT_GT(pid, 0);
    if (killAfter != std::chrono::microseconds::max()) {
      std::this_thread::sleep_for(killAfter);
      kill(pid, SIGKILL);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
  }

  // The workload from no file at all.
  int runWorkload(CrashPoint crash, std::chrono::microseconds killAfter = std::chrono::microseconds::max()) {
    std::remove(namesFile().c_str());
    std::remove(journalFile().c_str());
    return runChild(crash, [](WorkloadRun *run) { return run->run(); }, killAfter);
  }

  // What is wrong with how the child ended, or "".
  std::string childProblem(int status) const {
    std::ostringstream problem;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kStepFailed) {
      problem << "the workload failed at step " << progress_->failedStep << " with code " << progress_->failedCode;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != kFinished && WEXITSTATUS(status) != kCrashed) {
      problem << "the child exited with " << WEXITSTATUS(status);
    } else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) {
      problem << "the child died of signal " << WTERMSIG(status);
    }
    return problem.str();
  }

  // Compares the file with expected, empty when they match: opened read
  // only beside a journal it must refuse (20) or match; opened for update
  // (which recovers it) it must match.  With update set, a further insert,
  // flush and close must succeed and be there at the next open.
  std::string checkFile(const FileState &expected, bool update) {
    ConsoleCapture console;
    std::string problems = compareReadOnly(expected);
    if (problems.empty()) problems = compareFile(expected, workload_.keys);
    if (problems.empty() && update) {
      FileState updated = expected;
      updated.present = {true, true};
      problems = updateFile(&updated);
      std::vector<std::string> keys = workload_.keys;
      keys.push_back("AFTER\\CRASH");
      if (problems.empty()) problems = compareFile(updated, keys);
    }
    if (problems.empty() && access(journalFile().c_str(), F_OK) == 0) problems = "a journal is left after the close";
    if (!problems.empty() && !console.text().empty()) problems += "\nmessages: " + console.text().substr(0, 600);
    return problems;
  }

  // Opens NAMES and CITY: a sequence in the file must open with 0, one not
  // in it (for update) with 1 (a new file) or 2 (a new sequence).
  std::string openBoth(const FileState &expected, int32_t accessMode, VORN_Index *sequences[2]) {
    for (int sequence = 0; sequence < 2; ++sequence) {
      int32_t code = -1;
      sequences[sequence] =
          open(kSequenceNames[sequence], 'R', GetParam().keyLength, accessMode, &code, GetParam().buffers);
      bool wanted = expected.present[sequence] ? code == 0 : code == 1 || code == 2;
      if (sequences[sequence] == nullptr || !wanted)
        return std::string(kSequenceNames[sequence]) + " opens with code " + std::to_string(code);
    }
    return "";
  }

  void closeAll() {
    while (!handles_.empty()) close(handles_.back());
  }

  std::string compareSequences(VORN_Index *sequences[2], const FileState &expected,
                               const std::vector<std::string> &keys) {
    for (int sequence = 0; sequence < 2; ++sequence) {
      std::string found = contentsDifferences(sequences[sequence], expected.contents[sequence], keys);
      if (!found.empty()) return std::string(kSequenceNames[sequence]) + ": " + found;
    }
    return "";
  }

  std::string compareFile(const FileState &expected, const std::vector<std::string> &keys) {
    VORN_Index *sequences[2] = {nullptr, nullptr};
    std::string problems = openBoth(expected, 1, sequences);
    if (problems.empty()) problems = compareSequences(sequences, expected, keys);
    closeAll();
    return problems;
  }

  // A file with a journal beside it, opened read only, refuses until it is
  // recovered or shows the last flush.  (Without a journal the open for
  // update sees the same.)
  std::string compareReadOnly(const FileState &expected) {
    if (!expected.present[0] || !expected.present[1] || access(journalFile().c_str(), F_OK) != 0) return "";
    int32_t code = -1;
    VORN_Index *sequences[2] = {open("NAMES", 'R', GetParam().keyLength, 0, &code, GetParam().buffers), nullptr};
    if (sequences[0] == nullptr && code == 20) return "";
    std::string problems = sequences[0] == nullptr || code != 0
                               ? "NAMES opens read only with code " + std::to_string(code)
                               : "";
    if (problems.empty()) sequences[1] = open("CITY", 'R', GetParam().keyLength, 0, &code, GetParam().buffers);
    if (problems.empty() && (sequences[1] == nullptr || code != 0))
      problems = "CITY opens read only with code " + std::to_string(code);
    if (problems.empty()) problems = compareSequences(sequences, expected, workload_.keys);
    closeAll();
    return problems.empty() ? "" : "read only: " + problems;
  }

  // A new key, and enough pointers on a known one to take new pages (the
  // workload's pointers stay below 70001).
  std::string updateFile(FileState *expected) {
    VORN_Index *sequences[2] = {nullptr, nullptr};
    std::string problems = openBoth(*expected, 1, sequences);
    std::vector<uint32_t> group;
    for (uint32_t pointer = 70001; pointer <= 70200; ++pointer) group.push_back(pointer);
    group.push_back(0);
    if (problems.empty()) {
      int32_t codes[] = {VORN_dbInsert(sequences[0], "AFTER\\CRASH", 77, 0),
                         VORN_dbInsertGroup(sequences[1], workload_.keys[0].c_str(), group.data()),
                         VORN_dbFlush(sequences[0])};
      for (int32_t code : codes)
        if (code != 0 && problems.empty()) problems = "the update after the crash answers " + std::to_string(code);
    }
    expected->contents[0]["AFTER\\CRASH"].insert(77);
    expected->contents[1][workload_.keys[0]].insert(group.begin(), group.end() - 1);
    closeAll();
    return problems;
  }

  // The run to the end without a crash: how many events it has, how long
  // it takes, and that its file holds the final contents.
  void measure() {
    auto start = std::chrono::steady_clock::now();
    int status = runWorkload({0, Tear::kNone});
    fullRun_ = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(childProblem(status), "");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kFinished);
    totalEvents_ = progress_->events;
    ASSERT_LT(workload_.flushed.size(), static_cast<size_t>(kMaxFlushes));
    eventsAtFlush_.assign(progress_->eventsAtFlush, progress_->eventsAtFlush + workload_.flushed.size());
    ASSERT_EQ(progress_->flushesCompleted, static_cast<int32_t>(workload_.flushed.size()) - 1);
    ASSERT_EQ(checkFile(workload_.flushed.back(), true), "") << GetParam();
  }

  // Every event from first to last, with each kind of tear.
  static void addEvery(int64_t first, int64_t last, std::vector<CrashPoint> *points) {
    for (int64_t event = first; event <= last; ++event)
      for (Tear tear : {Tear::kNone, Tear::kCut, Tear::kZeroFilled}) points->push_back({event, tear});
  }

  // The flush after the creation whose events since the flush before it are
  // fewest but at least kDenseEvents: every part of one whole transaction,
  // and of the moments just after its commit.
  int smallTransaction() const {
    constexpr int64_t kDenseEvents = 8;
    int chosen = 0;
    for (size_t flush = kCreationFlushes + 1; flush + 1 < eventsAtFlush_.size(); ++flush) {
      int64_t events = eventsAtFlush_[flush] - eventsAtFlush_[flush - 1];
      if (events >= kDenseEvents &&
          (chosen == 0 || events < eventsAtFlush_[chosen] - eventsAtFlush_[chosen - 1]))
        chosen = static_cast<int>(flush);
    }
    return chosen;
  }

  // Crash points over the whole run after the file's creation, the kinds of
  // tear in turn.  With dense set, before them every event of the creation
  // and of one small transaction with each kind.
  std::vector<CrashPoint> sweepPoints(bool dense) {
    std::vector<CrashPoint> points;
    int64_t created = eventsAtFlush_[kCreationFlushes];
    if (dense) {
      addEvery(1, created, &points);
      int transaction = smallTransaction();
      if (transaction > 0)
        addEvery(eventsAtFlush_[transaction - 1] + 1, eventsAtFlush_[transaction] + kEventsAfterCommit, &points);
    }
    int64_t stride = std::max<int64_t>(1, (totalEvents_ - created) / kSweepPoints);
    for (int64_t event = created + 1; event <= totalEvents_; event += stride)
      points.push_back({event + static_cast<int64_t>(random_() % stride), static_cast<Tear>(points.size() % 3)});
    return points;
  }

  // Whether the transaction after the last completed flush ran in place,
  // which promises nothing: its file is only read.
  bool inPlaceSinceFlush() {
    int32_t completed = progress_->flushesCompleted;
    if (levelAfter(completed, GetParam().durability, GetParam().alternating) != VORN_DB_DURABLE_NONE) return false;
    checkFile(workload_.flushed[completed], false);
    return true;
  }

  // The child dies at crash; the file must be as at the last completed
  // flush.  What is wrong, or "".
  std::string crashAt(CrashPoint crash, bool update) {
    int status = runWorkload(crash);
    std::string problem = childProblem(status);
    if (!problem.empty() || inPlaceSinceFlush()) return problem;
    return checkFile(workload_.flushed[progress_->flushesCompleted], update);
  }

  // The index file and its journal as a crash left them.
  struct LeftFiles {
    bool fileLeft;
    bool journalLeft;
    std::string file;
    std::string journal;
  };

  LeftFiles leftFiles() const {
    return {access(namesFile().c_str(), F_OK) == 0, access(journalFile().c_str(), F_OK) == 0, readFile(namesFile()),
            readFile(journalFile())};
  }

  void restore(const LeftFiles &left) const {
    std::remove(namesFile().c_str());
    std::remove(journalFile().c_str());
    if (left.fileLeft) dir_.write("names.idx", left.file);
    if (left.journalLeft) dir_.write("names.idx-journal", left.journal);
  }

  // The child is killed at a random moment; a flush that had begun may or
  // may not have completed.
  std::string killedAt(std::chrono::microseconds delay) {
    int status = runWorkload({0, Tear::kNone}, delay);
    std::string problem = childProblem(status);
    if (!problem.empty() || inPlaceSinceFlush()) return problem;
    int32_t completed = progress_->flushesCompleted;
    int32_t started = progress_->flushesStarted;
    LeftFiles left = leftFiles();
    std::string atCompleted = checkFile(workload_.flushed[completed], true);
    if (atCompleted.empty() || started == completed) return atCompleted;
    restore(left);
    std::string atStarted = checkFile(workload_.flushed[started], true);
    return atStarted.empty() ? atStarted : atCompleted;
  }

  // The child recovers the file and the journal that a crash left, and
  // dies at each of its events in turn; the file must be as at the flush
  // before the crash after each.
  void recoverAfter(const CrashPoint &crash) {
    LeftFiles left = leftFiles();
    FileState expected = workload_.flushed[progress_->flushesCompleted];
    for (int64_t event = 1;; ++event) {
      restore(left);
      int status = runChild({event, static_cast<Tear>(event % 3)}, [](WorkloadRun *run) { return run->recover(); });
      ASSERT_EQ(childProblem(status), "");
      bool finished = WIFEXITED(status) && WEXITSTATUS(status) == kFinished;
      // Each open that completed made its sequence if it was missing.
      FileState after = expected;
      for (int sequence = 0; sequence < std::min(2, progress_->flushesCompleted.load()); ++sequence)
        after.present[sequence] = true;
      EXPECT_EQ(checkFile(after, finished), "") << GetParam() << ": the workload died at event " << crash.event
                                                   << kTearNames[static_cast<int>(crash.tear)]
                                                   << ", its recovery at event " << event;
      if (finished || HasFailure()) return;
    }
  }

  // Runs the workload to each crash point until kRecoveryRounds of them
  // have left a journal longer than longerThan, and recovers after each of
  // those; gives how many did.
  int recoverAfterEach(const std::vector<CrashPoint> &points, size_t longerThan) {
    int rounds = 0;
    for (const CrashPoint &point : points) {
      if (rounds == kRecoveryRounds || HasFailure()) break;
      EXPECT_EQ(childProblem(runWorkload(point)), "");
      if (access(journalFile().c_str(), F_OK) != 0 || readFile(journalFile()).size() <= longerThan) continue;
      ++rounds;
      recoverAfter(point);
    }
    return rounds;
  }

  Progress *progress_ = nullptr;
  VORN_Callback savedSync_ = nullptr;
  Workload workload_;
  std::mt19937 random_;
  int64_t totalEvents_ = 0;
  std::vector<int64_t> eventsAtFlush_;
  std::chrono::microseconds fullRun_{0};
};

TEST_P(IndexCrash, AFileIsAsAtItsLastFlushWhereverTheProcessDies) {
  ASSERT_NO_FATAL_FAILURE(measure());
  int problems = 0;
  for (const CrashPoint &point : sweepPoints(true)) {
    std::string problem = crashAt(point, true);
    EXPECT_EQ(problem, "") << GetParam() << ": died at event " << point.event << " of " << totalEvents_
                           << kTearNames[static_cast<int>(point.tear)] << " after flush "
                           << progress_->flushesCompleted;
    if (!problem.empty() && ++problems == kReportedProblems) return;
  }
  for (int round = 0; round < kKillRounds; ++round) {
    std::chrono::microseconds delay(static_cast<int64_t>(random_() % static_cast<uint64_t>(fullRun_.count() + 1)));
    std::string problem = killedAt(delay);
    EXPECT_EQ(problem, "") << GetParam() << ": killed after " << delay.count() << " us, after flush "
                           << progress_->flushesCompleted;
    if (!problem.empty() && ++problems == kReportedProblems) return;
  }
}


// A recovery that dies part-way leaves the journal to the next open, which
// brings the file back to the same flush: for journals of the creation and
// for journals of several pages.
TEST_P(IndexCrash, ARecoveryThatDiesIsTakenUpByTheNextOpen) {
  ASSERT_NO_FATAL_FAILURE(measure());
  constexpr size_t kSeveralImages = 4096;
  std::vector<CrashPoint> creation;
  addEvery(1, eventsAtFlush_[kCreationFlushes], &creation);
  EXPECT_EQ(recoverAfterEach(creation, 0), kRecoveryRounds) << "too few crash points left a creation journal";
  EXPECT_EQ(recoverAfterEach(sweepPoints(false), kSeveralImages), kRecoveryRounds)
      << "too few crash points left a journal of several pages";
}

INSTANTIATE_TEST_SUITE_P(Levels, IndexCrash,
                         ::testing::Values(CrashConfiguration{VORN_DB_DURABLE_JOURNAL, 5, 'S', 11, false},
                                           CrashConfiguration{VORN_DB_DURABLE_JOURNAL, 8, 'L', 12, true},
                                           CrashConfiguration{VORN_DB_DURABLE_SYNC, 6, 'S', 13, false}));

// Pages written in place make no promise: the same sweep must find crash
// points that leave a file unlike its last flush (or one that does not
// open), and reading such a file must not crash either.
class IndexCrashInPlace : public IndexCrash {};

TEST_P(IndexCrashInPlace, ACrashCanLeaveAFileUnlikeItsLastFlush) {
  ASSERT_NO_FATAL_FAILURE(measure());
  std::vector<CrashPoint> points = sweepPoints(false);
  int unlike = 0;
  for (const CrashPoint &point : points) {
    int status = runWorkload(point);
    ASSERT_EQ(childProblem(status), "") << GetParam() << ": event " << point.event;
    unlike += checkFile(workload_.flushed[progress_->flushesCompleted], false).empty() ? 0 : 1;
  }
  RecordProperty("unlike", unlike);
  EXPECT_GT(unlike, 0) << GetParam() << ": every one of " << points.size()
                       << " crash points left the file as at its last flush";
}

INSTANTIATE_TEST_SUITE_P(NoJournal, IndexCrashInPlace,
                         ::testing::Values(CrashConfiguration{VORN_DB_DURABLE_NONE, 5, 'S', 21, false}));

}  // namespace
}  // namespace vorn::testing
