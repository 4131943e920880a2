// A random workload for the crash tests: steps of inserts, deletes, group
// inserts, cache and relation-limit changes, flushes and reopens over the
// two sequences of names.idx, the code each step answers, and what the file
// holds after each completed flush.  The same seed gives the same workload.
#ifndef VORN_TESTS_INDEX_CRASH_WORKLOAD_H
#define VORN_TESTS_INDEX_CRASH_WORKLOAD_H

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorn::testing {

// What one sequence holds: every key with its pointers.
using Contents = std::map<std::string, std::set<uint32_t>>;
// NAMES (0) and CITY (1): whether each is in the file, and what it holds.
struct FileState {
  std::array<bool, 2> present;
  std::array<Contents, 2> contents;
};
constexpr const char *kSequenceNames[2] = {"NAMES", "CITY"};

// kRemove flushes the file, removes CITY from it and opens it anew, a flush
// point each.
enum class StepKind { kInsert, kInsertGroup, kDelete, kDeleteAll, kCacheSize, kNumRecords, kFlush, kReopen, kRemove };

// A code that any answer satisfies (the relation-limit change answers nothing).
constexpr int32_t kAnyCode = -1000;

struct Step {
  StepKind kind;
  int sequence;                    // 0 NAMES, 1 CITY
  std::string key;
  std::vector<uint32_t> pointers;  // the pointer, the 0-terminated group, the cache size or the record count
  int32_t expected;                // the code the step answers, or kAnyCode
  int32_t alternative;             // a second code it may answer (the cache defers duplicates)
};

struct Workload {
  std::vector<Step> steps;
  // The file after each completed flush: [0] no file, [1] and [2] after
  // the creating opens of NAMES and CITY, then one for every kFlush and
  // kReopen step and three for every kRemove, the last after the closing at
  // the end.
  std::vector<FileState> flushed;
  std::vector<std::string> keys;  // every key a step may name
};

Workload makeWorkload(uint32_t seed, int stepCount);

}  // namespace vorn::testing

#endif
