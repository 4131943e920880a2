// Fault injection through the callback table: an allocator that fails from
// the k-th call on and counts the blocks still live, and stream slots that
// fail on demand.  Both put the previous slots back when they end.
#ifndef VORN_TESTS_FAULT_INJECTION_H
#define VORN_TESTS_FAULT_INJECTION_H

#include <functional>

#include "vorn/frame.h"

namespace vorn::testing {

class FaultyMemory {
 public:
  static constexpr long kNever = -1;
  // Allocation calls numbered failFrom and later (counting from 0) fail.
  explicit FaultyMemory(long failFrom = kNever);
  ~FaultyMemory();
  FaultyMemory(const FaultyMemory &) = delete;
  FaultyMemory &operator=(const FaultyMemory &) = delete;

  long calls() const;        // allocation calls (malloc and realloc) so far
  long liveBlocks() const;   // blocks allocated through the slots and not freed
  bool injected() const;     // whether any call was made to fail
  void failFrom(long call);

 private:
  VORN_Callback saved_[3];
};

// The stream operations that can be made to fail.
enum class StreamOp { kOpen, kRead, kWrite, kSeek, kClose };

class FaultyStreams {
 public:
  FaultyStreams();
  ~FaultyStreams();
  FaultyStreams(const FaultyStreams &) = delete;
  FaultyStreams &operator=(const FaultyStreams &) = delete;

  // Calls of op numbered failFrom and later (counting from 0) fail: open
  // gives null, reads give end of file, writes and seeks fail.
  void failFrom(StreamOp op, long failFrom);
  long calls(StreamOp op) const;
  long openStreams() const;  // opened through the slots and not closed
  bool injected() const;

 private:
  VORN_Callback saved_[VORN_CB_FWRITE - VORN_CB_FOPEN + 1];
};

// Runs operation with allocation failing from call 0, then 1, 2, ... until
// a run passes without an injected failure.  After each run operation's own
// clean-up must have freed every block: a live block is a test failure.
// operation gets the number of the first failing call; it makes its own
// assertions about the code it got.
void sweepAllocationFailures(const std::function<void(long failFrom)> &operation);

}  // namespace vorn::testing

#endif
