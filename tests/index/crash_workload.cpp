// The crash tests' workload generator, which keeps its own model of the
// file to know each step's answer and the contents at each flush.
#include "crash_workload.h"

#include <random>

#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Many plain keys make buckets split and the file grow; payload keys share
// one key part; the heavy keys take bursts that turn them into bitmaps.
std::vector<std::string> makeKeys() {
  std::vector<std::string> keys;
  for (int n = 0; n < 120; ++n) keys.push_back(numbered("K", n * 37));
  for (int n = 0; n < 8; ++n) keys.push_back(numbered("SMITH\\", n));
  keys.push_back("SMITH");
  keys.push_back(std::string(79, 'L'));
  for (int n = 0; n < 5; ++n) keys.push_back(numbered("ROBERTS", n));
  for (int n = 0; n < 3; ++n) keys.push_back(numbered("HEAVY", n));
  return keys;
}

class Generator {
 public:
  // The file does not exist at first; the open of NAMES creates it and the
  // open of CITY adds the second sequence, each a flush point.
  explicit Generator(uint32_t seed) : random_(seed) {
    workload_.keys = makeKeys();
    for (int present = 0; present <= 2; ++present) {
      model_.present = {present >= 1, present >= 2};
      workload_.flushed.push_back(model_);
    }
  }

  Workload run(int stepCount) {
    for (int number = 0; number < stepCount; ++number) step(number);
    workload_.flushed.push_back(model_);
    return std::move(workload_);
  }

 private:
  uint32_t below(uint32_t limit) { return static_cast<uint32_t>(random_() % limit); }

  uint32_t randomPointer() {
    uint32_t band = below(100);
    uint32_t top = band < 70 ? 200 : band < 95 ? 20000 : 70000;
    return 1 + below(top);
  }

  const std::string &randomKey() {
    const std::vector<std::string> &keys = workload_.keys;
    uint32_t band = below(100);
    if (band < 65) return keys[below(120)];
    if (band < 95) return keys[120 + below(keys.size() - 123)];
    return keys[keys.size() - 3 + below(3)];
  }

  void add(StepKind kind, int sequence, const std::string &key, std::vector<uint32_t> pointers, int32_t expected,
           int32_t alternative) {
    workload_.steps.push_back({kind, sequence, key, std::move(pointers), expected, alternative});
  }

  void insertOne(int sequence, const std::string &key, uint32_t pointer) {
    bool added = model_.contents[sequence][key].insert(pointer).second;
    bool cached = sequence == 0 && cacheSize_ > 0;
    int32_t expected = added ? 0 : 12;
    add(StepKind::kInsert, sequence, key, {pointer}, expected, cached ? 12 - expected : expected);
  }

  // The group stops at its first pointer already stored.
  void insertGroup(int sequence, const std::string &key) {
    std::vector<uint32_t> group;
    for (uint32_t n = 1 + below(40); n > 0; --n) group.push_back(randomPointer());
    group.push_back(0);
    std::set<uint32_t> &pointers = model_.contents[sequence][key];
    int32_t expected = 0;
    for (size_t n = 0; group[n] != 0 && expected == 0; ++n)
      if (!pointers.insert(group[n]).second) expected = 12;
    if (pointers.empty()) model_.contents[sequence].erase(key);
    add(StepKind::kInsertGroup, sequence, key, std::move(group), expected, expected);
  }

  void deleteOne(int sequence, const std::string &key) {
    Contents &contents = model_.contents[sequence];
    auto found = contents.find(key);
    uint32_t pointer = randomPointer();
    if (found != contents.end() && below(5) != 0) {
      auto chosen = found->second.begin();
      std::advance(chosen, below(found->second.size()));
      pointer = *chosen;
    }
    if (found == contents.end()) {
      add(StepKind::kDelete, sequence, key, {pointer}, 7, 7);
    } else if (found->second.erase(pointer) == 0) {
      add(StepKind::kDelete, sequence, key, {pointer}, 8, 8);
    } else {
      if (found->second.empty()) contents.erase(found);
      add(StepKind::kDelete, sequence, key, {pointer}, 0, 18);
    }
  }

  void deleteAll(int sequence, const std::string &key) {
    int32_t expected = model_.contents[sequence].erase(key) == 1 ? 0 : 7;
    add(StepKind::kDeleteAll, sequence, key, {}, expected, expected);
  }

  void flushPoint(StepKind kind) {
    add(kind, 0, "", {}, 0, 0);
    workload_.flushed.push_back(model_);
  }

  void removeCity() {
    add(StepKind::kRemove, 1, "", {}, 0, 0);
    workload_.flushed.push_back(model_);
    model_.contents[1].clear();
    model_.present[1] = false;
    workload_.flushed.push_back(model_);
    model_.present[1] = true;
    workload_.flushed.push_back(model_);
  }

  // Phases of growth and of shrinking alternate, so that lists pass every
  // form both ways and pages go back to the free list.
  void step(int number) {
    int sequence = below(100) < 70 ? 0 : 1;
    const std::string &key = randomKey();
    uint32_t choice = below(100);
    if (number / 150 % 2 == 1 && choice < 50) choice = 55 + below(25);
    if (choice < 50) {
      insertOne(sequence, key, randomPointer());
    } else if (choice < 68) {
      deleteOne(sequence, key);
    } else if (choice < 72) {
      deleteAll(sequence, key);
    } else if (choice < 82) {
      insertGroup(sequence, key);
    } else if (choice < 85) {
      static const uint32_t sizes[] = {0, 1, 3, 7, 40};
      cacheSize_ = sizes[below(5)];
      add(StepKind::kCacheSize, 0, "", {cacheSize_}, 0, 0);
    } else if (choice < 87) {
      static const uint32_t records[] = {64, 160, 3200, 100000};
      add(StepKind::kNumRecords, 0, "", {records[below(4)]}, kAnyCode, kAnyCode);
    } else if (choice < 91) {
      flushPoint(StepKind::kFlush);
    } else if (choice < 92) {
      flushPoint(StepKind::kReopen);
    } else if (choice < 93 && number % 3 == 0) {
      removeCity();
    } else {
      const std::string &heavy = workload_.keys[workload_.keys.size() - 3 + below(3)];
      for (int n = 0; n < 30; ++n) insertOne(sequence, heavy, randomPointer());
    }
  }

  std::mt19937 random_;
  Workload workload_;
  FileState model_;
  uint32_t cacheSize_ = 0;
};

}  // namespace

Workload makeWorkload(uint32_t seed, int stepCount) { return Generator(seed).run(stepCount); }

}  // namespace vorn::testing
