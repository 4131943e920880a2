// The pairs earlier records' queries found, and joining lists of them.
#include "pipeline/link/found_pairs.h"

#include <algorithm>
#include <utility>

namespace vorn::pipeline {

std::vector<FoundRecord> FoundPairs::take(uint32_t record) {
  std::vector<FoundRecord> earlier;
  earlier.swap(found_[record - 1]);
  return earlier;
}

// Both lists are ascending: an earlier record is new unless the walk along
// the pairs scored before meets it there.
std::vector<FoundRecord> FoundPairs::newPairs(uint32_t record, const std::vector<FoundRecord> &found) {
  std::vector<FoundRecord> scoredBefore = take(record);
  std::vector<FoundRecord> others;
  others.reserve(found.size());
  size_t before = 0;
  for (const FoundRecord &other : found) {
    if (other.record < record) {
      while (before < scoredBefore.size() && scoredBefore[before].record < other.record) ++before;
      if (before < scoredBefore.size() && scoredBefore[before].record == other.record) continue;
    } else {
      note(record, other.record, other.keys);
    }
    others.push_back(other);
  }
  return others;
}

std::vector<FoundRecord> newPairsOf(uint32_t record, const std::vector<std::vector<FoundRecord>> &found) {
  auto finds = [&found](uint32_t earlier, uint32_t later) {
    const std::vector<FoundRecord> &byEarlier = found[earlier - 1];
    return std::binary_search(byEarlier.begin(), byEarlier.end(), FoundRecord{later, 0},
                              [](const FoundRecord &a, const FoundRecord &b) { return a.record < b.record; });
  };
  std::vector<FoundRecord> others;
  for (const FoundRecord &other : found[record - 1])
    if (other.record > record || !finds(other.record, record)) others.push_back(other);
  return others;
}

std::vector<FoundRecord> joined(const std::vector<FoundRecord> &one, const std::vector<FoundRecord> &other) {
  std::vector<FoundRecord> both;
  both.reserve(one.size() + other.size());
  size_t a = 0;
  size_t b = 0;
  while (a < one.size() || b < other.size()) {
    if (b == other.size() || (a < one.size() && one[a].record < other[b].record)) {
      both.push_back(one[a++]);
    } else if (a == one.size() || other[b].record < one[a].record) {
      both.push_back(other[b++]);
    } else {
      both.push_back({one[a].record, one[a].keys | other[b].keys});
      ++a;
      ++b;
    }
  }
  return both;
}

}  // namespace vorn::pipeline
