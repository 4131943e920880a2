// The fault-injecting callback slots.
#include "support/fault_injection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace vorn::testing {
namespace {

// Swaps the library's memory and stream callbacks for wrappers that count calls, fail from a
// chosen call on and otherwise pass the work to the C library. Constructors save the old slots,
// reset the state and install the wrappers; destructors restore the slots, then release whatever
// is still live or open. The state belongs to the file and not to the object, so two objects of
// one class must not overlap: the second would wipe the first one's counts. The allocation sweep
// builds a new memory object for each run.
struct MemoryState {
  long failFrom = FaultyMemory::kNever;
  long calls = 0;
  bool injected = false;
  std::unordered_set<void *> live;
} memory;

// A failing call is counted too. With failFrom 2, calls 0 and 1 work and everything from 2 on
// fails.
bool failThisCall() {
  long call = memory.calls++;
  if (memory.failFrom != FaultyMemory::kNever && call >= memory.failFrom) {
    memory.injected = true;
    return true;
  }
  return false;
}

void *faultyMalloc(size_t size) {
  if (failThisCall()) return nullptr;
  // malloc(0) may return null, which would look like a failure that nobody injected.
  void *block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) memory.live.insert(block);
  return block;
}

void *faultyRealloc(void *block, size_t size) {
  // An injected failure leaves the old block valid and on the live list, as realloc promises, so
  // the caller still has to free it.
  if (failThisCall()) return nullptr;
  // Realloc may free the block: take it off the live list first and put it
  // back when the move fails.
  bool known = block == nullptr || memory.live.erase(block) == 1;
  if (!known) ADD_FAILURE() << "realloc of a block not allocated through the slots";
  void *moved = std::realloc(block, size == 0 ? 1 : size);
  memory.live.insert(moved != nullptr ? moved : block);
  // If both the old block and the result are null, the line above inserted null; it must not count
  // as live.
  memory.live.erase(nullptr);
  return moved;
}

void faultyFree(void *block) {
  // Null is not in the set, so passing null to this slot is reported as well.
  if (memory.live.erase(block) == 0) ADD_FAILURE() << "free of a block not allocated through the slots";
  std::free(block);
}

constexpr int kOps = 5;
struct StreamState {
  // Indexed by StreamOp. A further operation needs its own -1 here, because a missing entry would
  // be 0 and fail from the first call.
  long failFrom[kOps] = {-1, -1, -1, -1, -1};
  long calls[kOps] = {};
  bool injected = false;
  std::unordered_set<void *> open;
} streams;

bool failStream(StreamOp op) {
  int index = static_cast<int>(op);
  long call = streams.calls[index]++;
  if (streams.failFrom[index] >= 0 && call >= streams.failFrom[index]) {
    streams.injected = true;
    return true;
  }
  return false;
}

FILE *asFile(void *stream) { return static_cast<FILE *>(stream); }

void *faultyFopen(const char *path, const char *mode) {
  if (failStream(StreamOp::kOpen)) return nullptr;
  FILE *file = std::fopen(path, mode);
  if (file != nullptr) streams.open.insert(file);
  return file;
}
int faultyFclose(void *stream) {
  streams.open.erase(stream);
  // The stream is closed even when a failure is reported, so an injected close error leaks
  // nothing.
  int result = std::fclose(asFile(stream));
  return failStream(StreamOp::kClose) ? EOF : result;
}
int faultyFflush(void *stream) {
  // Flushes and fwrite calls share one counter: a write followed by a flush is calls 0 and 1.
  if (failStream(StreamOp::kWrite)) return EOF;
  return std::fflush(asFile(stream));
}
// An injected read failure does not touch the real stream, so this may still answer that the end
// has not been reached.
int faultyFeof(void *stream) { return std::feof(asFile(stream)); }
int faultyFseek(void *stream, int32_t offset, int32_t origin) {
  if (failStream(StreamOp::kSeek)) return -1;
  return std::fseek(asFile(stream), offset, origin);
}
void faultyRewind(void *stream) { std::rewind(asFile(stream)); }
int faultyFgetc(void *stream) {
  if (failStream(StreamOp::kRead)) return EOF;
  return std::fgetc(asFile(stream));
}
char *faultyFgets(char *buffer, int32_t size, void *stream) {
  if (failStream(StreamOp::kRead)) return nullptr;
  return std::fgets(buffer, size, asFile(stream));
}
size_t faultyFread(void *buffer, size_t size, size_t count, void *stream) {
  if (failStream(StreamOp::kRead)) return 0;
  return std::fread(buffer, size, count, asFile(stream));
}
size_t faultyFwrite(const void *buffer, size_t size, size_t count, void *stream) {
  if (failStream(StreamOp::kWrite)) return 0;
  return std::fwrite(buffer, size, count, asFile(stream));
}

template <typename Fn>
VORN_Callback untyped(Fn function) {
  return reinterpret_cast<VORN_Callback>(function);
}

}  // namespace

FaultyMemory::FaultyMemory(long failFrom) {
  // Slots 0 to 2 have to be the three replaced below, since the destructor restores just these.
  for (int slot = 0; slot < 3; ++slot) saved_[slot] = VORN_cbGet(slot);
  memory = MemoryState();
  memory.failFrom = failFrom;
  VORN_cbSet(VORN_CB_MALLOC, untyped(faultyMalloc));
  VORN_cbSet(VORN_CB_REALLOC, untyped(faultyRealloc));
  VORN_cbSet(VORN_CB_FREE, untyped(faultyFree));
}

FaultyMemory::~FaultyMemory() {
  for (int slot = 0; slot < 3; ++slot) VORN_cbSet(slot, saved_[slot]);
  // Leftover blocks are freed here, so their owners must not use or free them afterwards, and leak
  // checks must come before this point.
  for (void *block : memory.live) std::free(block);
  memory = MemoryState();
}

long FaultyMemory::calls() const { return memory.calls; }
long FaultyMemory::liveBlocks() const { return static_cast<long>(memory.live.size()); }
bool FaultyMemory::injected() const { return memory.injected; }
// Numbers count from construction; passing calls() makes the next allocation fail.
void FaultyMemory::failFrom(long call) { memory.failFrom = call; }

FaultyStreams::FaultyStreams() {
  for (int slot = VORN_CB_FOPEN; slot <= VORN_CB_FWRITE; ++slot) saved_[slot - VORN_CB_FOPEN] = VORN_cbGet(slot);
  streams = StreamState();
  VORN_cbSet(VORN_CB_FOPEN, untyped(faultyFopen));
  VORN_cbSet(VORN_CB_FCLOSE, untyped(faultyFclose));
  VORN_cbSet(VORN_CB_FFLUSH, untyped(faultyFflush));
  VORN_cbSet(VORN_CB_FEOF, untyped(faultyFeof));
  VORN_cbSet(VORN_CB_FSEEK, untyped(faultyFseek));
  VORN_cbSet(VORN_CB_REWIND, untyped(faultyRewind));
  VORN_cbSet(VORN_CB_FGETC, untyped(faultyFgetc));
  VORN_cbSet(VORN_CB_FGETS, untyped(faultyFgets));
  VORN_cbSet(VORN_CB_FREAD, untyped(faultyFread));
  VORN_cbSet(VORN_CB_FWRITE, untyped(faultyFwrite));
}

FaultyStreams::~FaultyStreams() {
  for (int slot = VORN_CB_FOPEN; slot <= VORN_CB_FWRITE; ++slot) VORN_cbSet(slot, saved_[slot - VORN_CB_FOPEN]);
  for (void *stream : streams.open) std::fclose(asFile(stream));
  streams = StreamState();
}

void FaultyStreams::failFrom(StreamOp op, long failFrom) { streams.failFrom[static_cast<int>(op)] = failFrom; }
long FaultyStreams::calls(StreamOp op) const { return streams.calls[static_cast<int>(op)]; }
long FaultyStreams::openStreams() const { return static_cast<long>(streams.open.size()); }
bool FaultyStreams::injected() const { return streams.injected; }

void sweepAllocationFailures(const std::function<void(long failFrom)> &operation) {
  for (long failFrom = 0;; ++failFrom) {
    bool injected;
    {
      FaultyMemory faulty(failFrom);
      operation(failFrom);
      // Read before the destructor frees the leftovers and resets the flag.
      EXPECT_EQ(faulty.liveBlocks(), 0) << "blocks leaked when allocation " << failFrom << " failed";
      injected = faulty.injected();
    }
    // An operation with three allocations runs four times, failing from 0, 1 and 2, then passing
    // untouched.
    if (!injected || ::testing::Test::HasFatalFailure()) return;
    if (failFrom > 1000000) {
      ADD_FAILURE() << "allocation sweep did not end";
      return;
    }
  }
}

}  // namespace vorn::testing
